/*
 * Shows a correlation matrix of the selected columns as a table and as a plot of coloured symbols.
 * execute takes the selection and lays out the grid; compute then turns the checked statistic into
 * the matrices rvals, pvals and ppvals, which filltable and columnsplot both read. The matrices
 * hold uncorrected p values, and the Bonferroni factor is applied at display time, so switching it
 * needs no new computation. Choosing a statistic recomputes and redraws both views, while the
 * other options mostly redraw just the view they affect. Matrix indices are 1-based, names is
 * 0-based.
 */
#include "analyses/univariate/correlationUnit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/correlation.h"
#include "app/graphpane.h"
#include "graphics/colormap.h"
#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The box is the button's parent, and Qt makes radio buttons with the same parent mutually
// exclusive, so each group needs its own box. The box must already have a layout, which corrgroup
// gives it.
QRadioButton* corrradio(QGroupBox* box, const char* caption) {
    auto* b = new QRadioButton(QString::fromUtf8(caption), box);
    box->layout()->addWidget(b);
    return b;
}

QGroupBox* corrgroup(const char* title) {
    auto* box = new QGroupBox(QString::fromUtf8(title));
    new QVBoxLayout(box);
    return box;
}

// Runs action when the radio button becomes selected.
template <class F> void onselected(QObject* owner, QRadioButton* b, F action) {
    // A change of selection emits toggled twice, from the button switched off and from the one
    // switched on; testing on makes the action run once.
    QObject::connect(b, &QRadioButton::toggled, owner, [action](bool on) {
        if (on)
            action();
    });
}

} // namespace

TcorrelationForm::TcorrelationForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Correlation"), QStringLiteral("correlation.htm")) {
    auto* container = new QWidget(this);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    TabControl1 = new QTabWidget(container);
    corrGrid = new TresultGrid(TabControl1);
    corrGrid->setSelectionMode(QAbstractItemView::NoSelection);
    corrGrid->horizontalHeader()->setDefaultSectionSize(80);
    corrGrid->verticalHeader()->setDefaultSectionSize(20);
    TabControl1->addTab(corrGrid, QStringLiteral("Table"));
    // addgraphpage hands back through side the layout that the significance and display options
    // are added to further down.
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    PaintBox1->setMinimumSize(388, 408);
    row->addWidget(TabControl1, 1);

    auto* options = new QVBoxLayout;
    auto* statbox = corrgroup("Correlation statistic");
    pearsonRadio = corrradio(statbox, "Linear r (Pearson)");
    spearmanDRadio = corrradio(statbox, "Spearman's D");
    spearmanRSRadio = corrradio(statbox, "Spearman's rs");
    kendallRadio = corrradio(statbox, "Kendall's tau");
    polyserialRadio = corrradio(statbox, "Polyserial rho");
    partialRadio = corrradio(statbox, "Partial linear");
    // The defaults are set before any signal is connected, so checking them here starts no
    // computation or drawing.
    pearsonRadio->setChecked(true);
    auto* formatbox = corrgroup("Table format");
    stat_and_pRadio = corrradio(formatbox, "Statistic \\ p(uncorr)");
    statisticRadio = corrradio(formatbox, "Statistic");
    pRadio = corrradio(formatbox, "p(uncorr)");
    permutRadio = corrradio(formatbox, "Permutation p");
    stat_and_pRadio->setChecked(true);
    bonfCheck = new QCheckBox(QStringLiteral("Bonferroni correction"));
    options->addWidget(statbox);
    options->addWidget(formatbox);
    options->addWidget(bonfCheck);
    options->addStretch(1);
    row->addLayout(options);

    auto* sigbox = corrgroup("Significance");
    pnoneRadio = corrradio(sigbox, "None");
    pcrossRadio = corrradio(sigbox, "p>0.05 crossed");
    pblankRadio = corrradio(sigbox, "p>0.05 blank");
    ppinkRadio = corrradio(sigbox, "p<0.05 boxed");
    pnoneRadio->setChecked(true);
    diagonalCheck = new QCheckBox(QStringLiteral("Main diagonal"));
    lowerCheck = new QCheckBox(QStringLiteral("Lower triangle"));
    ellipseCheck = new QCheckBox(QStringLiteral("Ellipses"));
    diagonalCheck->setChecked(true);
    lowerCheck->setChecked(true);
    side->addWidget(sigbox);
    side->addWidget(diagonalCheck);
    side->addWidget(lowerCheck);
    side->addWidget(ellipseCheck);
    setpanes(container, TabControl1);

    // A new statistic invalidates all three matrices, whereas the table formats below only choose
    // which stored values to print.
    for (QRadioButton* b : {pearsonRadio, spearmanDRadio, spearmanRSRadio, kendallRadio, polyserialRadio, partialRadio})
        onselected(this, b, [this] { recalc(); });
    for (QRadioButton* b : {stat_and_pRadio, statisticRadio, pRadio})
        onselected(this, b, [this] { filltable(); });
    // Permutation p values cost thousands of shuffles per pair, so they are computed only when
    // first asked for. haveperm stays false for a statistic without a permutation test, and its
    // cells then read NA.
    onselected(this, permutRadio, [this] {
        if (!haveperm)
            compute();
        filltable();
    });
    // The correction changes the printed p values and also which pairs pass the 0.05 limit in the
    // plot, so both views are redrawn.
    connect(bonfCheck, &QCheckBox::toggled, this, [this] {
        filltable();
        columnsplot();
    });
    for (QRadioButton* b : {pnoneRadio, pcrossRadio, pblankRadio, ppinkRadio})
        onselected(this, b, [this] { columnsplot(); });
    for (QCheckBox* c : {diagonalCheck, lowerCheck, ellipseCheck})
        connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(720, 500);
}

