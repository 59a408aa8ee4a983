/*
 * Checks the tables of pairwise comparisons on bare grids, without a window. A pair table is
 * created, given its tested pairs and finished, and only then written to a grid in one of four
 * modes; the Tukey functions write Q and p into opposite halves of one grid. Groups count from 1,
 * because row 0 and column 0 of the grid hold the names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QComboBox>

#include "analyses/univariate/pairtables.h"
#include "platform/resultgrid.h"

namespace {

// Three groups: (A, B) at p = 0.05 exactly, (A, C) at 0.0125, (B, C) not tested.
Tpairtable threepairs() {
    // finishpairs comes after the last setpair because the Bonferroni factor is the number of
    // pairs tested. Here it is 2, not the 3 possible pairs, so 0.05 becomes 0.1.
    Tpairtable t = newpairtable(3);
    setpair(t, 1, 2, 0.05, 12.5);
    setpair(t, 1, 3, 0.0125, 0.000123456789012345);
    finishpairs(t);
    return t;
}

TEST(PairTables, ModesTextsAndColours) {
    const Tpairtable t = threepairs();
    EXPECT_EQ(t.bonfP[1][2], 0.1); // two pairs tested
    TresultGrid grid;
    writepairheaders(&grid, {"A", "B", "C"});
    ASSERT_EQ(grid.colcount(), 4);
    ASSERT_EQ(grid.rowcount(), 4);
    struct Expect {
        int mode;
        QString ab, ac;
        bool abpink, acpink;
    };
    const Expect expects[] = {
        {rawuncorrected, "0.05", "0.0125", false, true}, // 0.05 itself is not significant
        {rawsequential, "0.05", "0.0125", false, true},  // 0.0125 < 0.05/2, then 0.05 < 0.05 fails
        {bonferronicorrected, "0.1", "0.025", false, true},
        {statistic, "12.5", "0.000123456789012345", false, false},
    };
    // One grid serves the four modes in turn, so a fill must also take back the colours of the one
    // before: the pink of (A, C) has to be white again for the statistic.
    for (const Expect& e : expects) {
        fillpairtable(&grid, t, e.mode, 15);
        EXPECT_EQ(grid.cells(2, 1), e.ab) << e.mode;
        EXPECT_EQ(grid.cells(1, 2), e.ab) << e.mode;
        EXPECT_EQ(grid.cells(3, 1), e.ac) << e.mode;
        EXPECT_EQ(grid.cellcolor(2, 1), e.abpink ? pairsignificantcolor : pairplaincolor) << e.mode;
        EXPECT_EQ(grid.cellcolor(1, 3), e.acpink ? pairsignificantcolor : pairplaincolor) << e.mode;
        // The diagonal and the pair without a test stay empty and white.
        EXPECT_EQ(grid.cells(2, 2), "");
        EXPECT_EQ(grid.cells(3, 2), "");
        EXPECT_EQ(grid.cellcolor(3, 2), pairplaincolor);
    }
    fillpairtable(&grid, t, statistic, 4);
    EXPECT_EQ(grid.cells(3, 1), "0.0001235");

    // Without a parent the combo belongs to the test, which deletes it. The caller's text becomes
    // the last item.
    QComboBox* combo = pairmodecombo(nullptr, "z statistic");
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->itemText(1), "Raw p values, sequential Bonferroni significance");
    EXPECT_EQ(combo->itemText(3), "z statistic");
    EXPECT_EQ(combo->currentIndex(), 0);
    delete combo;
}

TEST(PairTables, TukeyQBelowAndPAbove) {
    Ttukey t;
    t.Q = makematrix(3, 3);
    t.copenhaverP = makematrix(3, 3);
    t.Q[1][2] = t.Q[2][1] = 3.25;
    t.copenhaverP[1][2] = t.copenhaverP[2][1] = 0.05;
    t.copenhaverP[1][3] = t.copenhaverP[3][1] = 0.049999;
    t.copenhaverP[2][3] = t.copenhaverP[3][2] = 1;
    TresultGrid grid;
    writepairheaders(&grid, {"A", "B", "C"});
    // cells takes the column first: cells(1, 2) lies below the diagonal and holds Q, cells(2, 1)
    // above it and holds p.
    writetukeyQ(&grid, t, 3);
    writetukeyP(&grid, t.copenhaverP, 3);
    EXPECT_EQ(grid.cells(1, 2), "3.25");
    EXPECT_EQ(grid.cells(2, 1), "0.05");
    EXPECT_EQ(grid.cellcolor(2, 1), pairplaincolor);
    EXPECT_EQ(grid.cells(3, 1), "0.05"); // 0.049999 in 4 digits, yet significant
    EXPECT_EQ(grid.cellcolor(3, 1), pairsignificantcolor);
    EXPECT_EQ(grid.cellcolor(1, 2), 0u);
    EXPECT_EQ(grid.cells(1, 1), "");
}

} // namespace
