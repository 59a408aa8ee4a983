/*
 * Supplies the parts that regression windows share: reading an x,y pair from the selection,
 * formatting numbers, and filling coefficient and residual grids and plots. Reading checks the
 * selection, drops incomplete rows and collects values and row attributes under one common index.
 * The plot is made in two halves: the first adds points and labels, the caller adds its curve, and
 * the second scales and shows the result. Values and colours start at index 1, while names and
 * symbols are lists from 0.
 */
#include "analyses/model/regressionpanes.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

QString regnumber(double v, int digits) {
    // Covers infinities as well as NaN, so undefined statistics appear as NA.
    if (!std::isfinite(v))
        return QStringLiteral("NA");
    return formatg(v, digits);
}

void fillcoefficients(TresultGrid* grid, int firstrow, int firstcol, const std::vector<Tcoeffrow>& rows) {
    // Row 0 of the table is unused, so the constant at index 1 lands on firstrow. An empty table
    // writes nothing.
    for (size_t k = 1; k < rows.size(); ++k) {
        const Tcoeffrow& r = rows[k];
        const int row = firstrow + static_cast<int>(k) - 1;
        grid->setcell(firstcol, row, regnumber(r.coeff, 5));
        grid->setcell(firstcol + 1, row, regnumber(r.se, 5));
        grid->setcell(firstcol + 2, row, regnumber(r.t, 5));
        grid->setcell(firstcol + 3, row, regnumber(r.p, 5));
        // The constant's cell is left blank instead of showing NA for its undefined r2.
        grid->setcell(firstcol + 4, row, k == 1 ? QString() : regnumber(r.r2, 5));
    }
}

void addplotchecks(const Tplotpage& page, QWidget* owner, QCheckBox*& labels, QCheckBox*& flip,
                   const std::function<void()>& redraw) {
    labels = new QCheckBox(QStringLiteral("Labels"), owner);
    flip = new QCheckBox(QStringLiteral("Flip axes"), owner);
    page.panel->addWidget(labels);
    page.panel->addWidget(flip);
    page.panel->addStretch(1);
    // Connected after both references are assigned, because the redraw may read either box. With
    // the owner as context, the connections end when it is destroyed.
    QObject::connect(labels, &QCheckBox::toggled, owner, redraw);
    QObject::connect(flip, &QCheckBox::toggled, owner, redraw);
}

bool readxypairs(const Tcolumns& columns, Txypairs& pairs, int minpairs) {
    if (columns.numcolumns != 2) {
        showerror(QStringLiteral("Two columns not selected"));
        return false;
    }
    const Tcolumn& cx = *columns.columnlist[0];
    const Tcolumn& cy = *columns.columnlist[1];
    if (cx.nall != cy.nall) {
        showerror(QStringLiteral("Column counts must be equal"));
        return false;
    }
    // Collected in a local record, so a failed check leaves the caller's pairs untouched.
    Txypairs p;
    p.xname = QString::fromStdString(cx.name);
    p.yname = QString::fromStdString(cy.name);
    // A placeholder at index 0 makes the first complete pair number 1.
    p.x.assign(1, 0.0);
    p.y.assign(1, 0.0);
    p.colours.assign(1, 0);
    for (int i = 1; i <= cx.nall; ++i) {
        const double xi = cx.vec[static_cast<size_t>(i)], yi = cy.vec[static_cast<size_t>(i)];
        // A row missing either value is dropped from both vectors, so later indices count complete
        // pairs, not selection rows.
        if (ismissing(xi) || ismissing(yi))
            continue;
        p.x.push_back(xi);
        p.y.push_back(yi);
        // The row's attributes; the columns may begin below the selection's first row.
        const int row = cx.firstrow - columns.firstrow + i; // 1-based row of the selection
        const auto attr = [&](const TStringList& list) {
            return row >= 1 && row <= static_cast<int>(list.size())
                       ? QString::fromStdString(list[static_cast<size_t>(row - 1)])
                       : QString();
        };
        p.names << attr(columns.rownames);
        p.symbols << attr(columns.rowsymbols);
        // Row colours are indexed from 1, unlike the names and symbols, hence the different upper
        // bound. Rows without an entry get a fixed colour.
        p.colours.push_back(row >= 1 && row < static_cast<int>(columns.rowcolors.size())
                                ? columns.rowcolors[static_cast<size_t>(row)]
                                : 0xFF000000u);
    }
    p.N = static_cast<int>(p.x.size()) - 1;
    if (p.N < minpairs) {
        showerror(QStringLiteral("At least ") + QString::number(minpairs) +
                  QStringLiteral(" value pairs must be given"));
        return false;
    }
    // Without spread in x a slope is undefined, and standardising x would divide by zero.
    if (vecstd(p.x) == 0) {
        showerror(QStringLiteral("All x values are identical"));
        return false;
    }
    // Skips the placeholder, whose 0 would otherwise become the minimum of all-positive data.
    p.minx = *std::min_element(p.x.begin() + 1, p.x.end());
    p.maxx = *std::max_element(p.x.begin() + 1, p.x.end());
    pairs = std::move(p);
    return true;
}

// Fetches the selected columns from the main window and returns false without a message of its own
// if that fails. The caller's pairs are replaced after the checks have passed, so an open window
// can keep its earlier data.
bool readxyselection(Txypairs& pairs, int minpairs) {
    TcolumnsP columns;
    if (!mainForm || !mainForm->getcolumns(columns))
        return false;
    Txypairs p;
    if (!readxypairs(*columns, p, minpairs))
        return false;
    pairs = std::move(p);
    return true;
}

void fillresidualgrid(TresultGrid* grid, const Txypairs& pairs, const QStringList& headings, int xydigits,
                      const std::function<double(double)>& f) {
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(4);
    // One row more than the pairs, for the headings in row 0; pair i is then in row i.
    grid->setrowcount(pairs.N + 1);
    for (int c = 0; c < 4 && c < headings.size(); ++c)
        grid->setcell(c, 0, headings[c]);
    for (int i = 1; i <= pairs.N; ++i) {
        const double x = pairs.x[static_cast<size_t>(i)], y = pairs.y[static_cast<size_t>(i)];
        const double fx = f(x);
        grid->setcell(0, i, formatg(x, xydigits));
        grid->setcell(1, i, formatg(y, xydigits));
        grid->setcell(2, i, formatg(fx, 6));
        // The residual is formed from unrounded values, so it can differ in the last digits from
        // the difference of the displayed cells.
        grid->setcell(3, i, formatg(y - fx, 6));
    }
    grid->endupdate();
}

void startxyplot(TgraphPane* pane, const Txypairs& pairs, bool flip, bool labels) {
    // The axes flag is set just when starting the plot returns true; on other calls it keeps its
    // value.
    if (pane->startplot())
        pane->grc->axes = true;
    grcontext* grc = pane->grc.get();
    // Flipping exchanges the axis titles here, and the same flag goes to the points and labels. A
    // caller must pass it to its curve too, or curve and points would disagree.
    grc->xlabeltext = flip ? pairs.yname : pairs.xname;
    grc->ylabeltext = flip ? pairs.xname : pairs.yname;
    updatescale(grc);
    addsymbolpoints(grc, pairs.x, pairs.y, 1, pairs.symbols, pairs.colours, flip);
    addlabels(grc, pairs.x, pairs.y, 0xFF0000FF, pairs.names, labels, flip);
}

void endxyplot(TgraphPane* pane) {
    // Scaling comes after the caller has added its curve, so that the curve counts towards the
    // range as well as the points; call this last.
    autoscale(pane->grc.get(), true, true);
    pane->showplot();
}
