/*
 * Measures the distance from each point to its nearest neighbour and tests whether the pattern is
 * clustered, random or overdispersed. One call of compute runs the analysis, stores the distances
 * with their observed and expected means, writes the report and the table, and then draws the
 * histogram with its expected curve. Changing the area or edge choice repeats all of this, while
 * changing the number of bins redraws from the stored results. The drawing therefore relies on
 * nndists, delta and N left by the last analysis.
 */
#include "analyses/spatial/neighbourUnit.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>

#include "app/graphpane.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TneighbourForm::TneighbourForm(QWidget* owner)
    : TpointForm(owner, QStringLiteral("Nearest neighbours analysis"), QStringLiteral("neighbour.htm")) {
    buildtabs();
    addgraphtab(QStringLiteral("Plot"), 360, 380, true);
    TMSFMXHTMLText1 = new TresultText(TabControl1);
    addpagetab(QStringLiteral("Statistics"), TMSFMXHTMLText1, Tcopy::Text);
    distGrid = new TresultGrid(TabControl1);
    // One fixed row for the headings, which compute writes into row 0.
    distGrid->setfixed(0, 1);
    distGrid->setcolcount(2);
    distGrid->setrowcount(1);
    distGrid->setcolwidth(0, 150);
    distGrid->setcolwidth(1, 150);
    addgridtab(QStringLiteral("Distances/directions"), distGrid);
    // Both names refer to the same table.
    TMSFMXGrid1 = distGrid;
    // The area and edge choices recompute; the bins only redraw.
    areaCombo = addcombo(QStringLiteral("Area estimation"),
                         {QStringLiteral("Convex hull"), QStringLiteral("Smallest rectangle")});
    // Existing connections to this window are removed first, so that a change runs compute alone,
    // which ends with its own redraw. The edge choice is treated likewise.
    disconnect(areaCombo, nullptr, this, nullptr);
    connect(areaCombo, &QComboBox::currentIndexChanged, this, [this] {
        // The choices can be changed before points are loaded; nothing is computed with fewer than
        // two.
        if (N > 1)
            compute();
    });
    edgeCombo = addcombo(QStringLiteral("Edge correction"),
                         {QStringLiteral("None"), QStringLiteral("Wrap-around"), QStringLiteral("Donnelly")}, 1);
    disconnect(edgeCombo, nullptr, this, nullptr);
    connect(edgeCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (N > 1)
            compute();
    });
    addlabel(QStringLiteral("Bins:"));
    binsSpin = new QSpinBox(Panel2);
    binsSpin->setRange(1, 1000);
    binsSpin->setValue(1);
    addoption(binsSpin);
    connect(binsSpin, &QSpinBox::valueChanged, this, [this] { redraw(); });
    resize(560, 470);
}

void TneighbourForm::execute() {
    Tpointset fresh;
    if (!readpoints(fresh))
        return;
    columns = std::move(fresh.columns);
    vec1 = std::move(fresh.x);
    vec2 = std::move(fresh.y);
    N = fresh.n;
    compute();
    show();
}

