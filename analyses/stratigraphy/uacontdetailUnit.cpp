/*
 * Shows one contradiction between two cliques as a graph and as a table on two tabs. The
 * constructor only builds the empty pages; data arrives through the execute overload with
 * arguments, which stores it in the members and then draws the graph and fills the table from
 * them. Later toggles of the check boxes redraw the graph alone from those same members, without
 * going back to the caller.
 */
#include "analyses/stratigraphy/uacontdetailUnit.h"

#include <cstdlib>

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/stratigraphy/uagraphs.h"
#include "app/graphpane.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"

namespace {

// "number: label" of a clique.
QString uacliquecaption(int number, const std::string& label) {
    return QString::number(number) + QStringLiteral(": ") + QString::fromStdString(label);
}

} // namespace

TuacontdetailForm::TuacontdetailForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Contradiction details"), QString()) {
    // Close and Copy only.
    printButton->hide();

    tabs = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    // addgraphpage sets side to the layout of the page's side panel, so this call must come before
    // the controls that take side->parentWidget() as parent.
    pane = addgraphpage(tabs, QStringLiteral("Graph"), side);
    codeCheck = new QCheckBox(QStringLiteral("Use taxon labels"), side->parentWidget());
    reproCheck = new QCheckBox(QStringLiteral("Reproducibilities"), side->parentWidget());
    overclique = new QLabel(side->parentWidget());
    underclique = new QLabel(side->parentWidget());
    side->addWidget(codeCheck);
    side->addWidget(reproCheck);
    // The second clique's caption sits above the first's, matching the graph, where its taxa run
    // along the top.
    side->addWidget(overclique);
    side->addWidget(underclique);
    // The button leaves the panel's layout first, then moves with its new parent to stand below
    // the captions.
    buttonpanel->removeWidget(graphsetButton);
    graphsetButton->setParent(side->parentWidget());
    side->addWidget(graphsetButton);
    // Neither box affects the table, which shows names and reproducibilities whatever their state,
    // so fillgrid is not called.
    connect(codeCheck, &QCheckBox::toggled, this, [this] { graphplot(); });
    connect(reproCheck, &QCheckBox::toggled, this, [this] { graphplot(); });

    contGrid = new TresultGrid(tabs);
    contGrid->setfixed(0, 1);
    contGrid->setcolcount(4);
    contGrid->setrowcount(1);
    contGrid->setSelectionMode(QAbstractItemView::NoSelection);
    for (int c = 0; c < 4; ++c)
        contGrid->setcolwidth(c, 120);
    tabs->addTab(contGrid, QStringLiteral("Table"));
    settabs(tabs);
    resize(541, 409);
}

TuacontdetailForm* TuacontdetailForm::open(QWidget* owner, const contraT& contradiction, const std::vector<arcT>& arcs,
                                           const std::vector<std::string>& names) {
    auto* form = static_cast<TuacontdetailForm*>(showform(formclassof<TuacontdetailForm>(), owner));
    form->execute(contradiction, arcs, names);
    return form;
}

void TuacontdetailForm::execute(const contraT& contradiction, const std::vector<arcT>& pairs,
                                const std::vector<std::string>& names) {
    contra = contradiction;
    arcs = pairs;
    colnames = names;
    underclique->setText(uacliquecaption(contra.cliq1, contra.levelabel1));
    overclique->setText(uacliquecaption(contra.cliq2, contra.levelabel2));
    graphplot();
    fillgrid();
    show();
}

void TuacontdetailForm::execute() { show(); }

void TuacontdetailForm::graphplot() {
    const bool created = pane->startplot();
    uagraphcontradiction(pane->grc, created, arcs, colnames, codeCheck->isChecked(), reproCheck->isChecked());
    pane->showplot();
}

void TuacontdetailForm::fillgrid() {
    // Taxon numbers count from 1 and colnames from 0: taxon 1 reads colnames[0]. A number outside
    // the list is shown as digits, so with 5 names taxon 6 appears as "6".
    const auto name = [this](int t) {
        return t >= 1 && t <= static_cast<int>(colnames.size())
                   ? QString::fromStdString(colnames[static_cast<size_t>(t - 1)])
                   : QString::number(t);
    };
    contGrid->beginupdate();
    contGrid->clear();
    // Row 0 holds the headings, so arc k goes to row k + 1 and an empty arc list leaves the
    // headings alone.
    contGrid->setrowcount(static_cast<int>(arcs.size()) + 1);
    contGrid->setcell(0, 0, uacliquecaption(contra.cliq1, contra.levelabel1));
    contGrid->setcell(1, 0, uacliquecaption(contra.cliq2, contra.levelabel2));
    contGrid->setcell(2, 0, QStringLiteral("Over/under"));
    contGrid->setcell(3, 0, QStringLiteral("Reproducibility"));
    for (size_t k = 0; k < arcs.size(); ++k) {
        const arcT& a = arcs[k];
        const int row = static_cast<int>(k) + 1;
        contGrid->setcell(0, row, name(a.taxinc1));
        contGrid->setcell(1, row, name(a.taxinc2));
        // The sign of reprod gives the direction, seen from the first clique's taxon, and its
        // magnitude the count: -3 becomes "over" and 3 in the next column.
        contGrid->setcell(2, row, a.reprod < 0 ? QStringLiteral("over") : QStringLiteral("under"));
        contGrid->setcell(3, row, QString::number(std::abs(a.reprod)));
    }
    contGrid->endupdate();
}
