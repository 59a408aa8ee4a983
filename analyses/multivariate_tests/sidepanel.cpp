#include "analyses/multivariate_tests/sidepanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

Tsidepanel sidepanel(QWidget* window, QWidget* pane) {
    auto* body = new QWidget(window);
    auto* row = new QHBoxLayout(body);
    row->addWidget(pane, 1);
    auto* panel = new QVBoxLayout;
    row->addLayout(panel);
    return {body, panel};
}

QComboBox* addcombo(const Tsidepanel& side, const QString& caption, const QStringList& items, QLabel** label) {
    auto* l = new QLabel(caption, side.body);
    side.panel->addWidget(l);
    if (label)
        *label = l;
    auto* combo = new QComboBox(side.body);
    combo->addItems(items);
    side.panel->addWidget(combo);
    return combo;
}

QStringList indexitems(Tindexlist list) {
    QStringList items;
    for (const std::string& name : indexlistnames(list))
        items << QString::fromStdString(name);
    return items;
}
