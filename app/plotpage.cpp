/*
 * Adds a tab whose graph column takes the spare width beside a panel column, and returns both
 * empty layouts for filling.
 */
#include "app/plotpage.h"

#include <QHBoxLayout>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

Tplotpage addplotpage(QTabWidget* tabs) {
    auto* page = new QWidget(tabs);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    Tplotpage p{new QVBoxLayout, new QVBoxLayout};
    row->addLayout(p.graph, 1);
    row->addLayout(p.panel);
    tabs->addTab(page, QStringLiteral("Plot"));
    return p;
}
