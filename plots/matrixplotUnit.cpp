/*
 * Draws a block of numbers as an image on a grid that runs from 0 to the column count across and
 * from minus the row count to 0 in height. execute fetches a block and hands over to columnsplot,
 * which builds the whole picture from arr and the check boxes. Because the block is held,
 * columnsplot can run again without a new fetch.
 */
#include "plots/matrixplotUnit.h"

#include <algorithm>

#include <QCheckBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphcontours.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"

TmatrixplotForm::TmatrixplotForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Matrix plot")) {
    buildgraph();
    interCheck = addcheck(QStringLiteral("Interpolate"), false);
    contoursCheck = addcheck(QStringLiteral("Contours"), false);
    xlabelsCheck = addcheck(QStringLiteral("Column labels"), false);
    ylabelsCheck = addcheck(QStringLiteral("Row labels"), false);
    resize(540, 400);
}

void TmatrixplotForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    arr = std::move(fresh);
    replacegraph();
    columnsplot();
    show();
}

void TmatrixplotForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        // Column j covers j - 1 to j, so its middle is at j - 0.5: column 3 has its middle at 2.5.
        PaintBox1->grc->xlabeloffset = -0.5;
    }
    grcontext* g = PaintBox1->grc;
    const int R = arr->numrows, C = arr->numcolumns;
    g->xlabels = xlabelsCheck->isChecked();
    if (g->xlabels) {
        g->M = C;
        g->xlabelstringlist = std::make_unique<QStringList>(qlist(arr->colnames));
    }
    g->ylabels = ylabelsCheck->isChecked();
    if (g->ylabels) {
        g->N = R;
        g->ylabelstringlist = std::make_unique<QStringList>(qlist(arr->rownames));
    }
    updatescale(g);
    bool any = false;
    // Missing cells stay out of the range, as the marker would otherwise stretch the colour scale;
    // with no value at all, lo and hi both stay 0.
    double lo = 0, hi = 0;
    for (int i = 1; i <= R; ++i)
        for (int j = 1; j <= C; ++j) {
            const double v = arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (v == MISSING)
                continue;
            lo = any ? std::min(lo, v) : v;
            hi = any ? std::max(hi, v) : v;
            any = true;
        }
    addmatrix(g, arr->arr, 0, 0, interCheck->isChecked(), 0, -R, C, 0);
    if (contoursCheck->isChecked())
        addcontours(g, arr->arr, false, TarrayD(), TarrayD(), 10, 0, -R, C, 0, MISSING, MISSING,
                    g->colorscheme != 0 ? 0xFF0000FF : 0xFF000000);
    g->colorscale = true;
    g->colorscalemin = lo;
    g->colorscalemax = hi;
    g->xscalestart = 0;
    g->xscaleend = C;
    g->yscalestart = -R;
    g->yscaleend = 0;
    g->negativey = true;
    PaintBox1->showplot();
}
