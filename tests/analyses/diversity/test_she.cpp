// SHE analysis against vegan (R 4.2, vegan 2.6-4): diversity and specnumber of the cumulative sums
// of the samples.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/she.h"

namespace {

TEST(SheAnalysis, PooledSamplesMatchVegan) {
    const double c[3][8] = {{10, 5, 3, 1, 1, 2, 0, 7}, {4, 4, 6, 2, 1, 0, 3, 12}, {1, 3, 1, 5, 0, 0, 1, 9}};
    TarrayDD m = makematrix(8, 3);
    for (size_t s = 0; s < 3; ++s)
        for (size_t i = 0; i < 8; ++i)
            m[i + 1][s + 1] = c[s][i];
    const Tsheresult r = sheanalysis(m, 8, 3);
    ASSERT_EQ(r.error, Tsheerror::none);
    const double N[] = {29, 61, 81};
    const double lnS[] = {1.945910149055313, 2.079441541679836, 2.079441541679836};
    const double H[] = {1.664656424378806, 1.786194387696649, 1.780615716042891};
    for (size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(r.nvec[k], N[k - 1]);
        EXPECT_NEAR(r.lnnvec[k], std::log(N[k - 1]), 1e-14);
        EXPECT_NEAR(r.lnsvec[k], lnS[k - 1], 1e-14);
        EXPECT_NEAR(r.hvec[k], H[k - 1], 1e-13);
        EXPECT_NEAR(r.lnevec[k] + r.lnsvec[k], r.hvec[k], 1e-14);
    }
}

TEST(SheAnalysis, EdgeData) {
    // A one-taxon first sample: zeros; then two taxa of equal totals: ln E 0.
    TarrayDD m = makematrix(2, 2);
    m[1][1] = 3;
    m[1][2] = 1;
    m[2][2] = 4;
    Tsheresult r = sheanalysis(m, 2, 2);
    ASSERT_EQ(r.error, Tsheerror::none);
    EXPECT_EQ(r.hvec[1], 0.0);
    EXPECT_EQ(r.lnsvec[1], 0.0);
    EXPECT_EQ(r.lnevec[1], 0.0);
    EXPECT_EQ(r.nvec[2], 8.0);
    EXPECT_NEAR(r.lnevec[2], 0.0, 1e-15);
    // N counts whole individuals (3 + 0 + 3), the proportions take the entries as they stand.
    m[1][2] = 0.5;
    m[2][2] = 3.5;
    r = sheanalysis(m, 2, 2);
    EXPECT_EQ(r.nvec[2], 6.0);
    EXPECT_NEAR(r.hvec[2], -2.0 * (3.5 / 6.0) * std::log(3.5 / 6.0), 1e-15);

    // Refusals: a first sample below 1 individual, a missing entry in any sample.
    m[1][1] = 0.7;
    EXPECT_EQ(sheanalysis(m, 2, 2).error, Tsheerror::zero);
    m[1][1] = 3;
    m[2][2] = MISSING;
    EXPECT_EQ(sheanalysis(m, 2, 2).error, Tsheerror::missing);
}

} // namespace