// The selection is read into a local and checked first, so a refused one leaves the form's current
// data in place. arr, M, N and names must all be set before recalc, which uses them.
void TcorrelationForm::execute() {
    TmyarrayP data;
    if (!readarray(data, false))
        return;
    // Three rows is also the least number of complete rows correlationmatrix accepts for a pair.
    if (!(data->numrows >= 3 && data->numcolumns >= 2)) {
        showerror(QStringLiteral("At least 3 rows and 2 columns required"));
        return;
    }
    arr = std::move(data);
    M = arr->numrows;
    N = arr->numcolumns;
    names.clear();
    for (int i = 1; i <= N; ++i)
        names << QString::fromStdString(arr->colnames[static_cast<size_t>(i - 1)]);
    corrGrid->beginupdate();
    corrGrid->clear();
    corrGrid->setcolcount(N + 1);
    corrGrid->setrowcount(N + 1);
    // Row 0 and column 0 carry the names. The diagonal is blanked here because filltable never
    // writes to it.
    for (int i = 1; i <= N; ++i) {
        corrGrid->setcell(i, 0, names[i - 1]);
        corrGrid->setcell(0, i, names[i - 1]);
        corrGrid->setcell(i, i, QString());
    }
    corrGrid->endupdate();
    recalc();
    show();
}

bool TcorrelationForm::compute() {
    if (!arr)
        return false;
    Tcorrstatistic stat = Tcorrstatistic::pearson;
    if (spearmanDRadio->isChecked())
        stat = Tcorrstatistic::spearmanD;
    else if (spearmanRSRadio->isChecked())
        stat = Tcorrstatistic::spearmanrs;
    else if (kendallRadio->isChecked())
        stat = Tcorrstatistic::kendall;
    else if (polyserialRadio->isChecked())
        stat = Tcorrstatistic::polyserial;
    else if (partialRadio->isChecked())
        stat = Tcorrstatistic::partial;
    Tcorrelationresult res = correlationmatrix(arr->arr, M, N, stat, permutRadio->isChecked());
    // The results are stored before the error is tested, so after a failure they hold just the
    // pairs finished before it. Returning false keeps recalc from drawing them.
    rvals = std::move(res.rvals);
    pvals = std::move(res.pvals);
    ppvals = std::move(res.ppvals);
    haveperm = res.haveperm;
    if (!res.error.empty()) {
        showerror(QString::fromStdString(res.error));
        return false;
    }
    return true;
}

void TcorrelationForm::recalc() {
    if (compute()) {
        filltable();
        columnsplot();
    }
}

double TcorrelationForm::bonferroni(double p) const {
    if (!bonfCheck->isChecked() || ismissing(p))
        return p;
    return std::min(1.0, p * N * (N - 1) / 2.0);
}

void TcorrelationForm::filltable() {
    if (rvals.empty())
        return;
    auto fmt = [](double v) { return formatg(v, 5, 2); };
    const QString na = QStringLiteral("NA");
    corrGrid->beginupdate();
    for (int i = 2; i <= N; ++i)
        for (int j = 1; j < i; ++j) {
            // One pair fills two mirrored cells. They differ only in the combined format, with the
            // statistic in one and its p value in the other.
            const double r = rvals[i][j], p = bonferroni(pvals[i][j]), q = bonferroni(ppvals[i][j]);
            QString below, above;
            if (ismissing(r)) {
                below = above = na;
            } else if (stat_and_pRadio->isChecked()) {
                below = fmt(r);
                above = fmt(p);
            } else if (statisticRadio->isChecked()) {
                below = above = fmt(r);
            } else if (pRadio->isChecked()) {
                below = above = fmt(p);
            } else {
                // Reached for the permutation format, the only one left.
                below = above = ismissing(q) ? na : fmt(q);
            }
            corrGrid->setcell(j, i, below);
            corrGrid->setcell(i, j, above);
        }
    corrGrid->endupdate();
}

