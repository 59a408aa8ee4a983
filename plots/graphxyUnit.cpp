/*
 * Draws column pairs (x, y) as points, lines and silhouettes, and supplies addxyoverlays, which
 * the window with error bars uses too. execute obtains columns and N2 together; columnsplot draws
 * from them and the check boxes. It sets up the scale, the legend and the optional field lines,
 * then handles each pair in turn, and fits the axes once the shapes are in place. The overlays get
 * y after the log and average steps, so they agree with the points shown.
 */
#include "plots/graphxyUnit.h"

#include <QCheckBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphgroups.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "plots/plotcalc.h"

void addxyoverlays(grcontext* g, const Tcolumns& columns, const TarrayD& x, const TarrayD& y, TAlphaColor colour,
                   const Txyoverlays& o) {
    // The vectors hold their data from slot 1, so the number of points is one less than their
    // size.
    const int n = static_cast<int>(x.size()) - 1;
    addlabels(g, x, y, 0xFF0000FF, TplotForm::qlist(columns.rownames), o.labels, o.flip);
    // These defaults are the grouped case: one group, number 1, in the colour of the series.
    TarrayI groups(static_cast<size_t>(n) + 1, 1);
    TarrayCol colours(static_cast<size_t>(n) + 1, colour);
    int m = 1;
    if (!o.grouped) {
        m = columns.numgroups1;
        for (int i = 1; i <= n; ++i) {
            // A series may be longer than the row tables. With 5 points and group numbers for rows
            // 1 to 3, rows 4 and 5 get MISSING as their group; rows beyond rowcolors keep the
            // series colour. Without the two bounds the loop would read past the tables.
            groups[static_cast<size_t>(i)] = i < static_cast<int>(columns.group1nums.size())
                                                 ? columns.group1nums[static_cast<size_t>(i)]
                                                 : static_cast<int32_t>(MISSING);
            if (i < static_cast<int>(columns.rowcolors.size()))
                colours[static_cast<size_t>(i)] = columns.rowcolors[static_cast<size_t>(i)];
        }
    }
    if (o.hulls)
        addconvexhulls(g, x, y, groups, m, colours, o.flip);
    if (o.ellipses)
        addgroupellipses(g, x, y, groups, colours, o.flip);
    if (o.mst)
        addmst(g, x, y, n, o.flip);
    if (o.grouplabels)
        addgrouplabels(g, x, y, groups, TplotForm::qlist(columns.group1names), o.flip);
}

TgraphxyForm::TgraphxyForm(QWidget* owner) : TplotForm(owner, QStringLiteral("XY graph")) {
    buildgraph();
    addlabel(QStringLiteral("Plot style"));
    pointsCheck = addcheck(QStringLiteral("Points"), true);
    lineCheck = addcheck(QStringLiteral("Line"), false);
    silhouetteCheck = addcheck(QStringLiteral("Silhouette"), false);
    logCheck = addcheck(QStringLiteral("Log Y"), false);
    avgCheck = addcheck(QStringLiteral("3-point average"), false);
    ellipseCheck = addcheck(QStringLiteral("95% ellipses"), false);
    convexCheck = addcheck(QStringLiteral("Convex hulls"), false);
    mstCheck = addcheck(QStringLiteral("Min. spanning tree"), false);
    labelsCheck = addcheck(QStringLiteral("Labels"), false);
    grouplabelsCheck = addcheck(QStringLiteral("Group labels"), false);
    vankrevelenCheck = addcheck(QStringLiteral("van Krevelen"), false);
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    columnCheck = addcheck(QStringLiteral("Group by columns"), false);
    resize(540, 400);
}

void TgraphxyForm::execute() {
    if (!fetchcolumnpairs(columns, N2))
        return;
    // With one pair there is nothing to group by. The box may still be checked from an earlier
    // selection, so columnsplot tests N2 again.
    columnCheck->setEnabled(N2 != 1);
    columnsplot();
    show();
}

void TgraphxyForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    const bool grouped = N2 != 1 && columnCheck->isChecked();
    setpairlegend(g, *columns, N2, grouped);
    if (vankrevelenCheck->isChecked())
        for (const Tfieldline& line : vankrevelenlines()) {
            addpolyline(g, line.x, line.y, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
            // addtext has no flip argument, so the label position is swapped by hand; addpolyline
            // does its own swap.
            flip ? addtext(g, 1, 0xFFFF0000, QString::fromLatin1(line.name), true, line.texty, line.textx)
                 : addtext(g, 1, 0xFFFF0000, QString::fromLatin1(line.name), true, line.textx, line.texty);
        }
    const QStringList rowsymbols = qlist(columns->rowsymbols);
    for (int k = 1; k <= N2; ++k) {
        // Pair k takes entries 2k - 2 and 2k - 1 of the list: for k = 3 these are 4 and 5.
        const Tcolumn& xc = *columns->columnlist[static_cast<size_t>(2 * k - 2)];
        const Tcolumn& yc = *columns->columnlist[static_cast<size_t>(2 * k - 1)];
        const TAlphaColor colour = addpairlegend(g, xc, k);
        const TarrayD x = columnvalues(xc);
        TarrayD y = columnvalues(yc);
        // Log and averaging apply to y alone; x stays as it was read.
        prepareseries(y, logCheck->isChecked(), avgCheck->isChecked());
        const int n = xc.nall;
        if (lineCheck->isChecked())
            addpolyline(g, x, y, 1, colour, TStrokeDash::Solid, flip);
        if (pointsCheck->isChecked())
            addpairpoints(g, x, y, n, k, grouped, colour, rowsymbols, *columns, flip);
        if (silhouetteCheck->isChecked())
            addsilhouette(g, x, y, 0, colour, flip);
        // Called once per pair, so hulls, ellipses and spanning trees are formed within a series
        // and never join points of two pairs.
        addxyoverlays(g, *columns, x, y, colour,
                      Txyoverlays{labelsCheck->isChecked(), convexCheck->isChecked(), ellipseCheck->isChecked(),
                                  mstCheck->isChecked(), grouplabelsCheck->isChecked(), grouped, flip});
    }
    autoscale(g, flip, !flip);
    // Must follow autoscale, which would otherwise replace the zeros. The axes then start at the
    // origin, and their upper ends stay as fitted.
    if (vankrevelenCheck->isChecked()) {
        g->xscalestart = 0;
        g->yscalestart = 0;
    }
    PaintBox1->showplot();
}
