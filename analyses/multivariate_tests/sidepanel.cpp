/*
 * Builds the parts of windows with an option panel: a body with the result pane beside a column,
 * captioned combo boxes in that column, and a tab page for pairwise results. The functions keep no
 * state; they return the widgets they made, which their Qt parents own.
 */
#include "analyses/multivariate_tests/sidepanel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/resultgrid.h"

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
    // Written only when the caller passed a pointer, so null means that the label is not needed.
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

Tpairtab addpairtab(QTabWidget* tabs, const QString& statname) {
    auto* page = new QWidget(tabs);
    auto* column = new QVBoxLayout(page);
    auto* combo = new QComboBox(page);
    // The position is the display mode: 0 to 2 are the p-value views and 3 is the statistic.
    combo->addItems({QStringLiteral("p-values, uncorrected significance"),
                     QStringLiteral("p-values, sequential Bonferroni significance"),
                     QStringLiteral("Bonferroni-corrected p values"), statname});
    column->addWidget(combo, 0, Qt::AlignLeft);
    auto* grid = new TresultGrid(page);
    column->addWidget(grid, 1);
    tabs->addTab(page, QStringLiteral("Pairwise"));
    return {page, combo, grid};
}