// Column i and row j occupy the unit square from x - 1 to x and y to y + 1, where y = N - j puts
// row 1 at the top. With N = 4, the pair i = 1, j = 4 lands in the bottom left corner, so i < j is
// the lower triangle.
void TcorrelationForm::columnsplot() {
    if (rvals.empty())
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    const double dN = N;
    for (int i = 1; i <= N; ++i)
        addtoplabel(grc, 10, 0xFF000000, names[i - 1], i - 0.5, N - 1);
    grc->xlabels = true;
    grc->M = 0;
    grc->xlabeloffset = N - 0.5;
    grc->ylabels = true;
    grc->N = N;
    grc->ylabelstringlist = std::make_unique<QStringList>(names);
    grc->colorscale = true;
    grc->colorscalemin = -1;
    grc->colorscalemax = 1;
    grc->colorscheme = 4;
    grc->filledpoly = true;
    grc->grid = true;
    updatescale(grc);
    const double diag = std::numbers::pi / 4.0;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= N; ++j) {
            // The diagonal is not taken from the matrix: r = 1 and p = 0 are supplied, so it is
            // boxed as significant and never crossed or blanked.
            const double r = i == j ? 1.0 : rvals[i][j];
            if (ismissing(r) || (i == j && !diagonalCheck->isChecked()) || (i < j && !lowerCheck->isChecked()))
                continue;
            const double p = i == j ? 0.0 : bonferroni(pvals[i][j]);
            const double x = i, y = dN - j;
            // Both comparisons are strict, so a p of exactly 0.05 is neither boxed nor crossed.
            if (ppinkRadio->isChecked() && p < 0.05)
                addrect(grc, 1, 0xFFD3D3D3, false, x - 0.95, y + 0.05, x - 0.05, y + 0.95);
            if (pcrossRadio->isChecked() && p > 0.05) {
                addline(grc, 3, 0xFF000000, TStrokeDash::Solid, x - 0.8, y + 0.2, x - 0.2, y + 0.8, -1);
                addline(grc, 3, 0xFF000000, TStrokeDash::Solid, x - 0.8, y + 0.8, x - 0.2, y + 0.2, -1);
            }
            if (pblankRadio->isChecked() && p > 0.05)
                continue;
            if (!ellipseCheck->isChecked()) {
                // A correlation of 1 or -1 gives radius 0.45, which leaves a margin of 0.05 inside
                // the cell.
                addcolorcircle(grc, 2, false, x - 0.5, y + 0.5, 0.45 * std::fabs(r), r);
            } else if (r > 0.9999) {
                // Near 1 the ellipse would shrink to a sliver, so its long axis is drawn as a
                // line. This branch and the next also keep values beyond 1 or -1 away from the
                // square roots below, whose arguments would be negative.
                addline(grc, 2, colormap(grc, 1.0), TStrokeDash::Solid, x - 0.8, y + 0.2, x - 0.2, y + 0.8, 2);
            } else if (r < -0.9999) {
                addline(grc, 2, colormap(grc, -1.0), TStrokeDash::Solid, x - 0.8, y + 0.8, x - 0.2, y + 0.2, 2);
            } else if (r >= 0.0) {
                // The short half-axis shrinks as r grows: r = 0 gives a circle, and r = 0.6 gives
                // sqrt(0.4 / 1.6) = 0.5, so 0.225 against 0.45. Negative r uses the same shape
                // with the opposite tilt.
                addellipse(grc, 1, colormap(grc, r), TStrokeDash::Solid, 0, false, x - 0.5, y + 0.5, 0.45,
                           0.45 * std::sqrt((1.0 - r) / (1.0 + r)), diag, false);
            } else {
                addellipse(grc, 1, colormap(grc, r), TStrokeDash::Solid, 0, false, x - 0.5, y + 0.5, 0.45,
                           0.45 * std::sqrt((1.0 + r) / (1.0 - r)), -diag, false);
            }
        }
    // The axes run from 0 to N, so the unit squares used above exactly fill the plot.
    grc->xscalestart = 0;
    grc->xscaleend = dN;
    grc->yscalestart = 0;
    grc->yscaleend = dN;
    PaintBox1->showplot();
}
