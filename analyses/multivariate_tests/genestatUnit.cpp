/*
 * Shows the sequence statistics of the selection in a two-column table whose size is fixed by the
 * constructor. Running it reads the selection, computes the record, turns it into label and text
 * pairs and writes these to the grid. If the selection can't be read it stops there, and the table
 * keeps its earlier contents.
 */
#include "analyses/multivariate_tests/genestatUnit.h"

#include "analyses/multivariate_tests/genestat.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "platform/resultgrid.h"

TgenestatForm::TgenestatForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Genetic sequence statistics"), QStringLiteral("genestat.htm")) {
    statGrid = new TresultGrid(this);
    statGrid->setfixed(0, 0);
    statGrid->setcolcount(2);
    statGrid->setrowcount(13);
    statGrid->setcolwidth(0, 160);
    statGrid->setcolwidth(1, 160);
    setpane(statGrid);
    resize(360, 420);
}

void TgenestatForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    const Tgenestat s = genestat(arr->arr, arr->numrows, arr->numcolumns);
    arr.reset();
    const QString undefined = QStringLiteral("Undefined");
    // A value whose flag is false holds 0 or a partial mean, so the word is shown in its place.
    // The base and gap averages bypass this because they need no pair of sequences.
    auto pairvalue = [&](bool defined, double v) { return defined ? f4(v) : undefined; };
    const std::pair<const char*, QString> rows[13] = {
        {"Total length", QString::number(s.L)},
        {"Polymorphic sites", QString::number(s.polymorphic)},
        {"Average gap", f4(s.gap)},
        {"Average A", f4(s.A)},
        {"Average T or U", f4(s.T)},
        {"Average C", f4(s.C)},
        {"Average G", f4(s.G)},
        {"Average p dist", pairvalue(s.pairs, s.p)},
        {"Av. Jukes-Cantor d", pairvalue(s.jcdefined, s.meand)},
        {"Max Jukes-Cantor d", pairvalue(s.jcdefined, s.maxd)},
        {"Av. transitions (P)", pairvalue(s.pairs, s.P)},
        {"Av. transversions (Q)", pairvalue(s.pairs, s.Q)},
        {"R=P/Q", pairvalue(s.rdefined, s.R)},
    };
    statGrid->beginupdate();
    for (int r = 0; r < 13; ++r) {
        statGrid->setcell(0, r, QString::fromLatin1(rows[r].first));
        statGrid->setcell(1, r, rows[r].second);
    }
    statGrid->endupdate();
    show();
}
