// Quadrat richness against vegan (R 4.2, vegan 2.6-4: specpool, quadrats as rows) and an R
// transcription of the estimators where they differ: Chao 2 is always the bias-corrected form, and
// the Jackknife 1 variance subtracts Q1^2/m.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/quadrat.h"
#include "numlib/random.h"

namespace {

// Taxa in rows, quadrats in columns, from quadrat rows.
TarrayDD quadratblock(const std::vector<std::vector<double>>& quadrats) {
    const size_t m = quadrats.size(), n = quadrats[0].size();
    TarrayDD a = makematrix(static_cast<int>(n), static_cast<int>(m));
    for (size_t j = 0; j < m; ++j)
        for (size_t k = 0; k < n; ++k)
            a[k + 1][j + 1] = quadrats[j][k];
    return a;
}

TEST(QuadratRichness, ObservedEstimators) {
    struct Tcase {
        std::vector<std::vector<double>> quadrats;
        int S;
        double chao2, chao2sd, jack1, jack1sd, jack2, boot;
    };
    const Tcase cases[] = {
        // Q1 = 1, Q2 = 1 (jack1, jack2, boot as specpool).
        {{{10, 5, 3, 1, 1, 2, 0, 7}, {4, 4, 6, 2, 1, 0, 3, 12}, {1, 3, 1, 5, 0, 0, 1, 9}, {0, 1, 0, 0, 2, 0, 0, 3}},
         8,
         8.0,
         0.1875,
         8.75,
         0.75,
         8.91666666666667,
         8.39453125},
        // Q2 = 0: chao and chao.se as specpool; jack1.se 1.76383 there.
        {{{1, 0, 0, 1, 1}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}},
         5,
         9.0,
         4.7557632353406,
         7.66666666666667,
         0.666666666666667,
         9.0,
         6.18518518518519},
        // Two quadrats: U = 1/2, Jackknife 2 = S_obs + Q1/2.
        {{{1, 1, 0, 1}, {1, 1, 1, 0}}, 4, 4.16666666666667, 0.545746741788569, 5.0, 0.0, 5.0, 4.5},
        // No uniques: Chao 2 = S_obs, its deviation from exp(-T/S_obs).
        {{{1, 1, 0}, {1, 1, 1}, {1, 1, 1}}, 3, 3.0, 0.440416284538742, 3.0, 0.0, 2.83333333333333, 3.03703703703704},
    };
    for (const Tcase& c : cases) {
        const TarrayDD a = quadratblock(c.quadrats);
        setseed(-1);
        const Tquadratresult r =
            quadratrichness(a, static_cast<int>(c.quadrats[0].size()), static_cast<int>(c.quadrats.size()), 50);
        EXPECT_EQ(r.observed.Sobs, c.S);
        EXPECT_NEAR(r.observed.chao2, c.chao2, 1e-12);
        EXPECT_NEAR(r.chao2sd, c.chao2sd, 1e-12);
        EXPECT_NEAR(r.observed.jack1, c.jack1, 1e-12);
        EXPECT_NEAR(r.jack1sd, c.jack1sd, 1e-12);
        EXPECT_NEAR(r.observed.jack2, c.jack2, 1e-12);
        EXPECT_NEAR(r.observed.boot, c.boot, 1e-12);
    }
}

TEST(QuadratRichness, ReplicatesOfQuadrats) {
    // Identical quadrats: every resampling is the data itself. A missing entry is an absence.
    const TarrayDD same = quadratblock({{1, 0, 2}, {3, MISSING, 1}, {0.5, 0, 4}});
    setseed(-2);
    const Tquadratresult r = quadratrichness(same, 3, 3);
    EXPECT_EQ(r.observed.Sobs, 2);
    const double observed[4] = {r.observed.chao2, r.observed.jack1, r.observed.jack2, r.observed.boot};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.mean[i], observed[i], 1e-12) << i;
        EXPECT_NEAR(r.sd[i], 0.0, 1e-12) << i;
    }
    // Otherwise the replicates spread; the same seed repeats them.
    const TarrayDD a = quadratblock({{1, 0, 0, 1, 1}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}});
    setseed(-3);
    const Tquadratresult r1 = quadratrichness(a, 5, 3);
    setseed(-3);
    const Tquadratresult r2 = quadratrichness(a, 5, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(r1.sd[i], 0.0) << i;
        EXPECT_EQ(r1.mean[i], r2.mean[i]) << i;
        EXPECT_LE(r1.mean[i], 12.0) << i;
    }
}

} // namespace
