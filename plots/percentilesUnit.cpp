/*
 * Draws a line of 100 percentiles for each selected column and lists the same numbers in a grid. A
 * selection passes a size check in execute() before it replaces the stored one and the graph. On
 * each redraw columnsplot() reads the method and the flip setting from the controls and computes
 * the percentiles anew from the stored columns.
 */
#include "plots/percentilesUnit.h"

#include <QCheckBox>
#include <QRadioButton>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "plots/plotcalc.h"

TpercentilesForm::TpercentilesForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Percentile plot")) {
    buildtabs();
    addgraphtab(QStringLiteral("Graph"), 400, 346, true);
    TMSFMXGrid = new TresultGrid(TabControl1);
    TMSFMXGrid->setfixed(0, 0);
    TMSFMXGrid->setrowcount(100);
    addgridtab(QStringLiteral("Numbers"), TMSFMXGrid);
    const auto method =
        addradios(QStringLiteral("Method"), {QStringLiteral("Rounding"), QStringLiteral("Interpolation")}, 0,
                  Tradioredraw::Checked);
    roundingRadio = method[0];
    interpolRadio = method[1];
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    resize(541, 449);
}

void TpercentilesForm::execute() {
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return;
    // The array from presentvalues() has an unused entry 0, so a size of 2 means a single value.
    // The check comes before the move below, so a refused selection leaves the earlier plot in
    // place.
    if (presentvalues(*fresh->columnlist[0]).size() <= 2) {
        showerror(QStringLiteral("More than one value must be given"));
        return;
    }
    columns = std::move(fresh);
    replacegraph();
    columnsplot();
    show();
}

void TpercentilesForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->legend = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Percentile");
        PaintBox1->grc->ylabeltext = QStringLiteral("Value");
    }
    grcontext* g = PaintBox1->grc;
    const int m = columns->numcolumns;
    setlegend(g, m);
    updatescale(g);
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    TMSFMXGrid->setcolcount(2 * m);
    TMSFMXGrid->beginupdate();
    const bool interpolate = interpolRadio->isChecked();
    // The percentile numbers 1 to 100 serve as the other coordinate of each line; entry 0 is only
    // there because arrays are used from index 1.
    TarrayD f(101, 0.0);
    for (int i = 1; i <= 100; ++i)
        f[static_cast<size_t>(i)] = i;
    for (int k = 1; k <= m; ++k) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(k - 1)];
        TarrayD v = presentvalues(col);
        const int n = static_cast<int>(v.size()) - 1;
        // The values are sorted before percentiles() gets them. The array is local, so the stored
        // column keeps its row order.
        heapsort(n, v);
        if (m > 1) {
            g->legendstringlist->append(QString::fromStdString(col.name));
            g->legendcolors[static_cast<size_t>(k)] = seriescolor(k);
        }
        const TarrayD P = percentiles(v, n, interpolate);
        for (int i = 1; i <= 100; ++i) {
            // The grid has no heading row, so percentile i stands in row i - 1, the 100th in row
            // 99.
            TMSFMXGrid->setcell(2 * k - 2, i - 1, QString::number(i));
            TMSFMXGrid->setcell(2 * k - 1, i - 1, formatg(P[static_cast<size_t>(i)], 6));
        }
        addpolyline(g, f, P, 1, seriescolor(k), TStrokeDash::Solid, flip);
    }
    TMSFMXGrid->endupdate();
    autoscale(g, true, true);
    // The percentile axis runs from 0 to 100 whatever the data, and it is the y axis when flipped.
    // This must follow autoscale(), which would otherwise set the range again.
    if (flip) {
        g->yscalestart = 0;
        g->yscaleend = 100;
    } else {
        g->xscalestart = 0;
        g->xscaleend = 100;
    }
    PaintBox1->showplot();
}
