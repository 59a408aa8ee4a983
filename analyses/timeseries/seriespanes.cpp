#include "analyses/timeseries/seriespanes.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/dialogs.h"

Tseriesplotpage addseriesplotpage(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    Tseriesplotpage p{new QVBoxLayout, new QVBoxLayout};
    row->addLayout(p.graph, 1);
    row->addLayout(p.panel);
    tabs->addTab(page, QStringLiteral("Plot"));
    return p;
}

Tcolumn* readseriescolumn(TcolumnsP& columns, int minimum) {
    if (columns->numcolumns != 1 || columns->columnlist.size() != 1) {
        showerror(QStringLiteral("One column must be selected"));
        freecolumns(columns);
        return nullptr;
    }
    Tcolumn* col = columns->columnlist[0].get();
    if (minimum > 0 && col->nall < minimum) {
        showerror(QStringLiteral("At least 3 values must be given"));
        freecolumns(columns);
        return nullptr;
    }
    return col;
}
