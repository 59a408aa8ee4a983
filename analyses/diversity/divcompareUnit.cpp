/*
 * Shows the permutation test of two samples in a grid with the observed indices side by side and
 * their p values in the last column. A new selection and a change of the Unbiased box both lead to
 * compute, which reruns the whole test on the block kept in arr. The processing flag keeps a
 * second run from starting while one is under way.
 */
#include "analyses/diversity/divcompareUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>

#include "analyses/diversity/divcompare.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// Indexed by Tdivcomprow, so the order must follow the enumeration; entry 0 stands for the heading
// row.
const char* const divcomplabels[DIVCOMPROWS] = {"",          "Taxa S",         "Individuals",  "Dominance",
                                                "Shannon H", "Evenness e^H/S", "Simpson indx", "Menhinick",
                                                "Margalef",  "Equitability J", "Fisher alpha", "Berger-Parker"};

// Must stay one less than the fixed divisor 10000 in permp.
constexpr int divcompperm = 9999;

} // namespace

TdivcompareForm::TdivcompareForm(QWidget* owner)
    : TdivForm(owner, QStringLiteral("Diversity permutation test"), QStringLiteral("diversityperm.htm")) {
    divpermGrid = new TresultGrid(this);
    divpermGrid->setcolcount(4);
    divpermGrid->setrowcount(DIVCOMPROWS);
    divpermGrid->setcolwidth(0, 120);
    divpermGrid->horizontalHeader()->setDefaultSectionSize(90);
    divpermGrid->verticalHeader()->setDefaultSectionSize(20);
    setpane(divpermGrid);
    unbiasCheck = new QCheckBox(QStringLiteral("Unbiased"), this);
    buttonpanel->insertWidget(1, unbiasCheck);
    // The box may be toggled before any selection; compute then returns at once because arr is
    // empty.
    connect(unbiasCheck, &QCheckBox::toggled, this, [this] { compute(); });
    resize(440, 330);
}

void TdivcompareForm::execute() {
    // A running test still reads arr, so it must not be replaced now.
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    if (selected->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return;
    }
    arr = std::move(selected);
    M = arr->numrows;
    // Shown before the long computation so that the window is there while progress is reported.
    show();
    compute();
}

void TdivcompareForm::compute() {
    if (!arr || processing)
        return;
    const bool unbiased = unbiasCheck->isChecked();
    beginbusy();
    // The callback comes at every 1000th table, and integer division gives the percentage: table
    // 1000 reports 99900/9999 = 9 and table 9000 reports 89.
    const Tdivcompresult r =
        divcompare(arr->arr, M, unbiased, divcompperm, [this](int j) { progress((100 * j - 100) / divcompperm); });
    endbusy();

    divpermGrid->beginupdate();
    divpermGrid->clear();
    for (int row = 1; row < DIVCOMPROWS; ++row)
        divpermGrid->setcell(0, row, QString::fromLatin1(divcomplabels[row]));
    divpermGrid->setcell(3, 0, QStringLiteral("Perm p(eq)"));
    for (int c = 1; c <= 2; ++c) {
        const Tdivcompsample& s = r.sample[c];
        divpermGrid->setcell(c, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(c - 1)]));
        divpermGrid->setcell(c, dcTaxa, QString::number(s.S));
        divpermGrid->setcell(c, dcIndividuals, QString::number(s.N));
        // Only S and N of the empty sample are shown. If it is the first, the second column stays
        // blank, as that sample was not computed.
        if (r.emptysample == c)
            break;
        for (int row = dcDominance; row < DIVCOMPROWS; ++row)
            divpermGrid->setcell(c, row, divformat(s.value(static_cast<Tdivcomprow>(row)), 4));
        // The formula divides by ln N, which is 0 for N = 1, so the cell is blanked; equitability
        // below is blanked likewise for a single taxon.
        if (s.N < 2)
            divpermGrid->setcell(c, dcMargalef, QString());
        if (s.S < 2)
            divpermGrid->setcell(c, dcEquitability, QString());
    }
    // After a fault the observed indices stay in the grid and only the p column is left without
    // values.
    if (r.tested) {
        divpermGrid->setcell(3, dcIndividuals, r.p[dcIndividuals] == 1.0 ? QStringLiteral("1") : QStringLiteral("0"));
        for (int row = 1; row < DIVCOMPROWS; ++row)
            if (r.shown[row] && row != dcIndividuals)
                divpermGrid->setcell(3, row, divformat(r.p[row], 4));
    }
    divpermGrid->endupdate();
    if (r.fault == 5)
        showerror(QStringLiteral("Error in permutation, N>30000"));
    else if (r.fault != 0)
        showerror(QStringLiteral("Error ") + QString::number(r.fault) + QStringLiteral(" in permutation"));
}
