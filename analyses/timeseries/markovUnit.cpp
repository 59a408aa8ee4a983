/*
 * Shows a Markov chain's observed and expected matrices in one grid, with chi2 and p beside it.
 * execute reads the columns, counts the transitions and writes the state names; compute derives
 * the expected values and labels; fillgrid copies the chosen matrix into the cells. The member
 * columns doubles as the sign that a chain is present, and both control handlers test it first.
 */
#include "analyses/timeseries/markovUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TmarkovForm::TmarkovForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Markov chain"), QStringLiteral("markov.htm")) {
    auto* pane = new QWidget(this);
    auto* row = new QHBoxLayout(pane);
    row->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QVBoxLayout;
    panel->addWidget(new QLabel(QStringLiteral("Matrix"), pane));
    matrixCombo = new QComboBox(pane);
    matrixCombo->addItems({QStringLiteral("Transition frequencies"), QStringLiteral("Transition probabilities"),
                           QStringLiteral("Expected frequencies"), QStringLiteral("Expected probabilities")});
    panel->addWidget(matrixCombo);
    embedCheck = new QCheckBox(QStringLiteral("Embedded (no repeats)"), pane);
    panel->addWidget(embedCheck);
    auto* labels = new QGridLayout;
    labels->addWidget(new QLabel(QStringLiteral("chi2:"), pane), 0, 0);
    chi2Label = new QLabel(pane);
    labels->addWidget(chi2Label, 0, 1);
    labels->addWidget(new QLabel(QStringLiteral("p:"), pane), 1, 0);
    pLabel = new QLabel(pane);
    labels->addWidget(pLabel, 1, 1);
    panel->addLayout(labels);
    panel->addStretch(1);
    row->addLayout(panel);
    TMSFMXGrid1 = new TresultGrid(pane);
    row->addWidget(TMSFMXGrid1, 1);
    setpane(pane);
    // All four matrices are already in chain, so a new choice only refills the grid.
    connect(matrixCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (columns)
            fillgrid();
    });
    // The setting changes the expected matrices, chi2 and p, so these are recomputed before the
    // grid is refilled.
    connect(embedCheck, &QCheckBox::toggled, this, [this] {
        if (columns) {
            compute();
            fillgrid();
        }
    });
    resize(560, 360);
}

void TmarkovForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    std::vector<TarrayD> sequences;
    // The size test guarantees that the copied range exists. Entry 0 is copied along, because
    // markovcounts reads its values from index 1.
    for (const TcolumnP& col : c->columnlist)
        if (col->vec.size() > static_cast<size_t>(col->nall)) // "String" columns hold no states
            sequences.emplace_back(col->vec.begin(), col->vec.begin() + col->nall + 1);
    // A selection holding only skipped columns passes this check; markovcounts then finds no state
    // and the same message appears below.
    if (c->columnlist.empty()) {
        showerror(QStringLiteral("No data selected"));
        freecolumns(c);
        return;
    }
    // Counting into a local leaves columns and chain unchanged if it fails.
    Tmarkov m;
    if (!markovcounts(sequences, m)) {
        showerror(m.nsyms == 0 ? QStringLiteral("No data selected")
                               : QStringLiteral("Found states without successors - exiting"));
        freecolumns(c);
        close();
        return;
    }
    columns = std::move(c);
    chain = std::move(m);
    const int n = chain.nsyms;
    TMSFMXGrid1->beginupdate();
    // Row 0 and column 0 hold the state names. They are written only here, as fillgrid touches
    // just the inner n by n cells.
    TMSFMXGrid1->setcolcount(n + 1);
    TMSFMXGrid1->setrowcount(n + 1);
    TMSFMXGrid1->clear();
    for (int i = 1; i <= n; ++i) {
        const QString name = formatg(chain.states[static_cast<size_t>(i)], 15);
        TMSFMXGrid1->setcell(i, 0, name);
        TMSFMXGrid1->setcell(0, i, name);
    }
    TMSFMXGrid1->endupdate();
    compute();
    fillgrid();
    show();
}

// Needs the counts in chain. p shows as "-" when there are no degrees of freedom, for example with
// two states in an embedded chain.
void TmarkovForm::compute() {
    markovexpected(chain, embedCheck->isChecked());
    chi2Label->setText(formatg(chain.chi2, 4));
    pLabel->setText(chain.p == MISSING ? QStringLiteral("-") : formatg(chain.p, 4));
}

void TmarkovForm::fillgrid() {
    const int kind = matrixCombo->currentIndex();
    // Bound by reference, so no matrix is copied. Index 0, and any index not listed, gives the
    // observed counts.
    const TarrayDD& m = kind == 1   ? chain.obsprob
                        : kind == 2 ? chain.expfreq
                        : kind == 3 ? chain.expprob
                                    : chain.obsfreq;
    const int digits = kind == 0 ? 15 : 4;
    TMSFMXGrid1->beginupdate();
    // setcell takes the column first, so the "from" state i runs down the rows and the "to" state
    // j across the columns.
    for (int i = 1; i <= chain.nsyms; ++i)
        for (int j = 1; j <= chain.nsyms; ++j)
            TMSFMXGrid1->setcell(j, i, formatg(m[static_cast<size_t>(i)][static_cast<size_t>(j)], digits));
    TMSFMXGrid1->endupdate();
}
