/*
 * Shows the fit of one abundance column as result lines, plot and table. Running the analysis
 * checks the selection and stores the reduced data; each later change of model or log scale refits
 * from those stored data, without reading the selection again. One fit result feeds all three
 * displays, so they agree with each other. A failed fit still reports its messages and sets the
 * axis titles, but draws nothing and leaves the table as it was.
 */
#include "analyses/model/abundanceUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

// The two signals are connected last: adding items to an empty combo box changes its current
// index, which would otherwise start a plot while the window is being built.
TabundanceForm::TabundanceForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Abundance distribution models"), QStringLiteral("abundance.htm")) {
    auto* container = new QWidget(this);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QTabWidget(container);
    PaintBox1 = addgraphpane(TabControl1, QStringLiteral("Plot"), 419, 380);
    abundGrid = new TresultGrid(TabControl1);
    abundGrid->setfixed(0, 1);
    abundGrid->setcolcount(3);
    TabControl1->addTab(abundGrid, QStringLiteral("Numbers"));
    row->addWidget(TabControl1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Model"), container));
    modelCombo = new QComboBox(container);
    modelCombo->addItems({"Geometric", "Log series", "Broken stick", "Log-normal"});
    side->addWidget(modelCombo);
    logCheck = new QCheckBox(QStringLiteral("Log scale plot"), container);
    side->addWidget(logCheck);
    // The loop runs over the addresses of the members, so that each new label is stored in the
    // form itself.
    for (QLabel** l : {&Label5, &Label6, &Label7, &Label8}) {
        *l = new QLabel(container);
        (*l)->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (*l)->setMinimumWidth(150);
        side->addWidget(*l);
    }
    side->addStretch(1);
    row->addLayout(side);
    setpanes(container, TabControl1);
    connect(modelCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    connect(logCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(660, 480);
}

// The new selection is held in local variables until each check has passed. A refused one
// therefore leaves the earlier columns, data and plot in place.
void TabundanceForm::execute() {
    TcolumnsP selected;
    if (!readcolumns(selected, false))
        return;
    if (selected->numcolumns != 1) {
        showerror(QStringLiteral("One column must be selected"));
        return;
    }
    const Tcolumn& column = *selected->columnlist[0];
    Tabundancedata kept;
    if (!abundancedata(column.vec, column.nall, kept)) {
        showerror(QStringLiteral("More than one positive value must be given"));
        return;
    }
    // The columns are kept beside the reduced data because drawfit takes the symbols and colours
    // of the points from them.
    columns = std::move(selected);
    data = std::move(kept);
    columnsplot();
    show();
}

// Serves as the redraw for execute and for both controls. The scale context, the fit, the labels,
// the drawing and the table are handled in that order, and the x range is fixed at the end.
void TabundanceForm::columnsplot() {
    // The controls can be used before a column has been accepted; there is nothing to fit then.
    if (data.n < 2)
        return;
    const int model = modelCombo->currentIndex();
    const int S = data.n;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    grc->mintick = model == abundlognormal ? 18 : S + 2;
    // Halves the number of ticks until at most 16 remain: the log-normal's 18 becomes 9, and 30
    // species give 32, then 16.
    while (grc->mintick > 16)
        grc->mintick /= 2;
    updatescale(grc);
    const Tabundancefit fit = abundancefit(data, model, logCheck->isChecked());
    grc->xlabeltext = QString::fromStdString(fit.xtitle);
    grc->ylabeltext = QString::fromStdString(fit.ytitle);
    // Messages are shown whatever the status, as they are the only explanation the user gets for
    // an empty plot.
    for (const std::string& m : fit.messages)
        showerror(QString::fromStdString(m));
    setlines(model, fit);
    if (fit.status == Tabundstatus::ok) {
        drawfit(fit);
        filltable(model, fit);
    }
    autoscale(grc, true, true);
    // The horizontal range is set after autoscale so that it holds: 0 to S + 1 leaves one unit
    // free on either side of the ranks, and 0 to 17 does the same for octaves 1 to 16.
    grc->xscalestart = 0;
    if (model == abundlognormal) {
        grc->xscaleend = 17;
        grc->mintick = 18;
    } else
        grc->xscaleend = S + 1;
    PaintBox1->showplot();
}

// Writes the parameters first and the test afterwards, because the log series can have valid
// parameters without a test. A failed fit leaves all four labels alone.
void TabundanceForm::setlines(int model, const Tabundancefit& fit) {
    if (fit.status == Tabundstatus::failed)
        return;
    const auto g = [](double v, int expdigits = 2) { return formatg(v, 4, expdigits); };
    switch (model) {
    case abundgeometric:
        Label5->setText(QStringLiteral("k: ") + g(fit.par1));
        Label6->clear();
        break;
    case abundlogseries:
        Label5->setText(QStringLiteral("alpha: ") + g(fit.par1));
        Label6->setText(QStringLiteral("x:     ") + g(fit.par2));
        // Cleared here since an expint failure returns before the chi-square line is written, and
        // the value of an earlier model would stay on show.
        Label7->clear();
        break;
    case abundbrokenstick:
        Label5->clear();
        Label6->clear();
        break;
    default:
        Label5->setText(QStringLiteral("Mean:     ") + g(fit.par1));
        Label6->setText(QStringLiteral("Variance: ") + g(fit.par2));
        break;
    }
    if (fit.status != Tabundstatus::ok)
        return;
    // With an error code the statistic and probability have no meaning, so dashes replace them.
    // This happens, for example, when two constraints meet only two usable bins.
    if (fit.chi.error == 0) {
        Label7->setText(QStringLiteral("chi^2: ") + g(fit.chi.chsq));
        const bool threedigits = model == abundlogseries || model == abundlognormal;
        Label8->setText(QStringLiteral("p(same): ") + g(fit.chi.prob, threedigits ? 3 : 2));
    } else {
        // The test gave no values.
        showerror(fit.chi.error == 1 ? QStringLiteral("Error in chi-square - too few bins")
                                     : QStringLiteral("Error in CHSONE - bad expected number"));
        Label7->setText(QStringLiteral("chi^2: -"));
        Label8->setText(QStringLiteral("p(same): -"));
    }
}

void TabundanceForm::drawfit(const Tabundancefit& fit) {
    grcontext* grc = PaintBox1->grc.get();
    constexpr TAlphaColor red = 0xFFFF0000;
    // Only the log-normal fills the octaves, so this array tells the two kinds of plot apart
    // without passing the model.
    if (!fit.octaves.empty()) {
        addbars(grc, fit.octaves, 1, 1, TarrayCol(fit.octaves.size(), 0xFF0000FFu), false, 1);
        addpolyline(grc, fit.curvex, fit.curvey, 1, red, TStrokeDash::Solid, false);
        return;
    }
    const int S = data.n;
    // Point r takes the symbol and colour of the selection's r-th row.
    QStringList symbols;
    // The colours are used from index 1, while the symbol list starts at 0: rank 3 reads
    // rowsymbols[2] but rowcolors[3]. Ranks beyond the stored rows keep black and the symbol Dot.
    TarrayCol colours(static_cast<size_t>(S + 1), 0xFF000000u);
    for (int r = 1; r <= S; ++r) {
        const auto k = static_cast<size_t>(r);
        symbols << (k <= columns->rowsymbols.size() ? QString::fromStdString(columns->rowsymbols[k - 1])
                                                    : QStringLiteral("Dot"));
        if (k < columns->rowcolors.size())
            colours[k] = columns->rowcolors[k];
    }
    addsymbolpoints(grc, data.vec1, fit.obs, 1, symbols, colours, false);
    // On the log scale the geometric model is exactly straight, so its two end points are enough.
    // Other rank models are joined from rank to rank by S - 1 segments.
    if (fit.straightline) {
        addline(grc, 1, red, TStrokeDash::Solid, 1, fit.intercept + fit.slope, S, fit.intercept + fit.slope * S, -1);
        return;
    }
    for (int r = 2; r <= S; ++r)
        addline(grc, 1, red, TStrokeDash::Solid, r - 1, fit.expected[static_cast<size_t>(r - 1)], r,
                fit.expected[static_cast<size_t>(r)], -1);
}

// Lists the numbers that were plotted, so the rank models appear in log10 units when the log scale
// is on. Row 0 holds the headings.
void TabundanceForm::filltable(int model, const Tabundancefit& fit) {
    TresultGrid* g = abundGrid;
    g->beginupdate();
    g->clear();
    g->setcolcount(3);
    const auto row = [g](int r, double a, double b, double c) {
        g->setcell(0, r, formatg(a, 5));
        g->setcell(1, r, formatg(b, 5));
        g->setcell(2, r, formatg(c, 5));
    };
    if (model == abundlognormal) {
        g->setrowcount(17);
        g->setcell(0, 0, QStringLiteral("Octave"));
        g->setcell(1, 0, QStringLiteral("Species"));
        // The curve has two points per octave, and octave c sits at index 2c - 1: octave 3 reads
        // point 5, whose position is (5 + 1) / 2 = 3.
        for (int c = 1; c <= 16; ++c)
            row(c, c, fit.octaves[static_cast<size_t>(c)], fit.curvey[static_cast<size_t>(2 * c - 1)]);
    } else {
        const int S = data.n;
        g->setrowcount(S + 1);
        g->setcell(0, 0, QStringLiteral("Rank"));
        g->setcell(1, 0, logCheck->isChecked() ? QStringLiteral("Log abund.") : QStringLiteral("Abundance"));
        for (int r = 1; r <= S; ++r)
            row(r, r, fit.obs[static_cast<size_t>(r)], fit.expected[static_cast<size_t>(r)]);
    }
    g->setcell(2, 0, QStringLiteral("Model"));
    g->endupdate();
}
