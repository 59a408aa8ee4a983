/*
 * Plots columns, or rows in the "Plot rows" mode, against their position 1, 2, 3 and so on in one
 * of six styles. execute fetches the data in two forms, columns for the one mode and arr for the
 * other, and replaces both members after both fetches succeed, so changing the mode needs no new
 * fetch. columnsplot takes one series at a time: it copies the values, passes them through
 * prepareseries for the log and average options, and adds the shapes of the chosen style.
 */
#include "plots/graphformUnit.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "plots/plotcalc.h"

namespace {
// The values are compared with the index of typeComboBox, so they must keep the order of its
// entries. The order also matters in itself: style <= gsBars decides where a silhouette is
// possible.
enum Tgraphstyle { gsLine, gsPoints, gsLinepoints, gsBars, gsSteps, gsStems };
}

TgraphForm::TgraphForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Graph")) {
    buildgraph();
    typeComboBox = addcombo(QStringLiteral("Plot style"),
                            {QStringLiteral("Line"), QStringLiteral("Points"), QStringLiteral("Line+points"),
                             QStringLiteral("Barchart"), QStringLiteral("Steps"), QStringLiteral("Stems")});
    silhouetteCheck = addcheck(QStringLiteral("Silhouette"), false);
    logCheck = addcheck(QStringLiteral("Log Y"), false);
    avgCheck = addcheck(QStringLiteral("3-point average"), false);
    xlabelsCheck = addcheck(QStringLiteral("Row labels"), false);
    flipCheck = addcheck(QStringLiteral("Flip axes"), false);
    rowsCheck = addcheck(QStringLiteral("Plot rows"), false);
    resize(540, 400);
}

void TgraphForm::execute() {
    TcolumnsP freshcolumns;
    if (!mainForm->getcolumns(freshcolumns))
        return;
    TmyarrayP fresharr;
    if (!mainForm->getarray(fresharr, true))
        return;
    columns = std::move(freshcolumns);
    arr = std::move(fresharr);
    replacegraph();
    columnsplot();
    show();
}

void TgraphForm::columnsplot() {
    if (!columns || !arr)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* g = PaintBox1->grc;
    const bool flip = flipCheck->isChecked();
    g->flipaxes = flip;
    updatescale(g);
    const int style = typeComboBox->currentIndex();
    const bool logy = logCheck->isChecked(), average = avgCheck->isChecked();
    int categories = 0;
    if (!rowsCheck->isChecked()) {
        const int m = columns->numcolumns;
        // The number of positions along the index axis: rows here, columns in the other mode. The
        // bar chart's axis range at the end depends on it.
        categories = columns->numrows;
        g->xlabels = xlabelsCheck->isChecked();
        if (g->xlabels) {
            g->M = columns->numrows;
            g->xlabelstringlist = std::make_unique<QStringList>(qlist(columns->rownames));
        }
        // A single series needs no legend; its name becomes the title instead.
        g->legend = m != 1;
        g->legendstringlist = std::make_unique<QStringList>();
        // Colours are stored from slot 1, while the names are appended from 0, so the series k has
        // colour k and name k - 1.
        g->legendcolors.assign(static_cast<size_t>(m) + 1, 0);
        // The rows' symbol names, only where points are drawn.
        const QStringList symbols =
            style == gsPoints || style == gsLinepoints ? qlist(columns->rowsymbols) : QStringList();
        for (int k = 1; k <= m; ++k) {
            const Tcolumn& col = *columns->columnlist[static_cast<size_t>(k - 1)];
            const TAlphaColor colour = seriescolor(k);
            if (m == 1)
                g->title = QString::fromStdString(col.name);
            g->legendstringlist->append(QString::fromStdString(col.name));
            g->legendcolors[static_cast<size_t>(k)] = colour;
            // y is a copy, so the log and average steps leave the stored column untouched for the
            // next drawing.
            TarrayD y = columnvalues(col);
            prepareseries(y, logy, average);
            if (silhouetteCheck->isChecked() && style <= gsBars)
                addindexsilhouette(g, y, 0, colour, flip);
            if (style == gsLine || style == gsLinepoints)
                addindexline(g, y, 1, colour, TStrokeDash::Solid, flip);
            if (style == gsPoints || style == gsLinepoints)
                addindexsymbols(g, y, symbols, 1, colour, flip);
            if (style == gsBars) {
                // Bars of several columns keep one colour per series so that they can be told
                // apart. A lone column takes the colours of its rows instead, and positions beyond
                // the end of rowcolors keep the series colour.
                TarrayCol colours(y.size(), colour);
                if (m == 1)
                    for (size_t i = 1; i < colours.size() && i < columns->rowcolors.size(); ++i)
                        colours[i] = columns->rowcolors[i];
                addbars(g, y, k, m, colours, flip, 1);
            } else if (style == gsSteps)
                addsteps(g, y, colour, flip, 1);
            else if (style == gsStems)
                addstems(g, y, colour, flip, 1);
        }
    } else {
        // In this mode each row of arr is a series over the columns, with the row's own colour and
        // symbol; no silhouette is added.
        const int rows = arr->numrows, cols = arr->numcolumns;
        categories = cols;
        g->xlabels = xlabelsCheck->isChecked();
        if (g->xlabels) {
            g->M = cols;
            g->xlabelstringlist = std::make_unique<QStringList>(qlist(arr->colnames));
        }
        for (int r = 1; r <= rows; ++r) {
            if (rows == 1)
                g->title = QString::fromStdString(arr->rownames[0]);
            TarrayD y(arr->arr[static_cast<size_t>(r)].begin(), arr->arr[static_cast<size_t>(r)].end());
            // Brings the copy to cols + 1 slots, filled up with MISSING, so that positions 1 to
            // cols can be read whatever the length of the stored row.
            y.resize(static_cast<size_t>(cols) + 1, MISSING);
            prepareseries(y, logy, average);
            const TAlphaColor colour = arr->rowcolors[static_cast<size_t>(r)];
            // Symbols count from 0 but colours from 1, hence r - 1 here and r above.
            const QString symbol = QString::fromStdString(arr->rowsymbols[static_cast<size_t>(r - 1)]);
            if (style == gsLine || style == gsLinepoints)
                addindexline(g, y, 1, colour, TStrokeDash::Solid, flip);
            // All points of a row share one symbol, so they are added singly instead of through
            // addindexsymbols. Gaps must be skipped here, and the flip is done by swapping the
            // coordinates.
            if (style == gsPoints || style == gsLinepoints)
                for (int j = 1; j <= cols; ++j)
                    if (ispresent(y[static_cast<size_t>(j)]))
                        flip ? addsymbol(g, 2, symbol, colour, y[static_cast<size_t>(j)], j)
                             : addsymbol(g, 2, symbol, colour, j, y[static_cast<size_t>(j)]);
            if (style == gsBars)
                addbars(g, y, r, rows, TarrayCol(y.size(), colour), flip, 1);
            else if (style == gsSteps)
                addsteps(g, y, colour, flip, 1);
            else if (style == gsStems)
                addstems(g, y, colour, flip, 1);
        }
    }
    autoscale(g, flip, !flip);
    // Set after autoscale so that this range is the one that stands. Bars are centred on whole
    // positions and need room at both ends: 5 categories give an axis from 0 to 6. With flipped
    // axes the positions lie along y.
    if (style == gsBars) {
        if (flip) {
            g->yscalestart = 0;
            g->yscaleend = categories + 1;
        } else {
            g->xscalestart = 0;
            g->xscaleend = categories + 1;
        }
    }
    PaintBox1->showplot();
    silhouetteCheck->setEnabled(style <= gsBars);
}
