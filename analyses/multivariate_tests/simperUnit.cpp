/*
 * Shows which columns contribute most to the dissimilarity between two chosen groups, or between
 * all groups pooled. execute() stores a checked selection, counts the rows of each group and
 * refills the group combos before the first compute(). compute() reads the current choices, gets
 * the ranked shares from simper::simper() and writes one grid row for each column, with shares,
 * running total and group means. It can be repeated on the same selection with the button.
 */
#include "analyses/multivariate_tests/simperUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/sidepanel.h"
#include "analyses/multivariate_tests/simper.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TsimperForm::TsimperForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("SIMPER"), QStringLiteral("simper.htm")) {
    simperGrid = new TresultGrid(this);
    simperGrid->setfixed(0, 1);
    simperGrid->setcolcount(6);
    simperGrid->setrowcount(2);
    for (int c = 0; c < 6; ++c)
        simperGrid->setcolwidth(c, 90);
    const Tsidepanel side = sidepanel(this, simperGrid);
    QWidget* body = side.body;
    QVBoxLayout* panel = side.panel;
    groupCombo1 = addcombo(side, QStringLiteral("Group 1"), {});
    groupCombo2 = addcombo(side, QStringLiteral("Group 2"), {});
    poolCheck = new QCheckBox(QStringLiteral("Or pool all groups"), body);
    panel->addWidget(poolCheck);
    distCombo =
        addcombo(side, QStringLiteral("Distance/similarity measure"), {"Bray-Curtis", "Euclidean", "Cosine", "Chord"});
    recomputeButton = new QPushButton(QStringLiteral("Recompute"), body);
    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    panel->addWidget(recomputeButton);
    auto* deltarow = new QHBoxLayout;
    deltarow->addWidget(new QLabel(QStringLiteral("Overall average dissimilarity:"), body));
    deltaLabel = new QLabel(body);
    deltarow->addWidget(deltaLabel);
    panel->addLayout(deltarow);
    panel->addStretch(1);
    setpane(body);
    resize(820, 420);
}

void TsimperForm::execute() {
    TmyarrayP selected;
    if (!readselection(selected, simper::simpercheck))
        return;
    arr = std::move(selected);
    m = arr->numrows;
    n = arr->numcolumns;
    ngroup = arr->numgroups1;
    // Group numbers start at 1, so element 0 stays unused. The check has already refused missing
    // group numbers, which would index outside this array.
    groupns.assign(static_cast<size_t>(ngroup + 1), 0);
    for (int k = 1; k <= m; ++k)
        ++groupns[static_cast<size_t>(arr->group1nums[static_cast<size_t>(k)])];
    // Emptied first, because the window may be used again and the names of the previous selection
    // would otherwise stay in the lists.
    groupCombo1->clear();
    groupCombo2->clear();
    for (int g = 0; g < ngroup; ++g) {
        groupCombo1->addItem(QString::fromStdString(arr->group1names[static_cast<size_t>(g)]));
        groupCombo2->addItem(QString::fromStdString(arr->group1names[static_cast<size_t>(g)]));
    }
    groupCombo1->setCurrentIndex(0);
    // The check demands at least two groups, so a second entry exists and the first run compares
    // two different groups.
    groupCombo2->setCurrentIndex(1);
    compute();
    show();
}

void TsimperForm::compute() {
    // The button works before any selection has been stored, when there is nothing to compute.
    if (!arr)
        return;
    const bool pooled = poolCheck->isChecked();
    // Combo positions count from 0 and group numbers from 1.
    const int g1 = groupCombo1->currentIndex() + 1, g2 = groupCombo2->currentIndex() + 1;
    auto groupname = [this](int g) { return QString::fromStdString(arr->group1names[static_cast<size_t>(g - 1)]); };
    simperGrid->beginupdate();
    // The two combos matter only when groups are not pooled. This early exit must also end the
    // grid update begun above.
    if (!pooled && g1 == g2) {
        showerror(QStringLiteral("Please select two different groups"));
        simperGrid->endupdate();
        return;
    }
    // Four fixed columns are followed by one mean for each group shown: three pooled groups need 7
    // columns, a pair needs 6.
    simperGrid->setcolcount(pooled ? ngroup + 4 : 6);
    simperGrid->setcell(0, 0, QStringLiteral("Taxon"));
    simperGrid->setcell(1, 0, QStringLiteral("Av. dissim"));
    simperGrid->setcell(2, 0, QStringLiteral("Contrib. %"));
    simperGrid->setcell(3, 0, QStringLiteral("Cumulative %"));
    std::vector<int> shown; // the groups of the mean columns 4, 5, …
    if (pooled)
        for (int g = 1; g <= ngroup; ++g)
            shown.push_back(g);
    else
        shown = {g1, g2};
    for (size_t k = 0; k < shown.size(); ++k)
        simperGrid->setcell(static_cast<int>(4 + k), 0, QStringLiteral("Mean ") + groupname(shown[k]));
    const simper::Tresult r =
        simper::simper(arr->arr, m, n, arr->group1nums, ngroup, distCombo->currentIndex(), pooled, g1, g2);
    deltaLabel->setText(f4(r.delta));
    // Row 0 holds the headings, so n taxa need n + 1 rows.
    simperGrid->setrowcount(n + 1);
    double cumulative = 0;
    for (int k = 1; k <= n; ++k) {
        // k is the rank and t the column it refers to; names, shares and means must all be looked
        // up by t.
        const int t = r.order[static_cast<size_t>(k)];
        const double c = r.C[static_cast<size_t>(t)];
        // Runs in rank order. Shares 20, 10 and 5 with a total of 35 give about 57.1, 85.7 and 100
        // percent.
        cumulative += c;
        simperGrid->setcell(0, k, QString::fromStdString(arr->colnames[static_cast<size_t>(t - 1)]));
        simperGrid->setcell(1, k, f4(c));
        // With no dissimilarity at all the percentages are undefined and stay empty.
        simperGrid->setcell(2, k, r.delta != 0 ? f4(c * 100 / r.delta) : QString());
        simperGrid->setcell(3, k, r.delta != 0 ? f4(cumulative * 100 / r.delta) : QString());
        for (size_t j = 0; j < shown.size(); ++j) {
            const int g = shown[j];
            const double mean = simper::meanabund(arr->arr, m, arr->group1nums, t, g, groupns[static_cast<size_t>(g)]);
            simperGrid->setcell(static_cast<int>(4 + j), k, formatg(mean, 3, 2));
        }
    }
    simperGrid->endupdate();
}
