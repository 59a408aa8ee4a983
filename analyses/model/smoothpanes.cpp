#include "analyses/model/smoothpanes.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QProgressBar>

QProgressBar* addpercentbar(QWidget* owner, QHBoxLayout* panel, QWidget* before) {
    auto* bar = new QProgressBar(owner);
    bar->setRange(0, 100);
    bar->setFixedWidth(120);
    bar->hide();
    panel->insertWidget(std::max(0, panel->indexOf(before)), bar);
    return bar;
}

void showpercent(QProgressBar* bar, int percent) {
    bar->setValue(std::clamp(percent, 0, 100));
    QCoreApplication::processEvents();
}

Trowattributes columnrowattributes(const Tcolumns& columns, const Tcolumn& column, const std::vector<int>& rows) {
    Trowattributes a;
    a.colours.assign(1, 0);
    for (int i : rows) {
        // The row's attributes; the column may begin below the selection's first row.
        const int row = column.firstrow - columns.firstrow + i;
        const auto attr = [&](const TStringList& list) {
            return row >= 1 && row <= static_cast<int>(list.size())
                       ? QString::fromStdString(list[static_cast<size_t>(row - 1)])
                       : QString();
        };
        a.names << attr(columns.rownames);
        a.symbols << attr(columns.rowsymbols);
        a.colours.push_back(row >= 1 && row < static_cast<int>(columns.rowcolors.size())
                                ? columns.rowcolors[static_cast<size_t>(row)]
                                : 0xFF000000u);
    }
    return a;
}
