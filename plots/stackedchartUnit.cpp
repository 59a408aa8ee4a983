/*
 * Turns the selected block into one stack per row, with one coloured part per column. The stored
 * array arr links the two steps: execute fills it and calls columnsplot, which builds the drawing
 * from arr and the current state of the controls. The heights come from stackheights, which is
 * told whether percentages are wanted, so the bar and area branches only place shapes. Heights are
 * indexed from 1, row and column names from 0.
 */
#include "plots/stackedchartUnit.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "plots/piechartUnit.h"
#include "plots/plotcalc.h"

TstackedchartForm::TstackedchartForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Stacked chart")) {
    buildgraph(392, 360);
    typeComboBox =
        addcombo(QStringLiteral("Graph style"), {QStringLiteral("Stacked bar"), QStringLiteral("Stacked area")});
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    percCheck = addcheck(QStringLiteral("Percentages"), false);
    resize(566, 445);
}

// The block is read into a local first, so a refused selection leaves arr and the drawing as they
// were.
void TstackedchartForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    arr = std::move(fresh);
    columnsplot();
    show();
}

void TstackedchartForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const bool flip = flipCheck->isChecked(), percentages = percCheck->isChecked();
    g->flipaxes = flip;
    const int R = arr->numrows, C = arr->numcolumns;
    g->xlabels = true;
    g->M = R;
    g->xlabelstringlist = std::make_unique<QStringList>(qlist(arr->rownames));
    g->legend = C != 1;
    g->legendstringlist = std::make_unique<QStringList>(qlist(arr->colnames));
    // One entry more than there are columns, because the colours are filled in from index 1; entry
    // 0 is a filler.
    g->legendcolors.assign(static_cast<size_t>(C) + 1, 0);
    for (int k = 1; k <= C; ++k)
        g->legendcolors[static_cast<size_t>(k)] = partcolor(k);
    if (C == 1)
        g->title = QString::fromStdString(arr->colnames[0]);
    const TarrayDD h = stackheights(arr->arr, R, C, percentages);
    if (typeComboBox->currentIndex() == 0) {
        for (int s = 1; s <= R; ++s) {
            // base is the top of the stack so far: heights 2, 3 and 5 give parts from 0 to 2, 2 to
            // 5 and 5 to 10. A missing height leaves it unchanged.
            double base = 0;
            for (int k = 1; k <= C; ++k) {
                const double v = h[static_cast<size_t>(s)][static_cast<size_t>(k)];
                if (v == MISSING)
                    continue;
                if (flip)
                    addrect(g, 1, partcolor(k), false, base, s - 0.3, base + v, s + 0.3);
                else
                    addrect(g, 1, partcolor(k), false, s - 0.3, base, s + 0.3, base + v);
                base += v;
            }
        }
    } else {
        const TarrayDD c = stacktops(h, R, C);
        for (int k = 1; k <= C; ++k) {
            // Area k runs along its lower edge (c at k - 1) from row 1 to R, back along its upper
            // edge (c at k) and ends at its first point: 2R + 1 points, 7 for three rows.
            auto poly = std::make_unique<grobject>();
            poly->otyp = otype::Polygon;
            poly->tag = 0;
            poly->Color = poly->fillColor = partcolor(k);
            std::vector<double> px, py;
            px.reserve(static_cast<size_t>(2 * R + 1));
            py.reserve(static_cast<size_t>(2 * R + 1));
            const auto point = [&](double s, double v) {
                px.push_back(flip ? v : s);
                py.push_back(flip ? s : v);
            };
            for (int s = 1; s <= R; ++s)
                point(s, c[static_cast<size_t>(s)][static_cast<size_t>(k - 1)]);
            for (int s = R; s >= 1; --s)
                point(s, c[static_cast<size_t>(s)][static_cast<size_t>(k)]);
            point(1, c[1][static_cast<size_t>(k - 1)]);
            poly->pointlistx = std::move(px);
            poly->pointlisty = std::move(py);
            addobject(g, std::move(poly));
        }
    }
    autoscale(g, flip, !flip);
    // Comes after autoscale so that this end is the one showplot uses; it lies just above 100,
    // which keeps a full stack inside the scale.
    if (percentages) {
        if (flip)
            g->xscaleend = 100.01;
        else
            g->yscaleend = 100.01;
    }
    PaintBox1->showplot();
}
