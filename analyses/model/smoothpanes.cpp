/*
 * Supplies the option-panel widgets, grid tabs, progress display and point plots that smoothing
 * windows can share. A plot is made in three steps: startxyplot prepares the context and axis
 * titles, addxypoints puts in the data, and showxyplot scales and displays it. The same flip value
 * must be passed to all three, or titles, points and scaling disagree.
 */
#include "analyses/model/smoothpanes.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/resultgrid.h"

// Like the other panel helpers it appends to the layout, so the order of the calls is the order on
// screen.
QCheckBox* addpanelcheck(QWidget* owner, QVBoxLayout* panel, const QString& caption, bool checked) {
    auto* c = new QCheckBox(caption, owner);
    c->setChecked(checked);
    panel->addWidget(c);
    return c;
}

QLineEdit* addpaneledit(QWidget* owner, QVBoxLayout* panel, const QString& caption, const QString& text) {
    panel->addWidget(new QLabel(caption, owner));
    auto* e = new QLineEdit(text, owner);
    panel->addWidget(e);
    return e;
}

QPushButton* addpanelbutton(QWidget* owner, QVBoxLayout* panel, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    panel->addWidget(b);
    return b;
}

TresultGrid* addgridtab(QTabWidget* tabs, const QString& caption, int fixedcols) {
    auto* g = new TresultGrid(tabs);
    g->setfixed(fixedcols, 1);
    tabs->addTab(g, caption);
    return g;
}

// Processing events lets the bar repaint during a long computation, but also lets other handlers
// run, so callers must be ready for re-entry.
void showpercent(QProgressBar* bar, int percent) {
    bar->setValue(std::clamp(percent, 0, 100));
    QCoreApplication::processEvents();
}

Tcolumnrowattributes columnrowattributes(const Tcolumns& columns, const Tcolumn& column, const std::vector<int>& rows) {
    Tcolumnrowattributes a;
    // The colours are 1-based and get a filler at index 0, while names and symbols start at 0.
    a.colours.assign(1, 0);
    for (int i : rows) {
        // The row's attributes; the column may begin below the selection's first row.
        const int row = column.firstrow - columns.firstrow + i;
        // If the column begins at row 5, the selection at row 3 and i is 2, row is 4 and the list
        // entry 3. Rows outside the list give an empty string, so the results stay aligned with
        // rows.
        const auto attr = [&](const TStringList& list) {
            return row >= 1 && row <= static_cast<int>(list.size())
                       ? QString::fromStdString(list[static_cast<size_t>(row - 1)])
                       : QString();
        };
        a.names << attr(columns.rownames);
        a.symbols << attr(columns.rowsymbols);
        // Here row is the index itself, because rowcolors is 1-based, unlike the name and symbol
        // lists. Rows without an entry become opaque black.
        a.colours.push_back(row >= 1 && row < static_cast<int>(columns.rowcolors.size())
                                ? columns.rowcolors[static_cast<size_t>(row)]
                                : 0xFF000000u);
    }
    return a;
}

grcontext* startxyplot(TgraphPane* pane, bool flip, const QString& xname, const QString& yname) {
    if (pane->startplot())
        pane->grc->axes = true;
    grcontext* grc = pane->grc.get();
    grc->xlabeltext = flip ? yname : xname;
    grc->ylabeltext = flip ? xname : yname;
    updatescale(grc);
    return grc;
}

void addxypoints(grcontext* grc, const TarrayD& x, const TarrayD& y, bool points, const QStringList& symbols,
                 const TarrayCol& colours, const QStringList& names, bool labels, bool flip) {
    if (points)
        addsymbolpoints(grc, x, y, 1, symbols, colours, flip);
    // The labels are handed over even when the points are left out; the labels flag goes along
    // with them.
    addlabels(grc, x, y, 0xFF0000FF, names, labels, flip);
}

void showxyplot(TgraphPane* pane, bool flip) {
    // Exactly one of the two scaling flags is set, and flip decides which.
    autoscale(pane->grc.get(), flip, !flip);
    pane->showplot();
}
