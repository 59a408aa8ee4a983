/*
 * Runs the smoothing window: it reads two columns, smooths the second against the first, and shows
 * the result as a plot and a table. execute validates and sorts the data, then hands over to
 * compute, which fits the curve and, if asked, the bootstrap band before it redraws both views.
 * Two sets of arrays live side by side: all rows in their original order for the points and their
 * labels, and the complete rows sorted by x for the curve, the band and the table.
 */
#include "analyses/model/loessUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/model/loess.h"
#include "analyses/model/regressionpanes.h"
#include "analyses/model/smoothpanes.h"
#include "app/graphpane.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TloessForm::TloessForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("LOESS smoothing"), QStringLiteral("loess.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 381, 345);
    smoothEdit = addpaneledit(this, page.panel, QStringLiteral("Smoothing factor:"), QStringLiteral("0.2"));
    computeButton = addpanelbutton(this, page.panel, QStringLiteral("Compute"));
    // Typing a new factor changes nothing by itself; the text is read when compute runs.
    connect(computeButton, &QPushButton::clicked, this, &TloessForm::compute);
    bootCheck = addpanelcheck(this, page.panel, QStringLiteral("Bootstrap"), false);
    labelsCheck = addpanelcheck(this, page.panel, QStringLiteral("Labels"), false);
    pointsCheck = addpanelcheck(this, page.panel, QStringLiteral("Data points"), true);
    flipCheck = addpanelcheck(this, page.panel, QStringLiteral("Flip axes"), false);
    page.panel->addStretch(1);
    // The band has to be calculated, so this option refits, while the three options below only
    // redraw stored results.
    connect(bootCheck, &QCheckBox::toggled, this, &TloessForm::compute);
    for (QCheckBox* c : {labelsCheck, pointsCheck, flipCheck})
        connect(c, &QCheckBox::toggled, this, &TloessForm::columnsplot);
    TMSFMXGrid1 = addgridtab(TabControl1, QStringLiteral("Numbers"), 1);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar(helpButton);
    resize(640, 440);
}

void TloessForm::execute() {
    if (processing)
        return;
    TmyarrayP a;
    if (!readarray(a, false))
        return;
    if (a->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        freearray(a);
        return;
    }
    const int n = a->numrows;
    // Index 0 of each array is a placeholder, as the numeric routines count from 1. The three
    // lists that grow therefore start with one element, and their size is one more than the number
    // of points.
    TarrayD x1(static_cast<size_t>(n + 1), 0), x2 = x1, sx{0}, sy{0}, pos{0};
    for (int i = 1; i <= n; ++i) {
        const auto k = static_cast<size_t>(i);
        x1[k] = a->arr[k][1];
        x2[k] = a->arr[k][2];
        // An incomplete row stays in x1 and x2, which keep the row numbering, but does not enter
        // the fit.
        if (ismissing(x1[k]) || ismissing(x2[k]))
            continue;
        sx.push_back(x1[k]);
        pos.push_back(i);
    }
    if (sx.size() < 2) {
        showerror(QStringLiteral("No rows with both values present"));
        freearray(a);
        return;
    }
    const int m = static_cast<int>(sx.size()) - 1;
    // pos travels with sx through the sort, so it then tells which row each sorted x came from,
    // and y is fetched through it.
    heapsort2(m, sx, pos);
    for (int i = 1; i <= m; ++i)
        sy.push_back(x2[static_cast<size_t>(pos[static_cast<size_t>(i)])]);
    // The members are replaced only after the checks have passed, so a rejected selection leaves
    // the earlier data and plot usable.
    arr = std::move(a);
    N = n;
    vec1org = std::move(x1);
    vec2org = std::move(x2);
    nomiss = m;
    vec1 = std::move(sx);
    vec2 = std::move(sy);
    orgpos = std::move(pos);
    xname = QString::fromStdString(arr->colnames[0]);
    yname = QString::fromStdString(arr->colnames[1]);
    names.clear();
    symbols.clear();
    colours.assign(1, 0);
    for (int i = 1; i <= N; ++i) {
        const auto k = static_cast<size_t>(i - 1);
        names << (k < arr->rownames.size() ? QString::fromStdString(arr->rownames[k]) : QString());
        symbols << (k < arr->rowsymbols.size() ? QString::fromStdString(arr->rowsymbols[k]) : QString());
        // Row colours count from 1 while row names and symbols count from 0, hence the shifted
        // index. Rows without an entry get a default, which keeps the lists as long as the data.
        colours.push_back(k + 1 < arr->rowcolors.size() ? arr->rowcolors[k + 1] : 0xFF000000u);
    }
    smoothfact = 0.2;
    // Must precede compute, which reads the factor back from this field.
    smoothEdit->setText(formatg(0.2, 15));
    haveband = false;
    compute();
    show();
}

