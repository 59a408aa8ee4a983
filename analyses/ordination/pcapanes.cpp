/*
 * Turns a finished decomposition into result grids and graph panes, and builds the controls that
 * choose what the scatter plot shows. Components, rows and variables are counted from 1 here,
 * while combo boxes and Qt lists count from 0, so the code shifts by one where they meet. The
 * control states become a Tpcascatter, from which pcascatterplot computes coordinates and hands
 * them to scorescatterplot for drawing. Both plot routines fill the pane's graph context, scale it
 * after the last object and then show the pane. The bootstrap columns need the grid layout that
 * pcasummarytable makes first.
 */
#include "analyses/ordination/pcapanes.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr TAlphaColor panesblue = 0xFF0000FF;
constexpr TAlphaColor panesgreen = 0xFF008000;
constexpr TAlphaColor panesblack = 0xFF000000;

} // namespace

void Tpcalabels::take(const Tmyarray& data) {
    rownames = qstringlist(data.rownames);
    rowsymbols = qstringlist(data.rowsymbols);
    // Names sit at 0-based positions: variable j of a result has its name at j - 1, which is how
    // pcascatterplot looks it up.
    colnames = qstringlist(data.colnames);
    group1names = qstringlist(data.group1names);
    rowcolors = data.rowcolors;
    group1nums = data.group1nums;
    numgroups1 = data.numgroups1;
}

void Tpcascattercontrols::buildscattercontrols(QObject* context, QVBoxLayout* column, const std::function<void()>& plot,
                                               const std::function<void()>& scalechanged) {
    const auto combo = [&](const QString& caption) {
        column->addWidget(new QLabel(caption));
        auto* c = new QComboBox;
        column->addWidget(c);
        // The handler keeps its own copy of plot because the connection outlives this call. The
        // boxes start empty, and the first item added to an empty QComboBox already changes its
        // index, so filling them calls plot unless their signals are blocked.
        QObject::connect(c, &QComboBox::currentIndexChanged, context, [plot] { plot(); });
        return c;
    };
    pc1Combo = combo(QStringLiteral("X axis:"));
    pc2Combo = combo(QStringLiteral("Y axis:"));
    const auto check = [&](const QString& caption) {
        auto* c = new QCheckBox(caption);
        column->addWidget(c);
        return c;
    };
    ellipseCheck = check(QStringLiteral("95% ellipses"));
    convexCheck = check(QStringLiteral("Convex hulls"));
    mstCheck = check(QStringLiteral("Min. spanning tree"));
    labelsCheck = check(QStringLiteral("Row labels"));
    grouplabelsCheck = check(QStringLiteral("Group labels"));
    biplotCheck = check(QStringLiteral("Biplot"));
    scaleCheck = check(QStringLiteral("Eigenvalue scale"));
    // scaleCheck is left out of this list because it has its own connection below; adding it here
    // would draw the plot twice per click.
    for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck, biplotCheck})
        QObject::connect(c, &QCheckBox::toggled, context, [plot] { plot(); });
    QObject::connect(scaleCheck, &QCheckBox::toggled, context, [plot, scalechanged] {
        plot();
        scalechanged();
    });
}

Tpcascatter Tpcascattercontrols::scatteroptions() const {
    Tpcascatter o;
    // Item 0 stands for component 1. A box without a selection has index -1 and would give
    // component 0, so both boxes must be filled before the options are used for a plot.
    o.a = pc1Combo->currentIndex() + 1;
    o.b = pc2Combo->currentIndex() + 1;
    o.eigenvaluescale = scaleCheck->isChecked();
    o.biplot = biplotCheck->isChecked();
    o.rowlabels = labelsCheck->isChecked();
    o.hulls = convexCheck->isChecked();
    o.ellipses = ellipseCheck->isChecked();
    o.mst = mstCheck->isChecked();
    o.grouplabels = grouplabelsCheck->isChecked();
    return o;
}

