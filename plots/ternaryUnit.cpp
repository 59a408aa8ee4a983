/*
 * Draws rows of three components as points in an equilateral triangle, with an optional fourth
 * column as bubble size or as a gridded colour map. execute checks the selection, stores it in
 * arr, empties the two map caches and calls columnsplot. columnsplot draws triangle, grid and
 * points, and collects the positions in X and Y, which the maps, hulls and group labels then use.
 * The positions depend only on arr, so trigrid and tridensity can keep their results between
 * redraws until execute loads new data.
 */
#include "plots/ternaryUnit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "plots/combotrackbar.h"
#include "plots/plotgeometry.h"

TternaryForm::TternaryForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Ternary plot")) {
    buildgraph(360, 380, 181);
    finegridCheck = addcheck(QStringLiteral("Fine grid"), false);
    labelsCheck = addcheck(QStringLiteral("Row labels"), false);
    grouplabelsCheck = addcheck(QStringLiteral("Group labels"), false);
    convexCheck = addcheck(QStringLiteral("Convex hulls"), false);
    densityCheck = addcheck(QStringLiteral("Density map"), false);
    const auto fourth = addradios(QStringLiteral("Fourth column as"),
                                  {QStringLiteral("Bubbles"), QStringLiteral("Gridded map")}, 0, Tradioredraw::Checked);
    bubblesRadio = fourth[0];
    mapRadio = fourth[1];
    // The radio buttons' parent is kept so that execute can hide both buttons together when there
    // is no fourth column.
    GroupBox1 = bubblesRadio->parentWidget();
    Label1 = addlabel(QStringLiteral("Bubble size"));
    bubbleComboTrackBar = new TcomboTrackBar(Panel2);
    addoption(bubbleComboTrackBar);
    connect(bubbleComboTrackBar, &TcomboTrackBar::changed, this, [this] { redraw(); });
    subtractCheck = addcheck(QStringLiteral("Subtract minimum"), false);
    resize(541, 420);
}

// All checks work on the local copy, so a refused selection leaves the present data and drawing
// untouched.
void TternaryForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    if (fresh->numcolumns != 3 && fresh->numcolumns != 4) {
        showerror(QStringLiteral("3 or 4 columns required"));
        return;
    }
    // A negative component puts its row outside the triangle: the selection is refused, naming
    // the first such row among those drawn (all three components present).
    for (int i = 1; i <= fresh->numrows; ++i) {
        // Row data are indexed from 1 but row names from 0, hence i - 1 in the message.
        const TarrayD& row = fresh->arr[static_cast<size_t>(i)];
        if (row[1] == MISSING || row[2] == MISSING || row[3] == MISSING)
            continue;
        if (row[1] < 0 || row[2] < 0 || row[3] < 0) {
            showerror(QStringLiteral("Negative value in row %1: the three components of a ternary plot must be 0 "
                                     "or more")
                          .arg(QString::fromStdString(fresh->rownames[static_cast<size_t>(i - 1)])));
            return;
        }
    }
    arr = std::move(fresh);
    // Both caches hold results for the former rows; without this reset the maps of the old data
    // would be drawn over the new points.
    map = Tmapcache{};
    density = Tmapcache{};
    replacegraph();
    const bool four = arr->numcolumns == 4;
    GroupBox1->setVisible(four);
    bubbleComboTrackBar->setVisible(four);
    Label1->setVisible(four);
    subtractCheck->setVisible(four);
    columnsplot();
    show();
}

void TternaryForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->ternary = true;
        PaintBox1->grc->frame = false;
    }
    grcontext* g = PaintBox1->grc;
    const bool four = arr->numcolumns == 4;
    // Three columns give symbols only. With four, the fourth is either the bubble size or the
    // gridded value; the map mode still marks the positions with symbols.
    const bool gridded = four && mapRadio->isChecked();
    const bool bubbles = four && !gridded;
    g->colorscale = densityCheck->isChecked();
    if (four) {
        bubbleComboTrackBar->setVisible(!gridded);
        Label1->setVisible(!gridded);
        subtractCheck->setVisible(!gridded);
        g->colorscale = gridded;
    }
    updatescale(g);
    g->ternarylabel1 = QString::fromStdString(arr->colnames[0]);
    g->ternarylabel2 = QString::fromStdString(arr->colnames[1]);
    g->ternarylabel3 = QString::fromStdString(arr->colnames[2]);

    constexpr TAlphaColor black = 0xFF000000, grey = 0xFF808080;
    // The triangle has sides of length 1 and corners (0, 0), (0.5, h) and (1, 0), with h about
    // 0.866. The points and the map rectangles rely on the same coordinates.
    const double h = std::sqrt(3.0) / 2;
    addline(g, 1, black, TStrokeDash::Solid, 0, 0, 0.5, h, -1);
    addline(g, 1, black, TStrokeDash::Solid, 0.5, h, 1, 0, -1);
    addline(g, 1, black, TStrokeDash::Solid, 0, 0, 1, 0, -1);
    const double r3 = std::sqrt(3.0);
    if (finegridCheck->isChecked()) {
        // Each t draws one line parallel to each side. For t = 2 they run from (0.1, 0.173) on the
        // left side to (0.2, 0) and to (0.9, 0.173), and from (0.2, 0) to (0.6, 0.693) on the
        // right side.
        for (int t = 1; t <= 9; ++t) {
            addline(g, 1, grey, TStrokeDash::Solid, t / 20.0, r3 * t / 20, t / 10.0, 0, -1);
            addline(g, 1, grey, TStrokeDash::Solid, t / 20.0, r3 * t / 20, 1 - t / 20.0, r3 * t / 20, -1);
            addline(g, 1, grey, TStrokeDash::Solid, t / 10.0, 0, 0.5 + t / 20.0, r3 * (10 - t) / 20, -1);
            // Only even steps are labelled, 20 to 80. The bottom labels count from right to left:
            // 20 stands near x = 0.8. The small offsets move the texts off the sides.
            if (t % 2 == 0) {
                const QString text = QString::number(10 * t);
                addtext(g, 2, black, text, true, (10 - t) / 10.0 - 0.01, -0.005);
                addtext(g, 2, black, text, true, t / 20.0 - 0.075, r3 * t / 20 + 0.02);
                addtext(g, 2, black, text, true, t / 20.0 + 0.51, r3 * (10 - t) / 20 + 0.02);
            }
        }
    } else {
        addtext(g, 2, black, QStringLiteral("50"), true, 0.48, -0.005);
        addtext(g, 2, black, QStringLiteral("50"), true, 0.15, r3 / 4 + 0.02);
        addtext(g, 2, black, QStringLiteral("50"), true, 0.76, r3 / 4 + 0.02);
        // The coarse grid joins the midpoints of the three sides.
        addline(g, 1, grey, TStrokeDash::Solid, 0.25, r3 / 4, 0.75, r3 / 4, -1);
        addline(g, 1, grey, TStrokeDash::Solid, 0.25, r3 / 4, 0.5, 0, -1);
        addline(g, 1, grey, TStrokeDash::Solid, 0.5, 0, 0.75, r3 / 4, -1);
    }

    const int M = arr->numrows;
    const auto value = [&](int i, int j) { return arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
    // Holds row numbers from 1 in drawing order; it stays in row order unless bubbles are drawn.
    std::vector<int> order(static_cast<size_t>(M));
    std::iota(order.begin(), order.end(), 1);
    double m = 0, f = 0;
    if (bubbles) {
        bool any = false;
        for (int i = 1; i <= M; ++i)
            if (value(i, 4) != MISSING) {
                // The first present value starts the minimum, so the initial 0 of m does not count
                // as data.
                m = any ? std::min(m, value(i, 4)) : value(i, 4);
                any = true;
            }
        // The size factor is logarithmic in the control: 50 gives 0.001 and 75 gives 0.01.
        f = std::pow(10.0, (bubbleComboTrackBar->value() - 50) / 25) * 0.001;
        // With m = 0 sizes follow the values themselves. For a minimum of 20 and a factor of
        // 0.001, a value of 50 gives 0.05, or 0.03 with the minimum subtracted, and the smallest
        // bubble gets size 0.
        if (!subtractCheck->isChecked())
            m = 0;
        // Larger bubbles first; rows without a fourth value lead.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            // Negated values sort the largest first: 3 and 8 become -3 and -8, so 8 is drawn
            // before 3 and does not cover it. Equal values keep their row order.
            const double ka = value(a, 4) == MISSING ? -MISSING : -value(a, 4);
            const double kb = value(b, 4) == MISSING ? -MISSING : -value(b, 4);
            return ka < kb;
        });
    }
    // Indexed by row number, not by drawing order, so that they match group1nums and rowcolors.
    // Rows without a position stay MISSING.
    TarrayD X(static_cast<size_t>(M) + 1, MISSING), Y(static_cast<size_t>(M) + 1, MISSING);
    for (int i : order) {
        const double a = value(i, 1), b = value(i, 2), c = value(i, 3);
        if (a == MISSING || b == MISSING || c == MISSING)
            continue;
        // Three zeros have no proportions and so no place in the triangle. execute lets such a row
        // pass; the message here ends the drawing before showplot.
        if (a == 0 && b == 0 && c == 0) {
            showerror(QStringLiteral("A row contains all zeros"));
            return;
        }
        double x = 0, y = 0;
        if (!ternarypoint(a, b, c, x, y))
            continue; // the three values cancel: no position
        X[static_cast<size_t>(i)] = x;
        Y[static_cast<size_t>(i)] = y;
        // rowcolors is indexed from 1, while rowsymbols and rownames are indexed from 0.
        const TAlphaColor colour = arr->rowcolors[static_cast<size_t>(i)];
        if (!bubbles)
            addsymbol(g, 2, QString::fromStdString(arr->rowsymbols[static_cast<size_t>(i - 1)]), colour, x, y);
        else if (value(i, 4) != MISSING)
            addbubble(g, colour, 0, false, x, y, (value(i, 4) - m) * f, 0);
        // Added for each row that has a position, even one without a bubble; the check box only
        // sets the flag passed with the text.
        addtext(g, 2, black, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]),
                labelsCheck->isChecked(), x, y);
    }
    // The density map takes precedence: with both maps chosen, the gridded one is not drawn.
    if (densityCheck->isChecked())
        tridensity(X, Y);
    else if (gridded)
        trigrid(X, Y);
    if (convexCheck->isChecked())
        addconvexhulls(g, X, Y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
    if (grouplabelsCheck->isChecked())
        addgrouplabels(g, X, Y, arr->group1nums, qlist(arr->group1names), false);
    // Fixed limits instead of automatic ones: the triangle is 1 wide and 0.866 high, so it fits
    // whatever the data are.
    g->xscalestart = 0;
    g->xscaleend = 1;
    g->yscalestart = 0;
    g->yscaleend = 1;
    PaintBox1->showplot();
}

