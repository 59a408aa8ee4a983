/*
 * Shows the beta diversity of a selected block in two tabs: all eight indices over the whole
 * series of samples, and one chosen index for each pair of samples. The block read by execute
 * stays in arr, so a new choice in the combo box rebuilds only the matrix from the stored data.
 * Both views call the same index routine and differ only in the column list they pass.
 */
#include "analyses/diversity/betadivUnit.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/diversity/betadiv.h"
#include "analyses/diversity/divform.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

const char* const betanames[betaindices] = {"Whittaker",     "Harrison", "Cody",       "Routledge",
                                            "Wilson-Shmida", "Mourelle", "Harrison 2", "Williams"};

} // namespace

TbetadivForm::TbetadivForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Beta diversity"), QStringLiteral("betadiversity.htm")) {
    TabControl1 = new QTabWidget(this);
    TMSFMXHTMLText1 = new TresultText(TabControl1);
    TabControl1->addTab(TMSFMXHTMLText1, QStringLiteral("Summary"));
    auto* pairs = new QWidget(TabControl1);
    auto* pairslayout = new QVBoxLayout(pairs);
    indexCombo = new QComboBox(pairs);
    for (const char* name : betanames)
        indexCombo->addItem(QString::fromLatin1(name));
    pairslayout->addWidget(indexCombo, 0, Qt::AlignLeft);
    TMSFMXGrid1 = new TresultGrid(pairs);
    TMSFMXGrid1->verticalHeader()->setDefaultSectionSize(20);
    pairslayout->addWidget(TMSFMXGrid1, 1);
    TabControl1->addTab(pairs, QStringLiteral("Pairwise comparisons"));
    settabs(TabControl1);
    // The combo box can be used before a block has been read, and pairwise reads arr, so the
    // choice is ignored until there is data.
    connect(indexCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (arr)
            pairwise();
    });
    resize(520, 400);
}

void TbetadivForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    // Two of the divisors in the indices are K - 1, which is 0 for a single sample.
    if (selected->numcolumns <= 1) {
        showerror(QStringLiteral("At least two columns (samples) required"));
        return;
    }
    // The members are replaced only after the checks, so a refused selection leaves the previous
    // results usable.
    arr = std::move(selected);
    N = arr->numrows;
    M = arr->numcolumns;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= M; ++j) {
            double& x = arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (ismissing(x))
                x = 0.0;
        }
    compute();
    pairwise();
    show();
}

void TbetadivForm::compute() {
    TarrayI cols;
    // Ascending column numbers make neighbouring columns the neighbours whose gains and losses are
    // counted.
    for (int j = 1; j <= M; ++j)
        cols.push_back(j);
    double index[betaindices];
    betadiversity(arr->arr, N, cols, index);
    QString s = QStringLiteral("<b>Global beta diversities</b><br><br>");
    for (int k = 0; k < betaindices; ++k)
        s += QStringLiteral("<b>%1:</b><ind x=\"150\">").arg(QString::fromLatin1(betanames[k])) +
             divformat(index[k], 5) + QStringLiteral("<br>");
    TMSFMXHTMLText1->setmarkup(s);
}

void TbetadivForm::pairwise() {
    const int chosen = indexCombo->currentIndex();
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    // Row 0 and column 0 hold the sample names, hence one more than M each way.
    TMSFMXGrid1->setrowcount(M + 1);
    TMSFMXGrid1->setcolcount(M + 1);
    for (int a = 1; a <= M; ++a) {
        const QString name = QString::fromStdString(arr->colnames[static_cast<size_t>(a - 1)]);
        TMSFMXGrid1->setcell(a, 0, name);
        TMSFMXGrid1->setcell(0, a, name);
        // The diagonal is written directly, since an index over one sample would divide by K - 1 =
        // 0.
        TMSFMXGrid1->setcell(a, a, QStringLiteral("0"));
    }
    double index[betaindices];
    for (int a = 1; a <= M; ++a)
        for (int b = a + 1; b <= M; ++b) {
            // Swapping two samples changes none of the sums, so each pair is computed once and
            // written to both halves: 4 samples need 6 calls.
            betadiversity(arr->arr, N, {a, b}, index);
            const QString v = divformat(index[chosen], 5); // "NA" for two empty samples
            TMSFMXGrid1->setcell(a, b, v);
            TMSFMXGrid1->setcell(b, a, v);
        }
    TMSFMXGrid1->endupdate();
}
