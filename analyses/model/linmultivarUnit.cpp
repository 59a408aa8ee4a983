/*
 * Fits a separate line for each dependent column on the first column, tests them together with a
 * MANOVA, and shows a plot, a text and a switchable table. execute checks the selection,
 * takeselection stores it twice, as read and with column means in place of missing values, and
 * compute fits the second copy. The results stay in member vectors, from which columnsplot and
 * filltable redraw when a combo or the check box changes, without a new fit. The computed flag
 * holds back replotting between taking a selection and finishing its fit.
 */
#include "analyses/model/linmultivarUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/regression.h"
#include "analyses/model/regressionpanes.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TlinmultivarForm::TlinmultivarForm(QWidget* owner)
    : TlinmultivarForm(owner, QStringLiteral("Multivariate linear regression (1 independent, n dependent)"),
                       QStringLiteral("linearmod_1indep.htm")) {}

// Does all the building of the window; the public constructor only passes its own caption and
// manual page, so a derived window gets the same panes and connections.
TlinmultivarForm::TlinmultivarForm(QWidget* owner, const QString& caption, const QString& helppage)
    : TanalysisForm(owner, caption, helppage) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 376, 345);
    page.panel->addWidget(new QLabel(QStringLiteral("Variate"), this));
    varCombo = new QComboBox(this);
    page.panel->addWidget(varCombo);
    labelsCheck = new QCheckBox(QStringLiteral("Labels"), this);
    page.panel->addWidget(labelsCheck);
    auto* values = new QGridLayout;
    const char* const captions[] = {"Slope a:", "Intercept b:", "Stderr a:", "Stderr b:", "r:", "p(uncorr.):"};
    // The loop stores each new label through these addresses, so their order must match captions.
    QLabel** labels[] = {&slopeLabel, &intLabel, &erraLabel, &errbLabel, &rLabel, &pLabel};
    for (int i = 0; i < 6; ++i) {
        values->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i, 0);
        *labels[i] = new QLabel(this);
        values->addWidget(*labels[i], i, 1);
    }
    page.panel->addLayout(values);
    page.panel->addStretch(1);
    stat_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));
    auto* numbers = new QWidget(TabControl1);
    auto* numberslayout = new QVBoxLayout(numbers);
    gridCombo = new QComboBox(numbers);
    // filltable goes by position: 0 is the table of lines, 1 the residuals and anything else the
    // predictions. The items are added before the signal is connected, so filling the combo does
    // not call filltable.
    gridCombo->addItems({"Slopes and intercepts", "Residuals", "Predictions"});
    numberslayout->addWidget(gridCombo, 0, Qt::AlignLeft);
    TMSFMXGrid1 = new TresultGrid(numbers);
    TMSFMXGrid1->setfixed(0, 1);
    numberslayout->addWidget(TMSFMXGrid1, 1);
    TabControl1->addTab(numbers, QStringLiteral("Numbers"));
    settabs(TabControl1);
    // After takeselection the slopes can still be those of the previous selection; the computed
    // test keeps them from being drawn over the new data.
    connect(varCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            columnsplot();
    });
    connect(labelsCheck, &QCheckBox::toggled, this, [this] {
        if (computed)
            columnsplot();
    });
    // No computed test here: filltable itself returns as long as there are no slopes.
    connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] { filltable(); });
    resize(640, 440);
}

void TlinmultivarForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    if (!(selection->numrows > 2 && selection->numcolumns > 1)) {
        showerror(QStringLiteral("At least 3 rows and 2 columns required"));
        return;
    }
    // The means go into a copy, because filltable needs the untouched matrix to know which x
    // values were missing.
    TarrayDD imputed = selection->arr;
    meanimpute(imputed);
    takeselection(std::move(selection), std::move(imputed));
    compute();
    if (error == 0)
        show();
}

// Puts the new data in place and marks the results as outdated. compute has to follow before the
// plot and the table fit the selection again.
void TlinmultivarForm::takeselection(TmyarrayP selection, TarrayDD imputed) {
    orgarr = std::move(selection);
    M = orgarr->numrows;
    N = orgarr->numcolumns;
    arr = std::move(imputed);
    computed = false;
    {
        // clear and addItem change the current index and would each signal varCombo's listeners
        // while the list is half built. The blocker ends with this inner scope, so later choices
        // by the user are signalled again.
        const QSignalBlocker block(varCombo);
        varCombo->clear();
        // Starts at column 2, as column 1 is the independent variable. Column 2 reads colnames[1]
        // and becomes item 0.
        for (int j = 2; j <= N; ++j)
            varCombo->addItem(QString::fromStdString(orgarr->colnames[static_cast<size_t>(j - 1)]));
        varCombo->setCurrentIndex(0);
    }
}