// Interpolates the fourth column over the triangle's bounding rectangle once per data set and adds
// the stored grid at each redraw.
void TternaryForm::trigrid(const TarrayD& X, const TarrayD& Y) {
    if (!map.made) {
        // Set before the work starts, so a failure shows its message once and is not tried again
        // at each redraw; drawn then stays false and no map is added.
        map.made = true;
        // The leading 0 is a filler that makes the points count from 1, as m does.
        TarrayD x{0}, y{0}, z{0};
        int m = 0;
        for (int i = 1; i <= arr->numrows; ++i) {
            const double d = arr->arr[static_cast<size_t>(i)][4];
            if (X[static_cast<size_t>(i)] == MISSING || d == MISSING)
                continue;
            ++m;
            x.push_back(X[static_cast<size_t>(i)]);
            y.push_back(Y[static_cast<size_t>(i)]);
            z.push_back(d);
        }
        // The limit below applies to the merged points: rows sharing a position do not count
        // separately.
        const Tternarypoints p = mergeternarypoints(x, y, z, m);
        M2 = p.n;
        if (M2 <= 2) {
            showerror(QStringLiteral("Need at least 3 unique points for gridding"));
            return;
        }
        map.grid.assign(TERNARYROWS + 1, TarrayD(TERNARYCOLS + 1, 0.0));
        int err = 0;
        ++splinesolves;
        gridspline(map.grid, p.x, p.y, p.z, M2, TERNARYROWS, TERNARYCOLS, err);
        if (err)
            return; // the solver has shown its message: no map from a half-reduced system
        for (int r = 1; r <= TERNARYROWS; ++r)
            for (int c = 1; c <= TERNARYCOLS; ++c) {
                double& v = map.grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
                // A spline can overshoot between its points. With data from 2 to 8, an
                // interpolated 8.4 becomes 8, so the colour scale keeps to the range of the data.
                v = std::clamp(v, p.zmin, p.zmax);
            }
        map.zmin = p.zmin;
        map.zmax = p.zmax;
        map.drawn = true;
    }
    if (!map.drawn)
        return;
    grcontext* g = PaintBox1->grc;
    // The grid covers the rectangle from (0, 0) to (1, 0.866) around the triangle. It is added
    // again at each redraw, together with its colour limits.
    addmatrix(g, map.grid, 0, 2, true, 0, 0, 1, std::sqrt(3.0) / 2);
    g->colorscalemin = map.zmin;
    g->colorscalemax = map.zmax;
}

// Caches like trigrid, but uses the positions alone, so it works with three columns too and
// includes rows whose fourth value is missing.
void TternaryForm::tridensity(const TarrayD& X, const TarrayD& Y) {
    if (!density.made) {
        density.made = density.drawn = true;
        TarrayD x{0}, y{0};
        for (size_t i = 1; i < X.size(); ++i)
            if (X[i] != MISSING) {
                x.push_back(X[i]);
                y.push_back(Y[i]);
            }
        // The :: is needed: inside the class the plain name would find this method. The count
        // leaves out the filler at index 0.
        density.grid = ::tridensity(x, y, static_cast<int>(x.size()) - 1);
        // Starting from a real cell keeps an arbitrary initial value out of the colour range.
        density.zmin = density.zmax = density.grid[1][1];
        for (int r = 1; r <= TERNARYROWS; ++r)
            for (int c = 1; c <= TERNARYCOLS; ++c) {
                density.zmin = std::min(density.zmin, density.grid[static_cast<size_t>(r)][static_cast<size_t>(c)]);
                density.zmax = std::max(density.zmax, density.grid[static_cast<size_t>(r)][static_cast<size_t>(c)]);
            }
    }
    grcontext* g = PaintBox1->grc;
    g->colorscalemin = density.zmin;
    g->colorscalemax = density.zmax;
    addmatrix(g, density.grid, 0, 2, true, 0, 0, 1, std::sqrt(3.0) / 2);
}