void TloessForm::compute() {
    if (processing || nomiss < 1)
        return;
    double f = 0;
    // Text that cannot be parsed leaves the last usable factor in force. The range is not checked
    // here, because lowess limits the neighbourhood to between 2 and all points.
    if (parsedecimal(smoothEdit->text(), f))
        smoothfact = f;
    const auto size = static_cast<size_t>(nomiss + 1);
    ys.assign(size, 0);
    res.assign(size, 0);
    TarrayD rho(size, 0);
    // Two robustness passes and no interpolation distance, so each distinct x gets its own fit.
    // loessbootstrap smooths with the same settings, which makes its replicates comparable with
    // this curve.
    lowess(vec1, vec2, nomiss, smoothfact, 2, 0, ys, rho, res);
    // The previous band belongs to the previous fit and must not be drawn with the new one.
    haveband = false;
    if (bootCheck->isChecked()) {
        // The options stay unusable while the band is computed, so nothing starts a second run.
        QWidget* const controls[] = {closeButton, computeButton, smoothEdit, bootCheck,
                                     labelsCheck, pointsCheck,   flipCheck};
        for (QWidget* w : controls)
            w->setEnabled(false);
        TMSFMXProgressBar1->setValue(0);
        TMSFMXProgressBar1->show();
        beginprocessing();
        loessbootstrap(vec1, vec2, nomiss, smoothfact, ys, res, bootlo, boothi,
                       [this](int percent) { showpercent(TMSFMXProgressBar1, percent); });
        haveband = true;
        for (QWidget* w : controls)
            w->setEnabled(true);
        TMSFMXProgressBar1->hide();
        endprocessing();
    }
    // Comes after endprocessing, since columnsplot returns at once while processing is set.
    columnsplot();
    fillgrid();
}

void TloessForm::columnsplot() {
    if (nomiss < 1 || processing)
        return;
    const bool flip = flipCheck->isChecked();
    grcontext* grc = startxyplot(PaintBox1, flip, xname, yname);
    if (bootCheck->isChecked() && haveband) {
        addpolyline(grc, vec1, bootlo, 2, 0xFF0000FF, TStrokeDash::Solid, flip);
        addpolyline(grc, vec1, boothi, 2, 0xFF0000FF, TStrokeDash::Solid, flip);
    }
    addpolyline(grc, vec1, ys, 2, 0xFFFF0000, TStrokeDash::Solid, flip);
    // The points come from the unsorted arrays because symbols, colours and names are indexed by
    // original row.
    addxypoints(grc, vec1org, vec2org, pointsCheck->isChecked(), symbols, colours, names, labelsCheck->isChecked(),
                flip);
    showxyplot(PaintBox1, flip);
}

void TloessForm::fillgrid() {
    TresultGrid* g = TMSFMXGrid1;
    const bool band = bootCheck->isChecked() && haveband;
    g->beginupdate();
    g->clear();
    g->setcolcount(band ? 7 : 5);
    // Sized for all N rows plus the header, though only complete rows are written: with 10 rows, 8
    // of them complete, rows 9 and 10 receive nothing.
    g->setrowcount(N + 1);
    const QString heads[] = {xname,
                             yname,
                             QStringLiteral("LOESS"),
                             QStringLiteral("Residual"),
                             QStringLiteral("2.5 percentile"),
                             QStringLiteral("97.5 percentile")};
    for (int c = 0; c < (band ? 6 : 4); ++c)
        g->setcell(c + 1, 0, heads[c]);
    for (int j = 1; j <= nomiss; ++j) {
        const auto k = static_cast<size_t>(j);
        // orgpos counts rows from 1 and the name list from 0.
        g->setcell(0, j, names.value(static_cast<int>(orgpos[k]) - 1));
        g->setcell(1, j, formatg(vec1[k], 15));
        g->setcell(2, j, formatg(vec2[k], 15));
        g->setcell(3, j, formatg(ys[k], 15));
        g->setcell(4, j, formatg(res[k], 15));
        if (band) {
            g->setcell(5, j, formatg(bootlo[k], 15));
            g->setcell(6, j, formatg(boothi[k], 15));
        }
    }
    g->endupdate();
}