// Stores the results in the members before calling columnsplot and filltable, which take no
// arguments and read everything from there.
void TlinmultivarForm::compute() {
    error = 0;
    const Tlinmultivarresult r = linmultivar(arr, M, N);
    // Returns with computed still false after a new selection and with the old vectors in place,
    // so the plot handlers stay idle.
    if (r.zerovarx) {
        showerror(QStringLiteral("Zero variance on X"));
        error = 1;
        return;
    }
    slopes = r.slopes;
    intercepts = r.intercepts;
    errslopes = r.errslopes;
    errintercepts = r.errintercepts;
    rs = r.rs;
    ps = r.ps;
    // At most one of these messages appears, and none sets error: the separate lines and their
    // table are shown even when the MANOVA is not available.
    if (r.zerovardep)
        showerror(QStringLiteral("Zero variance on a dependent variable, can not run MANOVA"));
    else if (r.toofew)
        showerror(QStringLiteral("Need two more cases than variables for MANOVA"));
    else if (r.manova.status == Twilksstatus::singular)
        showerror(QStringLiteral("Singular residual matrix, can not run MANOVA"));
    const auto g4 = [](double v) { return regnumber(v, 4); };
    QString t =
        QStringLiteral("<b>Overall statistics</b><br><b><i>R</i><sup>2</sup>:</b><ind x=\"100\">") + g4(r.r2) + "<br>";
    t += QStringLiteral("<b>MSE:</b><ind x=\"100\">") + g4(r.mse) + "<br><br>";
    t += QStringLiteral("<b>MANOVA</b><br>");
    const Twilksresult& w = r.manova;
    // These two states print only "FAILED". Any other state that is not ok still prints lambda and
    // puts "FAILED" where F, the degrees of freedom and p would stand.
    if (w.status == Twilksstatus::failed || w.status == Twilksstatus::singular) {
        t += QStringLiteral("<b>FAILED</b>");
    } else {
        t += QStringLiteral("<b>Wilks\u00B4 lambda:</b><ind x=\"100\">") + g4(w.lambda) + "<br>";
        if (w.status == Twilksstatus::ok) {
            t += QStringLiteral("<b><i>F</i>:</b><ind x=\"100\">") + g4(w.F) + "<br>";
            t += QStringLiteral("<b>df1:</b><ind x=\"100\">") + QString::number(static_cast<int>(w.df1)) + "<br>";
            t += QStringLiteral("<b>df2:</b><ind x=\"100\">") + g4(w.df2) + "<br>";
            t += QStringLiteral("<b><i>p</i>(regr):</b><ind x=\"100\">") + g4(w.p) + "<br>";
        } else {
            t += QStringLiteral("<b>FAILED</b>");
        }
    }
    // Called directly, since the handlers do nothing until computed is set at the end.
    columnsplot();
    filltable();
    // An override can rely on the vectors, the plot and the table, but computed is still false
    // while it runs.
    aftertables();
    stat_HTMLText->setmarkup(t);
    computed = true;
}

