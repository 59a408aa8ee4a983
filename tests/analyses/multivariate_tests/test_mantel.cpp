// The Mantel test's blocks, statistic and permutation loop, against vegan.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/multivariate_tests/mantel.h"
#include "numlib/distances.h"
#include "numlib/random.h"

using namespace mantel;

namespace {

using Trows = std::vector<std::vector<double>>;

// Ten objects measured three times (blocks A, B, C of the vegan comparison).
const Trows blockA = {{3, 1, 4}, {1, 5, 9}, {2, 6, 5}, {3, 5, 8}, {9, 7, 9},
                      {3, 2, 3}, {8, 4, 6}, {2, 6, 4}, {3, 3, 8}, {3, 2, 7}};
const Trows blockB = {{2, 7, 1}, {8, 2, 8}, {1, 8, 2}, {8, 4, 5}, {9, 0, 4},
                      {5, 2, 3}, {5, 3, 6}, {0, 2, 8}, {7, 4, 7}, {1, 3, 5}};
const Trows blockC = {{1, 4, 1}, {4, 2, 1}, {3, 5, 6}, {2, 3, 7}, {3, 0, 9},
                      {5, 0, 2}, {8, 8, 4}, {1, 9, 7}, {1, 6, 9}, {3, 9, 9}};

// Numlib matrices are used here with indices from 1, so element (i, j) of the rows lands at (i +
// 1, j + 1). The width is taken from the first row, so there must be at least one row and none may
// be longer than it.
TarrayDD matrix(const Trows& rows) {
    TarrayDD x = makematrix(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            x[i + 1][j + 1] = rows[i][j];
    return x;
}

// A selection of one group column: each row is its group number (MISSINGINT for none) then values.
Tmyarray selection(const Trows& rows, int ngroupcolumns = 1) {
    Tmyarray a;
    a.numrows = static_cast<int>(rows.size());
    a.numcolumns = static_cast<int>(rows[0].size()) - 1;
    // Only the count changes with ngroupcolumns; one column of group numbers is filled whatever
    // its value.
    a.numgroups = ngroupcolumns;
    a.arr = makematrix(a.numrows, a.numcolumns);
    // One extra element lets the group numbers be indexed by row from 1.
    a.group1nums.assign(static_cast<size_t>(a.numrows + 1), 0);
    for (int k = 1; k <= a.numrows; ++k) {
        const auto& r = rows[static_cast<size_t>(k - 1)];
        a.group1nums[k] = static_cast<int32_t>(r[0]);
        // A row without a group must not raise the group count: group numbers 1, 2 and MISSINGINT
        // give numgroups1 = 2.
        if (r[0] != MISSINGINT)
            a.numgroups1 = std::max(a.numgroups1, static_cast<int32_t>(r[0]));
        for (int j = 1; j <= a.numcolumns; ++j)
            a.arr[k][j] = r[static_cast<size_t>(j)];
    }
    // Each number up to the largest gets a name, even one that no row uses.
    for (int g = 1; g <= a.numgroups1; ++g)
        a.group1names.push_back("g" + std::to_string(g));
    return a;
}

// The blocks stacked as rows of a selection, block g with group number g.
Trows stacked(std::initializer_list<const Trows*> blocks) {
    Trows rows;
    int g = 0;
    for (const Trows* b : blocks) {
        ++g;
        for (const auto& r : *b) {
            rows.push_back({static_cast<double>(g)});
            rows.back().insert(rows.back().end(), r.begin(), r.end());
        }
    }
    return rows;
}

// Distances among the rows of one block, then scaled in place, because matrixcorr and manteltest
// are given matrices that are already standardized.
TarrayDD standardized(const Trows& rows, bool bray = false) {
    TarrayDD d;
    int err = 0;
    const int n = static_cast<int>(rows.size()), p = static_cast<int>(rows[0].size());
    if (bray)
        braydist(matrix(rows), d, n, p, err, false);
    else
        eucliddist(matrix(rows), d, n, p, err);
    standardize(d, n);
    return d;
}

} // namespace

// Some cases break several rules at once, which pins the order of the checks. The five rows of the
// first case also form a single group, yet the row count is reported; the four groups of the
// fourth are also unequal in size, yet the number of groups is reported.
TEST(Mantel, RefusalsInOrder) {
    const Trows six = stacked({&blockA, &blockB});
    struct Case {
        Trows rows;
        int groupcolumns;
        std::string message;
    } cases[] = {
        {Trows(six.begin(), six.begin() + 5), 1, "At least 6 rows required"},
        {six, 2, "One group column required"},
        {{{1, 1}, {1, 2}, {2, 3}, {2, 4}, {MISSINGINT, 5}, {2, 6}}, 1, "Group column can not contain unknown values"},
        {{{1, 1}, {1, 2}, {2, 3}, {2, 4}, {3, 5}, {4, 6}}, 1, "Two or three groups required"},
        {{{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9}},
         1,
         "The groups must have equal numbers of rows"},
        {{{1, 1}, {1, 2}, {1, 3}, {2, MISSING}, {2, MISSING}, {2, MISSING}}, 1, "Group g2 has no values"},
    };
    for (const Case& c : cases) {
        Tblocks b;
        EXPECT_EQ(mantelblocks(selection(c.rows, c.groupcolumns), b), c.message);
    }
}

TEST(Mantel, BlocksFollowTheGroupsInRowOrder) {
    // Group 2 first, then group 1 interleaved; block 2's last column is empty throughout.
    const Trows rows = {{2, 10, MISSING}, {1, 1, 5}, {2, 20, MISSING}, {1, 2, 6}, {1, 3, 7}, {2, 30, MISSING}};
    Tblocks b;
    ASSERT_EQ(mantelblocks(selection(rows), b), "");
    EXPECT_EQ(b.nblocks, 2);
    EXPECT_EQ(b.M, 3);
    // Blocks count from 0, their rows and columns from 1. N is kept per block, so dropping the
    // empty column of block 2 leaves block 1 with both of its columns.
    EXPECT_EQ(b.N[0], 2);
    EXPECT_EQ(b.N[1], 1);
    EXPECT_EQ(b.data[0][1][1], 1);
    EXPECT_EQ(b.data[0][3][2], 7);
    EXPECT_EQ(b.data[1][1][1], 10);
    EXPECT_EQ(b.data[1][3][1], 30);
}

TEST(Mantel, StatisticsMatchVegan) {
    const TarrayDD a = standardized(blockA), b = standardized(blockB), c = standardized(blockC);
    // vegan 2.6-4: mantel(dist(A), dist(B), method = "pearson")$statistic
    EXPECT_NEAR(matrixcorr(a, b, 10), 0.14963987379270602, 1e-13);
    // mantel(vegdist(A), vegdist(B)) (Bray-Curtis)
    EXPECT_NEAR(matrixcorr(standardized(blockA, true), standardized(blockB, true), 10), 0.22080275184368961, 1e-13);
    setseed(-7);
    const Tresult r = manteltest(a, b, &c, 10, 9999);
    // mantel.partial(dist(A), dist(B), dist(C))$statistic, signif 0.1824
    EXPECT_NEAR(r.R, 0.16597331472096052, 1e-13);
    // The p value is simulated and vegan draws other permutations, so only rough agreement can be
    // asked. With 9999 permutations its standard error is about 0.004.
    EXPECT_NEAR(r.p, 0.1824, 0.02);
    setseed(-7);
    // mantel(dist(A), dist(B))$signif: 0.2101
    EXPECT_NEAR(manteltest(a, b, nullptr, 10, 9999).p, 0.2101, 0.02);
}

TEST(Mantel, EdgeCases) {
    const TarrayDD a = standardized(blockA), b = standardized(blockB);
    setseed(-3);
    const Tresult same = manteltest(a, a, nullptr, 10, 99);
    EXPECT_NEAR(same.R, 1.0, 1e-12);
    // Controlling for matrix 1 itself makes the partial correlation 0/0: the numerator is r - 1·r
    // and the denominator has the factor sqrt(1 - 1²). The result must be exactly 0, not NaN.
    const Tresult third = manteltest(a, b, &a, 10, 99);
    EXPECT_EQ(third.R, 0.0);
    // Without permutations p is 1, but R is still computed.
    const Tresult none = manteltest(a, b, nullptr, 10, 0);
    EXPECT_EQ(none.p, 1.0);
    EXPECT_NEAR(none.R, 0.14963987379270602, 1e-13);
}

TEST(Mantel, PermutationsAreUniformAndThreadIndependent) {
    // Three objects with distances 1, 3 and 2: only the identity order of matrix 1 reaches R = 1,
    // so about one permutation in six counts.
    const TarrayDD a = standardized({{0}, {1}, {3}});
    setseed(-11);
    const Tresult r = manteltest(a, a, nullptr, 3, 60000, 1);
    // The tolerance is about five standard errors (0.0015 at 60000 permutations), yet tight enough
    // to expose a biased shuffle: swapping each position with any of the three would give the
    // identity 4/27 = 0.148.
    EXPECT_NEAR(r.p, 1.0 / 6, 0.008);
    const TarrayDD x = standardized(blockA), y = standardized(blockC);
    setseed(-5);
    const double serial = manteltest(x, y, nullptr, 10, 2000, 1).p;
    for (int threads : {3, 8}) {
        // Each run uses up random numbers, so the seed is set again to start from the same state
        // as the serial run. The p values must then agree exactly, also with 3 threads, which
        // cannot share 2000 permutations equally.
        setseed(-5);
        EXPECT_EQ(manteltest(x, y, nullptr, 10, 2000, threads).p, serial) << threads;
    }
}
