/*
 * Plots series of x, y, x error and y error as lines or points with error bars. execute checks the
 * number and the lengths of the columns before it replaces columns and N2; columnsplot then draws
 * from these two and the controls. For each series it adds the line or symbols, then the overlays
 * shared with the plain XY window through addxyoverlays, then the bars.
 */
#include "plots/graphXYerrorUnit.h"

#include <QCheckBox>
#include <QRadioButton>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "plots/graphxyUnit.h"

TgraphXYerrorForm::TgraphXYerrorForm(QWidget* owner) : TplotForm(owner, QStringLiteral("XY graph with error bars")) {
    buildgraph();
    const auto style = addradios(QStringLiteral("Plot style"), {QStringLiteral("Line"), QStringLiteral("Points")}, 1,
                                 Tradioredraw::Each);
    lineRadioButton = style[0];
    pointsRadioButton = style[1];
    ellipseCheck = addcheck(QStringLiteral("95% ellipses"), false);
    convexCheck = addcheck(QStringLiteral("Convex hulls"), false);
    mstCheck = addcheck(QStringLiteral("Min. span tree"), false);
    labelsCheck = addcheck(QStringLiteral("Labels"), false);
    grouplabelsCheck = addcheck(QStringLiteral("Group labels"), false);
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    resize(540, 400);
}

void TgraphXYerrorForm::execute() {
    TcolumnsP fresh;
    if (!mainForm->getcolumns(fresh))
        return;
    const int fours = fresh->numcolumns / 4;
    // The division drops the remainder, so 10 columns give fours = 2, and 8 differs from 10.
    if (4 * fours != fresh->numcolumns) {
        showerror(QStringLiteral("Multiple of four columns required (x, y, x err, y err)"));
        return;
    }
    // An open window keeps its data and graph when the lengths differ.
    for (int k = 1; k <= fours; ++k)
        for (int c = 1; c < 4; ++c)
            if (fresh->columnlist[static_cast<size_t>(4 * k - 4 + c)]->nall !=
                fresh->columnlist[static_cast<size_t>(4 * k - 4)]->nall) {
                showerror(QStringLiteral("Unequal number of points in x/y/xerr/yerr columns"));
                return;
            }
    // columns and N2 change together, because columnsplot reads four columns for each of the N2
    // series without checking again.
    columns = std::move(fresh);
    N2 = fours;
    replacegraph();
    columnsplot();
    show();
}

void TgraphXYerrorForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    // Several series have different column names, so the axes are named after the columns for a
    // single one.
    if (N2 == 1) {
        g->xlabeltext = QString::fromStdString(columns->columnlist[0]->name);
        g->ylabeltext = QString::fromStdString(columns->columnlist[1]->name);
    }
    const QStringList rowsymbols = qlist(columns->rowsymbols);
    constexpr TAlphaColor black = 0xFF000000;
    for (int k = 1; k <= N2; ++k) {
        const TAlphaColor colour = seriescolor(k);
        const auto column = [&](int c) {
            // Series k takes entries 4k - 4 to 4k - 1 of the list: for k = 2 these are 4, 5, 6 and
            // 7.
            return columnvalues(*columns->columnlist[static_cast<size_t>(4 * k - 4 + c)]);
        };
        const TarrayD x = column(0), y = column(1), ex = column(2), ey = column(3);
        if (lineRadioButton->isChecked())
            addpolyline(g, x, y, 1, colour, TStrokeDash::Solid, flip);
        else if (pointsRadioButton->isChecked())
            addsymbolpoints(g, x, y, 1, rowsymbols, columns->rowcolors, flip);
        // The false stands for grouped: hulls and ellipses follow the first group column and the
        // rows' colours, not the series.
        addxyoverlays(g, *columns, x, y, colour,
                      Txyoverlays{labelsCheck->isChecked(), convexCheck->isChecked(), ellipseCheck->isChecked(),
                                  mstCheck->isChecked(), grouplabelsCheck->isChecked(), false, flip});
        // One index serves the four vectors because execute refused columns of unequal length.
        for (size_t i = 1; i < x.size(); ++i) {
            if (!ispresent(x[i]) || !ispresent(y[i]))
                continue;
            // The bar reaches one error to each side: x = 5 with error 2 runs from 3 to 7. A
            // missing, zero or negative error gives no bar, and a row without x or y gets neither
            // bar.
            if (ispresent(ex[i]) && ex[i] > 0) {
                // With flipped axes x runs upwards, so its error needs a vertical bar placed at y;
                // the y error below changes over in the same way.
                if (flip)
                    addvertbarline(g, 1, black, TStrokeDash::Solid, x[i] - ex[i], x[i] + ex[i], y[i]);
                else
                    addhorizbarline(g, 1, black, TStrokeDash::Solid, x[i] - ex[i], x[i] + ex[i], y[i]);
            }
            if (ispresent(ey[i]) && ey[i] > 0) {
                if (flip)
                    addhorizbarline(g, 1, black, TStrokeDash::Solid, y[i] - ey[i], y[i] + ey[i], x[i]);
                else
                    addvertbarline(g, 1, black, TStrokeDash::Solid, y[i] - ey[i], y[i] + ey[i], x[i]);
            }
        }
    }
    autoscale(g, flip, !flip);
    PaintBox1->showplot();
}