void TlinmultivarForm::columnsplot() {
    if (slopes.empty())
        return;
    // e serves as subscript for three layouts. For item 1, e = 2: slopes[2] is the second
    // dependent variable, colnames[2] its name, and its values are in matrix column 3, because
    // matrix columns count from 1 with x first.
    const int e = varCombo->currentIndex() + 1;
    if (e < 1 || e > N - 1)
        return;
    const auto se = static_cast<size_t>(e);
    // The axes are switched on only when startplot returns true; otherwise the present setting of
    // grc->axes is kept.
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    grc->xlabeltext = QString::fromStdString(orgarr->colnames[0]);
    grc->ylabeltext = QString::fromStdString(orgarr->colnames[se]);
    updatescale(grc);
    slopeLabel->setText(regnumber(slopes[se], 5));
    intLabel->setText(regnumber(intercepts[se], 5));
    erraLabel->setText(regnumber(errslopes[se], 5));
    errbLabel->setText(regnumber(errintercepts[se], 5));
    rLabel->setText(regnumber(rs[se], 5));
    pLabel->setText(regnumber(ps[se], 5));
    // Slot 0 is filler so that rows keep their numbers 1 to M.
    TarrayD x(static_cast<size_t>(M + 1), 0.0), y(static_cast<size_t>(M + 1), 0.0);
    for (int i = 1; i <= M; ++i) {
        // Read from the filled matrix, so a row with a missing x is plotted at the mean of x.
        x[static_cast<size_t>(i)] = arr[static_cast<size_t>(i)][1];
        y[static_cast<size_t>(i)] = arr[static_cast<size_t>(i)][se + 1];
    }
    // Skips slot 0, whose 0.0 would otherwise count as data: x values from 5 to 9 would give a
    // line starting at 0.
    const double xmin = *std::min_element(x.begin() + 1, x.end()), xmax = *std::max_element(x.begin() + 1, x.end());
    const double a = intercepts[se], b = slopes[se];
    // Drawn just across the range of x: with a = 1, b = 2 and x from 0 to 3 it runs from (0, 1) to
    // (3, 7).
    addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, xmin, a + b * xmin, xmax, a + b * xmax, -1);
    QStringList symbols, names;
    for (const std::string& s : orgarr->rowsymbols)
        symbols << QString::fromStdString(s);
    for (const std::string& s : orgarr->rownames)
        names << QString::fromStdString(s);
    addsymbolpoints(grc, x, y, 1, symbols, orgarr->rowcolors, false);
    addlabels(grc, x, y, 0xFF0000FF, names, labelsCheck->isChecked(), false);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

// Rebuilds the grid from the stored vectors on each call, so changing the table never repeats the
// regressions.
void TlinmultivarForm::filltable() {
    if (slopes.empty())
        return;
    const int d = N - 1;
    TresultGrid* g = TMSFMXGrid1;
    const auto g5 = [](double v) { return regnumber(v, 5); };
    g->beginupdate();
    g->clear();
    if (gridCombo->currentIndex() == 0) {
        g->setcolcount(7);
        // N counts x as well, so N rows are the heads plus the N - 1 dependent variables: 4
        // columns give 4 rows.
        g->setrowcount(N);
        const char* const heads[] = {"Variable", "Slope", "Error", "Intercept", "Error", "r", "p"};
        for (int c = 0; c < 7; ++c)
            g->setcell(c, 0, QString::fromLatin1(heads[c]));
        for (int j = 1; j <= d; ++j) {
            const auto sj = static_cast<size_t>(j);
            g->setcell(0, j, QString::fromStdString(orgarr->colnames[sj]));
            const double v[] = {slopes[sj], errslopes[sj], intercepts[sj], errintercepts[sj], rs[sj], ps[sj]};
            for (int c = 1; c <= 6; ++c)
                g->setcell(c, j, g5(v[c - 1]));
        }
    } else {
        const bool residuals = gridCombo->currentIndex() == 1;
        g->setcolcount(N);
        g->setrowcount(M + 1);
        for (int c = 0; c < N; ++c)
            g->setcell(c, 0, QString::fromStdString(orgarr->colnames[static_cast<size_t>(c)]));
        for (int i = 1; i <= M; ++i) {
            const auto si = static_cast<size_t>(i);
            // A row whose x was missing shows "?" and nothing else.
            if (ismissing(orgarr->arr[si][1])) {
                // The test has to look at orgarr, since arr already holds the column mean in that
                // place.
                g->setcell(0, i, QStringLiteral("?"));
                continue;
            }
            const double x = arr[si][1];
            g->setcell(0, i, g5(x));
            for (int j = 1; j <= d; ++j) {
                const auto sj = static_cast<size_t>(j);
                // With slope 2, intercept 1 and x = 3 the prediction is 7; a value of 7.5 then
                // leaves a residual of 0.5. Where only the dependent value was missing, the
                // residual is taken from the column mean that replaced it.
                const double pred = slopes[sj] * x + intercepts[sj];
                g->setcell(j, i, g5(residuals ? arr[si][sj + 1] - pred : pred));
            }
        }
    }
    g->endupdate();
}