// grid and column are outputs: whatever the two pointers held is overwritten. The page owns the
// table and the column layout, so the caller adds widgets to column but does not delete it.
QWidget* tablecolumnpage(QTabWidget* tabs, TresultGrid*& grid, QVBoxLayout*& column) {
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    grid = new TresultGrid(page);
    row->addWidget(grid, 1);
    column = new QVBoxLayout;
    row->addLayout(column);
    return page;
}

void pcasummarytable(TresultGrid* grid, const TarrayD& d, int numcomp, bool bootcolumns, const QString& heading) {
    // The same total as in pcascreeplot, so the table and the scree plot give the same percentages
    // for the same d and numcomp.
    const double total = pca::pcatotalvariance(d, numcomp);
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(bootcolumns ? 5 : 3);
    // Row 0 holds the headings, so component c lands in row c.
    grid->setrowcount(numcomp + 1);
    grid->setcell(0, 0, heading);
    grid->setcell(1, 0, QStringLiteral("Eigenvalue"));
    grid->setcell(2, 0, QStringLiteral("% variance"));
    for (int c = 1; c <= numcomp; ++c) {
        grid->setcell(0, c, QString::number(c));
        grid->setcell(1, c, formatg(d[c], 6, 2));
        grid->setcell(2, c, formatg(100 * d[c] / total, 5, 2));
    }
    grid->autosizecolumns();
    grid->endupdate();
}

// Needs the grid as pcasummarytable leaves it with bootcolumns set and the same numcomp. The
// limits are already percentages of the replicate totals, so they are written without dividing
// again.
void pcabootstraptable(TresultGrid* grid, const pca::Tbootstraplimits& limits, int numcomp) {
    grid->beginupdate();
    grid->setcell(3, 0, QStringLiteral("Eig 2.5%"));
    grid->setcell(4, 0, QStringLiteral("Eig 97.5%"));
    for (int p = 1; p <= numcomp; ++p) {
        grid->setcell(3, p, formatg(limits.booteiglo[p], 5, 2));
        grid->setcell(4, p, formatg(limits.booteighi[p], 5, 2));
    }
    grid->autosizecolumns();
    grid->endupdate();
}

void pcascoretable(TresultGrid* grid, const pca::Tpcaresult& res, int numcomp, bool eigenvaluescale,
                   const QStringList& rownames) {
    // Computed once for the whole table; the lambda then only looks up cells. It refers to this
    // local matrix, so it may not be kept beyond the call.
    const TarrayDD scores = pca::pcascores(res, numcomp, eigenvaluescale);
    fillscoregrid(grid, rownames, res.M, QStringLiteral("PC "), numcomp, 5, [&](int i, int c) { return scores[i][c]; });
}

void pcaloadtable(TresultGrid* grid, int N, int numcomp, const QStringList& colnames,
                  const std::function<double(int j, int c)>& value) {
    fillscoregrid(grid, colnames, N, QStringLiteral("PC "), numcomp, 5, value);
}

void scorescatterplot(TgraphPane* pane, const TarrayD& x, const TarrayD& y, int M, const QString& xtitle,
                      const QString& ytitle, const Tpcascatter& o, const Tpcalabels& labels,
                      const std::function<void(grcontext*)>& beforelabels) {
    if (pane->startplot()) {
        pane->grc->axes = true;
        pane->grc->centerAx = true;
        pane->grc->frame = false;
    }
    grcontext* grc = pane->grc;
    // Set on every call, unlike the axis settings above, because another pair of components
    // changes the titles.
    grc->xlabeltext = xtitle;
    grc->ylabeltext = ytitle;
    addsymbolpoints(grc, x, y, 1, labels.rowsymbols, labels.rowcolors, false);
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (beforelabels)
        beforelabels(grc);
    addlabels(grc, x, y, panesblue, labels.rownames, o.rowlabels, false);
    if (o.hulls)
        addconvexhulls(grc, x, y, labels.group1nums, labels.numgroups1, labels.rowcolors, false);
    if (o.ellipses)
        addgroupellipses(grc, x, y, labels.group1nums, labels.rowcolors, false);
    if (o.mst)
        addmst(grc, x, y, M, false);
    if (o.grouplabels)
        addgrouplabels(grc, x, y, labels.group1nums, labels.group1names, false);
    autoscale(grc, true, true);
    pane->showplot();
}