bool TneighbourForm::compute() {
    const auto area = areaCombo->currentIndex() == 0 ? Tnnarea::Convexhull : Tnnarea::Rectangle;
    const int e = edgeCombo->currentIndex();
    const auto edge = e == 0 ? Tnnedge::None : e == 1 ? Tnnedge::Wraparound : Tnnedge::Donnelly;
    Tneighbours r = nearestneighbours(vec1, vec2, N, area, edge);
    // Must come before the density N / r.area is formed, and before any stored result is replaced.
    if (r.zeroarea) {
        showerror(QStringLiteral("Zero area"));
        return false;
    }
    // The distances are moved out of r, so everything below reads nndists instead of r.dists.
    nndists = std::move(r.dists);
    dmean = r.dmean;
    delta = r.delta;
    {
        // Setting the value would otherwise trigger a redraw halfway through; the plot is drawn
        // once, at the end. Every analysis replaces a bin count chosen by hand, and the clamp
        // keeps the suggestion within the range of the box.
        const QSignalBlocker block(binsSpin);
        binsSpin->setValue(std::clamp(optimalbins(nndists), 1, 1000));
    }
    auto g = [](double v) { return formatg(v, 5); };
    const QString ind = QStringLiteral("<ind x=\"130\">");
    QString s = QStringLiteral("<b>Number of points:</b>") + ind + QString::number(N) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Area:</b>") + ind + g(r.area) + QStringLiteral("<br>");
    // For example, 50 points in an area of 200 give a density of 0.25.
    s += QStringLiteral("<b>Mean density:</b>") + ind + g(N / r.area) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Nearest neighbours analysis with ") +
         (e == 0   ? QStringLiteral("no")
          : e == 1 ? QStringLiteral("wrap-around")
                   : QString::fromUtf8("Donnelly\u00b4s")) +
         QStringLiteral(" edge correction</b><br>");
    s += QStringLiteral("<b>Mean distance:</b>") + ind + g(dmean) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Expected distance:</b>") + ind + g(delta) + QStringLiteral("<br>");
    s += QStringLiteral("<b><i>R</i> :</b>") + ind + g(r.R) + QStringLiteral("<br>");
    s += QStringLiteral("<b><i>Z</i> :</b>") + ind + g(r.Z) +
         QStringLiteral("<ind x=\"260\"><b><i>p</i> (random):</b><ind x=\"390\">") + g(r.p) +
         QStringLiteral("<br><br>");
    // R gives the direction once p is below 0.05: with p = 0.01, an R of 0.6 is reported as
    // clustering and 1.4 as overdispersion. A p of exactly 0.05 falls to the last text.
    if (r.p < 0.05 && r.R < 1)
        s += QStringLiteral("There is statistically significant clustering<br>");
    else if (r.p < 0.05)
        s += QStringLiteral("There is statistically significant overdispersion<br>");
    else
        s += QStringLiteral("The null hypothesis of a random pattern (Poisson process)<br>"
                            "can not be rejected at <i>p</i>&lt;0.05<br>");
    TMSFMXHTMLText1->setmarkup(s);
    distGrid->beginupdate();
    // One row more than there are points, for the headings; point i is in row i.
    distGrid->setrowcount(N + 1);
    distGrid->setcell(0, 0, QStringLiteral("Direction"));
    distGrid->setcell(1, 0, QStringLiteral("Distance"));
    for (int i = 1; i <= N; ++i) {
        distGrid->setcell(0, i, formatg(r.directions[static_cast<size_t>(i)], 6));
        distGrid->setcell(1, i, formatg(nndists[static_cast<size_t>(i)], 6));
    }
    distGrid->endupdate();
    columnsplot();
    return true;
}

void TneighbourForm::columnsplot() {
    // Element 0 is unused, so a size below 2 means there are no distances yet. This lets a redraw
    // arrive before the first analysis.
    if (nndists.size() < 2)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->grid = false;
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
        PaintBox1->grc->ylabeltext = QStringLiteral("Frequency");
        PaintBox1->grc->title = QStringLiteral("Observed and expected nearest neighbour distances");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    startbin = 0;
    // The upper limit starts as MISSING, and the curve below uses endbin as it stands after
    // addhistogram, so the histogram must be added before the curve is computed.
    endbin = MISSING;
    const int bins = binsSpin->value();
    // All distances 0 (coincident points, or two points wrapped onto each other): no classes to draw.
    const double largest = *std::max_element(nndists.begin() + 1, nndists.end());
    if (largest > 0) {
        addhistogram(grc, nndists, 0, 1, 0, bins, startbin, endbin, false, false, false, false, false);
        TarrayD xs(101, 0.0), ys(101, 0.0);
        // Turns the expected distance back into a point density, by solving delta = 1 / (2
        // sqrt(lambda)): a delta of 5 gives 0.01.
        const double lambda = 1 / (4 * delta * delta);
        for (int k = 1; k <= 100; ++k) {
            // The 100 abscissas start at 0 and run a little past the last class: with endbin 10
            // they end at 10.89.
            const double xk = (k - 1) * 1.1 * endbin / 100;
            xs[static_cast<size_t>(k)] = xk;
            // The density of nearest neighbour distances in a random pattern, times the class
            // width and N, gives an expected count on the same scale as the bars. With width 2, N
            // = 50, lambda = 0.01 and a distance of 5 it comes to about 14.3. More bins make the
            // classes narrower and lower the curve along with the bars.
            ys[static_cast<size_t>(k)] =
                ((endbin - startbin) / bins) * N * 2 * M_PI * lambda * xk * std::exp(-M_PI * lambda * xk * xk);
        }
        addpolyline(grc, xs, ys, 2, 0xFF000000, TStrokeDash::Solid, false);
        autoscale(grc, true, true);
    }
    // Also reached when every distance is 0, so the pane is still refreshed, without bars or
    // curve.
    PaintBox1->showplot();
}
