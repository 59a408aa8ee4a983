/*
 * Draws pairs of columns as angle and radius around the origin. execute fetches the columns once
 * and keeps them; columnsplot rebuilds the drawing from them and the current state of the
 * controls. It first places the data of all pairs while collecting the largest absolute radius in
 * R, and only then adds the grid and the scale, which are multiples of R.
 */
#include "plots/polarplotUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QRadioButton>

#include "app/graphpane.h"
#include "graphics/graphellipses.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "plots/plotgeometry.h"

TpolarplotForm::TpolarplotForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Polar plot")) {
    buildgraph(360, 380, 181);
    columnCheck = addcheck(QStringLiteral("Group by columns"), false);
    labelsCheck = addcheck(QStringLiteral("Labels"), false);
    pointsCheck = addcheck(QStringLiteral("Points"), true);
    const auto grid =
        addradios(QStringLiteral("Grid type"),
                  {QStringLiteral("None"), QStringLiteral("Coarse"), QStringLiteral("Fine")}, 2, Tradioredraw::Checked);
    noneRadio = grid[0];
    coarseRadio = grid[1];
    fineRadio = grid[2];
    geoCheck = addcheck(QStringLiteral("Geogr. convention"), false);
    convexCheck = addcheck(QStringLiteral("Convex hulls"), false);
    lineCheck = addcheck(QStringLiteral("Line"), false);
    arrowCheck = addcheck(QStringLiteral("Spokes"), false);
    radvalsCheck = addcheck(QStringLiteral("Radius values"), false);
    resize(541, 420);
}

// When no pairs can be fetched the window is neither redrawn nor shown.
void TpolarplotForm::execute() {
    if (!fetchcolumnpairs(columns, N2))
        return;
    columnsplot();
    show();
}

