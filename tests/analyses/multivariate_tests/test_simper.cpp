// SIMPER contributions, ranking and means, against vegan.
#include <gtest/gtest.h>

#include "analyses/multivariate_tests/simper.h"

using namespace simper;

namespace {

// Ten rows of four taxa; groups a (rows 1-4), b (5-7), c (8-10).
const std::vector<std::vector<double>> simperrows = {{5, 0, 3, 1}, {2, 1, 0, 4}, {7, 2, 1, 0}, {0, 3, 3, 3},
                                                     {1, 8, 0, 2}, {0, 6, 1, 5}, {2, 9, 2, 0}, {3, 0, 8, 1},
                                                     {1, 1, 6, 2}, {0, 2, 9, 4}};
// Element 0 is a filler, so that simpergroups[i] is the group of row i counted from 1.
const TarrayI simpergroups = {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3};

TarrayDD table(const std::vector<std::vector<double>>& rows) {
    // The width is taken from the first row, so there must be at least one row and none may be
    // longer than the first.
    TarrayDD x = makematrix(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            x[i + 1][j + 1] = rows[i][j];
    return x;
}

} // namespace

TEST(Simper, BrayCurtisMatchesVegan) {
    const TarrayDD x = table(simperrows);
    const Tresult r = simper::simper(x, 10, 4, simpergroups, 3, braycurtis, false, 1, 2);
    // vegan 2.6-4 simper(x, g, permutations = 0): summary(s)$a_b average (x 100) in its order 2, 1, 4, 3.
    const int order[] = {2, 1, 4, 3};
    // Listed by rank, not by taxon: 0.2987 belongs to taxon 2 and 0.1415 to taxon 1. The four add
    // up to the overall 0.6134 checked below.
    const double average[] = {0.2986930573028971, 0.1414561739218490, 0.1044821650084808, 0.0687595140684386};
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(r.order[k], order[k - 1]);
        // C is indexed by taxon and order by rank, so the k-th largest contribution is reached
        // through order.
        EXPECT_NEAR(r.C[r.order[k]], 100 * average[k - 1], 1e-10);
    }
    EXPECT_NEAR(r.delta, 100 * 0.613390910301665, 1e-10); // s$a_b$overall
    EXPECT_NEAR(simper::simper(x, 10, 4, simpergroups, 3, braycurtis, false, 3, 1).delta, 100 * 0.554160557364892,
                1e-10); // s$a_c$overall
    // Taxon 2 in rows 5-7 of group 2: (8 + 6 + 9) / 3.
    EXPECT_DOUBLE_EQ(meanabund(x, 10, simpergroups, 2, 2, 3), 23.0 / 3);
}

TEST(Simper, SwappedGroupsAndPooling) {
    const TarrayDD x = table(simperrows);
    for (int measure : {braycurtis, euclidean, cosine, chord}) {
        const Tresult ab = simper::simper(x, 10, 4, simpergroups, 3, measure, false, 1, 2);
        const Tresult ba = simper::simper(x, 10, 4, simpergroups, 3, measure, false, 2, 1);
        // Swapping the groups leaves the same 4 * 3 row pairs, so neither ranking nor
        // contributions may change.
        EXPECT_EQ(ab.order, ba.order) << measure;
        for (int t = 1; t <= 4; ++t)
            EXPECT_NEAR(ab.C[t], ba.C[t], 1e-12) << measure;
        // Pooled: the pair-weighted mean of the three group pairs (12, 12 and 9 row pairs).
        const Tresult ac = simper::simper(x, 10, 4, simpergroups, 3, measure, false, 1, 3);
        const Tresult bc = simper::simper(x, 10, 4, simpergroups, 3, measure, false, 2, 3);
        const Tresult all = simper::simper(x, 10, 4, simpergroups, 3, measure, true, 0, 0);
        // The weights are products of the group sizes 4, 3 and 3: 4 * 3, 4 * 3 and 3 * 3, together
        // 33.
        EXPECT_NEAR(all.delta, (12 * ab.delta + 12 * ac.delta + 9 * bc.delta) / 33, 1e-10) << measure;
    }
}

TEST(Simper, AllZeroRows) {
    // Group 1 all zero: Bray-Curtis against another all-zero row is 0; cosine and chord give 0.
    const TarrayDD x = table({{0, 0}, {0, 0}, {0, 0}, {1, 3}});
    const TarrayI groups = {0, 1, 1, 2, 2};
    // Of the four row pairs, the two with row 3 are zero against zero and give 0; the two with row
    // 4 give (1 + 3) / (1 + 3) = 1, or 100. The mean is 50.
    EXPECT_NEAR(simper::simper(x, 4, 2, groups, 2, braycurtis, false, 1, 2).delta, 50, 1e-12);
    for (int measure : {cosine, chord}) {
        const Tresult r = simper::simper(x, 4, 2, groups, 2, measure, false, 1, 2);
        // An all-zero row has no length to divide by. The exact comparison also fails on NaN,
        // which is what 0 / 0 would leave.
        EXPECT_EQ(r.delta, 0.0) << measure;
    }
    // The two lists hold each row's sum and sum of squares, with a filler first: row 4 has 1 + 3 =
    // 4 and 1 + 9 = 10.
    EXPECT_EQ(simpdissim(x, {0, 0, 0, 0, 4}, {0, 0, 0, 0, 10}, 1, 2, 1, 7), 0.0); // unknown measure
}
