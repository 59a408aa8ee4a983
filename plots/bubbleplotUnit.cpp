/*
 * Draws one bubble per complete row of a three-column selection: columns 1 and 2 give the
 * position, column 3 the size or the colour. execute fetches and checks the selection, stores it
 * in arr and calls columnsplot, which builds the plot from arr and the present state of the
 * controls. There the third column is first turned into non-negative values in z, and the bubbles
 * are then added in falling order of z. The spanning tree and the ellipses come last and work on
 * packed copies of the complete rows.
 */
#include "plots/bubbleplotUnit.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <QCheckBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/colormap.h"
#include "graphics/graphgroups.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "plots/combotrackbar.h"

TbubbleplotForm::TbubbleplotForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Bubble plot")) {
    buildgraph();
    labelsCheck = addcheck(QStringLiteral("Row labels"), false);
    ellipseCheck = addcheck(QStringLiteral("95% ellipses"), false);
    mstCheck = addcheck(QStringLiteral("Min. span tree"), false);
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    colorCheck = addcheck(QStringLiteral("Color map"), false);
    addlabel(QStringLiteral("Bubble size"));
    bubbleComboTrackBar = new TcomboTrackBar(Panel2);
    addoption(bubbleComboTrackBar);
    connect(bubbleComboTrackBar, &TcomboTrackBar::changed, this, [this] { redraw(); });
    subtractCheck = addcheck(QStringLiteral("Subtract minimum"), false);
    resize(540, 400);
}

void TbubbleplotForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    // The check is made on fresh, so a selection of the wrong width leaves the data in arr as it
    // was.
    if (fresh->numcolumns != 3) {
        showerror(QStringLiteral("3 columns required"));
        return;
    }
    arr = std::move(fresh);
    replacegraph();
    columnsplot();
    show();
}

void TbubbleplotForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* g = PaintBox1->grc;
    const bool colourmap = colorCheck->isChecked();
    // Subtracting the minimum affects bubble sizes, not colours. The disabled box can still be
    // checked, so the loop over z tests colourmap as well.
    subtractCheck->setEnabled(!colourmap);
    updatescale(g);
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    g->xlabeltext = QString::fromStdString(arr->colnames[0]);
    g->ylabeltext = QString::fromStdString(arr->colnames[1]);

    const int M = arr->numrows;
    // Rows and columns of arr->arr count from 1 here, while colnames and rownames count from 0;
    // hence rownames[i - 1] further down.
    const auto cell = [&](int i, int j) { return arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)]; };
    bool anyz = false;
    double zmin = 0;
    for (int i = 1; i <= M; ++i)
        if (cell(i, 3) != MISSING) {
            // The first present value seeds the minimum. Starting from the 0 in zmin would give 0
            // for a column of 5 and 8 instead of 5.
            zmin = anyz ? std::min(zmin, cell(i, 3)) : cell(i, 3);
            anyz = true;
        }
    TarrayD z(static_cast<size_t>(M) + 1, MISSING);
    double zmax = 0;
    for (int i = 1; i <= M; ++i) {
        if (cell(i, 3) == MISSING)
            continue;
        double v = cell(i, 3);
        if (subtractCheck->isChecked() && !colourmap)
            v -= zmin;
        // Negative values become 0, as a size cannot be negative. Values 4, 10 and 7 with the
        // minimum subtracted give 0, 6 and 3; a value of -2 without subtraction gives 0. Missing
        // rows keep MISSING in z.
        v = std::max(v, 0.0);
        z[static_cast<size_t>(i)] = v;
        zmax = std::max(zmax, v);
    }
    if (colourmap) {
        g->colorscale = true;
        g->colorscalemin = zmin;
        g->colorscalemax = zmax;
    }
    const double v = bubbleComboTrackBar->value();
    // A logarithmic size factor: 50 on the track bar gives 1, 75 gives 10, 25 gives 0.1 and the
    // starting value 0 gives 0.01. In colour mode f is not used and v itself is passed as the
    // common size.
    const double f = std::pow(10.0, (v - 50) / 25);
    std::vector<int> order(static_cast<size_t>(M));
    std::iota(order.begin(), order.end(), 1);
    // The keys are negated, so large bubbles are added before small ones: z of 2, 9 and 5 in rows
    // 1 to 3 gives the order 2, 3, 1. The sort is stable, so equal values stay in row order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const double ka = z[static_cast<size_t>(a)] == MISSING ? -MISSING : -z[static_cast<size_t>(a)];
        const double kb = z[static_cast<size_t>(b)] == MISSING ? -MISSING : -z[static_cast<size_t>(b)];
        return ka < kb;
    });
    for (int i : order) {
        const double x = cell(i, 1), y = cell(i, 2), zi = z[static_cast<size_t>(i)];
        if (x == MISSING || y == MISSING || zi == MISSING)
            continue;
        // addbubble and addtext get their coordinates already swapped, whereas the overlays below
        // take unswapped ones and the flip flag.
        const double px = flip ? y : x, py = flip ? x : y;
        if (colourmap) {
            const TAlphaColor c = colormap(g, zi);
            addbubble(g, c, c, true, px, py, v, zi);
        } else {
            addbubble(g, arr->rowcolors[static_cast<size_t>(i)], 0, false, px, py, zi * f, 0);
        }
        addtext(g, 2, 0xFF0000FF, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]),
                labelsCheck->isChecked(), px, py);
    }
    // Slot 0 is a filler, since the overlays count points from 1. Rows with a gap are left out of
    // the four lists together, so an index means the same row in each. If row 2 of 3 is
    // incomplete, px holds 0, x1, x3 and the point count is 2.
    TarrayD px{0}, py{0};
    TarrayI groups{0};
    TarrayCol colours{0};
    for (int i = 1; i <= M; ++i)
        if (cell(i, 1) != MISSING && cell(i, 2) != MISSING && cell(i, 3) != MISSING) {
            px.push_back(cell(i, 1));
            py.push_back(cell(i, 2));
            groups.push_back(arr->group1nums[static_cast<size_t>(i)]);
            colours.push_back(arr->rowcolors[static_cast<size_t>(i)]);
        }
    if (mstCheck->isChecked())
        addmst(g, px, py, static_cast<int>(px.size()) - 1, flip);
    if (ellipseCheck->isChecked())
        addgroupellipses(g, px, py, groups, colours, flip);
    autoscale(g, true, true);
    PaintBox1->showplot();
}