void TpolarplotForm::columnsplot() {
    // This is an override that the base class can call, so it must cope with columns that execute
    // has not yet filled.
    if (!columns)
        return;
    // These settings are applied only when startplot returns true; on other redraws they stay as
    // they are.
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->polargrid = true;
        PaintBox1->grc->frame = false;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    // With a single pair there is nothing to tell apart by column, so the check box has no effect
    // then.
    const bool grouped = N2 != 1 && columnCheck->isChecked();
    const bool geo = geoCheck->isChecked();
    setpairlegend(g, *columns, N2, grouped);
    const QStringList rowsymbols = qlist(columns->rowsymbols), rownames = qlist(columns->rownames);
    // R is a member and must restart at 0, or a larger radius from an earlier drawing would
    // survive.
    R = 0;
    bool anypoint = false;
    for (int k = 1; k <= N2; ++k) {
        // columnlist counts from 0: pair 2 takes entries 2 (angle) and 3 (radius).
        const Tcolumn& ac = *columns->columnlist[static_cast<size_t>(2 * k - 2)];
        const Tcolumn& rc = *columns->columnlist[static_cast<size_t>(2 * k - 1)];
        const TAlphaColor colour = addpairlegend(g, ac, k);
        const TarrayD a = columnvalues(ac), r = columnvalues(rc);
        const int n = ac.nall;
        // Incomplete rows stay MISSING instead of being dropped, so index i remains the row number
        // by which names, symbols, colours and groups are looked up.
        TarrayD x(static_cast<size_t>(n) + 1, MISSING), y(static_cast<size_t>(n) + 1, MISSING);
        for (int i = 1; i <= n; ++i) {
            const double ai = a[static_cast<size_t>(i)], ri = r[static_cast<size_t>(i)];
            if (!ispresent(ai) || !ispresent(ri))
                continue;
            anypoint = true;
            // A negative radius is drawn on the opposite side at the same distance, so its
            // absolute value counts for the extent.
            R = std::max(R, std::fabs(ri));
            polarpoint(ai, ri, geo, x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]);
        }
        // Rows beyond the end of the colour list are black.
        const auto rowcolour = [&](int i) {
            return i < static_cast<int>(columns->rowcolors.size()) ? columns->rowcolors[static_cast<size_t>(i)]
                                                                   : TAlphaColor{0xFF000000};
        };
        if (lineCheck->isChecked())
            addpolyline(g, x, y, 1, colour, TStrokeDash::Solid, false);
        // Testing x alone is enough, because polarpoint sets x and y together. Grouped spokes take
        // the colour of the pair, others that of their row.
        if (arrowCheck->isChecked())
            for (int i = 1; i <= n; ++i)
                if (x[static_cast<size_t>(i)] != MISSING)
                    addline(g, 1, grouped ? colour : rowcolour(i), TStrokeDash::Solid, 0, 0, x[static_cast<size_t>(i)],
                            y[static_cast<size_t>(i)], 2);
        if (pointsCheck->isChecked())
            addpairpoints(g, x, y, n, k, grouped, colour, rowsymbols, *columns, false);
        addlabels(g, x, y, 0xFF0000FF, rownames, labelsCheck->isChecked(), false);
        if (convexCheck->isChecked()) {
            // When grouped, all rows of the pair form group 1 and share one hull in the pair's
            // colour. Otherwise the hulls follow the first grouping of the rows, and rows without
            // an entry there get group 0.
            if (grouped) {
                addconvexhulls(g, x, y, TarrayI(static_cast<size_t>(n) + 1, 1), 1,
                               TarrayCol(static_cast<size_t>(n) + 1, colour), false);
            } else {
                TarrayI groups(static_cast<size_t>(n) + 1, 0);
                TarrayCol colours(static_cast<size_t>(n) + 1, colour);
                for (int i = 1; i <= n; ++i) {
                    groups[static_cast<size_t>(i)] = i < static_cast<int>(columns->group1nums.size())
                                                         ? columns->group1nums[static_cast<size_t>(i)]
                                                         : 0;
                    colours[static_cast<size_t>(i)] = rowcolour(i);
                }
                addconvexhulls(g, x, y, groups, columns->numgroups1, colours, false);
            }
        }
    }
    // Without a complete row the grid is drawn for radius 1.
    if (!anypoint || R == 0)
        R = 1;
    // R is final and above 0 from here on, which the grid and the scale both need.
    constexpr TAlphaColor grey = 0xFFD3D3D3, black = 0xFF000000;
    const bool values = radvalsCheck->isChecked();
    const auto circle = [&](double radius) {
        addellipse(g, 0, grey, TStrokeDash::Solid, 0, true, 0, 0, radius, radius, 0, false);
    };
    // Radius values stand on the upward vertical axis, whichever angle convention is in use.
    const auto radiuslabel = [&](double radius) {
        if (values)
            addtext(g, 2, black, formatg(radius, 4), true, 0, radius);
    };
    if (coarseRadio->isChecked()) {
        circle(R);
        circle(R / 2);
        addline(g, 0, grey, TStrokeDash::Solid, -R, 0, R, 0, -1);
        addline(g, 0, grey, TStrokeDash::Solid, 0, -R, 0, R, -1);
        // Only the captions depend on the convention; the two circles and the crossing lines look
        // the same in both.
        const char* east = geo ? "90" : "0";
        const char* north = geo ? "0" : "90";
        const char* west = geo ? "270" : "180";
        const char* south = geo ? "180" : "270";
        addtextcenter(g, 2, black, QString::fromLatin1(east), true, 1.1 * R, 0);
        addtextcenter(g, 2, black, QString::fromLatin1(north), true, 0, 1.1 * R);
        addtextcenter(g, 2, black, QString::fromLatin1(west), true, -1.1 * R, 0);
        addtextcenter(g, 2, black, QString::fromLatin1(south), true, 0, -1.1 * R);
        radiuslabel(R / 2);
        radiuslabel(R);
    } else if (fineRadio->isChecked()) {
        // Twelve spokes, 30 degrees apart, coincide under both conventions, so only the caption is
        // moved. With the geographical one j = 3 gives direction 0 and puts 90 in the east, while
        // j = 0 puts 0 in the north.
        for (int j = 0; j <= 11; ++j) {
            addline(g, 0, grey, TStrokeDash::Solid, 0, 0, R * std::cos(M_PI * j / 6), R * std::sin(M_PI * j / 6), -1);
            const double direction = geo ? M_PI * (3 - j) / 6 : M_PI * j / 6;
            addtextcenter(g, 2, black, QString::number(30 * j), true, 1.1 * R * std::cos(direction),
                          1.1 * R * std::sin(direction));
        }
        // Circles at quarters of R: for R = 8 they have the radii 2, 4, 6 and 8.
        for (int j = 1; j <= 4; ++j) {
            circle(j * R / 4);
            radiuslabel(j * R / 4);
        }
    }
    // Both axes get the same range, and 1.25 R leaves room for the angle captions at 1.1 R. This
    // also applies when no grid is chosen.
    g->xscalestart = g->yscalestart = -1.25 * R;
    g->xscaleend = g->yscaleend = 1.25 * R;
    PaintBox1->showplot();
}