void pcascatterplot(TgraphPane* pane, const pca::Tpcaresult& res, const Tpcascatter& o, const Tpcalabels& labels) {
    // Eigenvalue scaling multiplies the scores by 1 / sqrt(d): an eigenvalue of 4 gives 0.5. A
    // zero eigenvalue gives 0 instead of a division by zero, which puts every score of that
    // component at 0.
    const auto factor = [&](int c) {
        if (!o.eigenvaluescale)
            return 1.0;
        return res.d[c] == 0 ? 0.0 : 1 / std::sqrt(res.d[c]);
    };
    const double fa = factor(o.a), fb = factor(o.b);
    const TarrayD x = pca::pcascores(res, o.a, fa), y = pca::pcascores(res, o.b, fb);
    const auto biplot = [&](grcontext* grc) {
        if (!o.biplot)
            return;
        // The search skips the unused element 0, which would otherwise count as a score.
        const auto [ymin, ymax] = std::minmax_element(y.begin() + 1, y.end());
        // Arrow length follows the spread of the y scores: for y from -2 to 3, L is 3.5, and a
        // loading of 0.5 with factor 1 reaches 1.75. Both coordinates use the same L, so it does
        // not change an arrow's direction.
        const double L = 0.7 * (*ymax - *ymin);
        for (int j = 1; j <= res.N; ++j) {
            const double ex = L * fa * res.V[j][o.a], ey = L * fb * res.V[j][o.b];
            addline(grc, 1, panesgreen, TStrokeDash::Solid, 0, 0, ex, ey, -1);
            addtext(grc, 1, panesblue, labels.colnames.value(j - 1), true, ex, ey);
        }
    };
    scorescatterplot(pane, x, y, res.M, QStringLiteral("Component %1").arg(o.a),
                     QStringLiteral("Component %1").arg(o.b), o, labels, biplot);
}

void pcascreeplot(TgraphPane* pane, const TarrayD& d, int numcomp, const pca::Tbootstraplimits* limits,
                  bool brokenstick) {
    if (pane->startplot()) {
        pane->grc->axes = true;
        pane->grc->xlabeltext = QStringLiteral("Component");
        pane->grc->ylabeltext = QStringLiteral("Eigenvalue %");
    }
    grcontext* grc = pane->grc;
    const int n = numcomp;
    const double total = pca::pcatotalvariance(d, n);
    TarrayD p(static_cast<size_t>(n) + 1, 0.0), index(static_cast<size_t>(n) + 1, 0.0);
    for (int c = 1; c <= n; ++c) {
        p[c] = 100 * d[c] / total;
        index[c] = c;
    }
    addindexline(grc, p, 1, panesblue, TStrokeDash::Solid, false);
    adddots(grc, index, p, panesblue, false);
    // Index n is read below, so the array needs n + 1 entries; limits from a run with fewer
    // components are passed over.
    if (limits && static_cast<int>(limits->booteiglo.size()) > n)
        for (int c = 1; c <= n; ++c)
            addvertbarline(grc, 1, panesblack, TStrokeDash::Solid, limits->booteiglo[c], limits->booteighi[c], c);
    if (brokenstick)
        addindexline(grc, pca::brokenstick(n), 1, 0xFFFF0000, TStrokeDash::DashDot, false);
    autoscale(grc, true, true);
    // Must follow autoscale, which would otherwise replace this range. From 0 to n + 1, the first
    // and last component stay one unit away from the ends.
    grc->xscalestart = 0;
    grc->xscaleend = n + 1;
    // n + 2 is the number of whole positions from 0 to n + 1: for n = 5 the seven values 0 to 6.
    if (n <= 18)
        grc->mintick = n + 2;
    pane->showplot();
}
