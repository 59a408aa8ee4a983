// Kaplan-Meier steps and the two-group tests against R's survival package on the same data.
#include <gtest/gtest.h>

#include <vector>

#include "analyses/univariate/survival.h"

namespace {

TarrayD svec(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}

const TarrayD st1 = svec({6, 6, 6, 7, 10, 13, 16, 22, 23, 6, 9, 10, 11, 17, 19, 20, 25, 32, 32, 34, 35});
const TarrayD sc1 = svec({1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
const TarrayD st2 = svec({1, 1, 2, 2, 3, 4, 4, 5, 5, 8, 8, 8, 8, 11, 11, 12, 12, 15, 17, 22, 23});
const TarrayD sc2 = svec({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});

// R 4.2 survival: survfit(Surv(t1, c1) ~ 1) steps; survdiff(rho = 0) for the log-rank chi-square;
// Gehan and Tarone-Ware from the same risk sets by formula (weights N and sqrt(N)).
TEST(Survival, KaplanMeierAndTestsMatchR) {
    const Tsurvivalresult res = survivalanalysis({st1, st2}, {sc1, sc2});
    ASSERT_TRUE(res.error.empty());
    const Tkaplanmeier& g = res.groups[0];
    const double t[] = {0, 6, 7, 10, 13, 16, 22, 23};
    const double S[] = {1,
                        0.857142857142857,
                        0.806722689075630,
                        0.752941176470588,
                        0.690196078431372,
                        0.627450980392157,
                        0.537815126050420,
                        0.448179271708683};
    ASSERT_EQ(g.nt, 8);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(g.t[k], t[k - 1]);
        EXPECT_NEAR(g.S[k], S[k - 1], 1e-12) << k;
    }
    EXPECT_EQ(g.D[2], 3); // three tied events at 6; the censored case at 6 stays at risk for them
    EXPECT_EQ(g.maxt, 35);
    EXPECT_NEAR(g.meantime, 359.0 / 21, 1e-12);
    EXPECT_NEAR(g.hazard, 9.0 / 359, 1e-12);
    ASSERT_TRUE(res.tested);
    const struct {
        const Tsurvivaltest* test;
        double chi2, p;
    } peers[] = {{&res.logrank, 16.7929409892165, 4.16880910933948e-05},
                 {&res.wilcoxon, 13.4578520496311, 2.43982921890554e-04},
                 {&res.taroneware, 15.1235753018727, 1.00697884423970e-04}};
    for (const auto& peer : peers) {
        EXPECT_FALSE(peer.test->failed);
        EXPECT_NEAR(peer.test->chi2, peer.chi2, 1e-9);
        // gammq's series and continued fraction stop at a relative 3e-7.
        EXPECT_NEAR(peer.test->p, peer.p, 1e-6 * peer.p);
    }
}

TEST(Survival, EdgeCases) {
    // One group: no tests. A last censored case is the end of the curve (maxt beyond the last step).
    Tsurvivalresult one = survivalanalysis({svec({3, 1, 2, 5})}, {svec({0, 1, 1, 0})});
    ASSERT_TRUE(one.error.empty());
    EXPECT_FALSE(one.tested);
    EXPECT_EQ(one.groups[0].nt, 3);
    EXPECT_EQ(one.groups[0].maxt, 5);
    EXPECT_DOUBLE_EQ(one.groups[0].S[3], 0.5);

    // Every case an event at one time: all three variances are 0.
    Tsurvivalresult same = survivalanalysis({svec({4, 4}), svec({4, 4, 4})}, {svec({1, 1}), svec({1, 1, 1})});
    ASSERT_TRUE(same.error.empty());
    EXPECT_TRUE(same.logrank.failed && same.wilcoxon.failed && same.taroneware.failed);

    // Missing cells drop only their row of that group; a third group is not tested.
    Tsurvivalresult three = survivalanalysis({st1, svec({1, MISSING, 3}), st2}, {sc1, svec({1, 1, MISSING}), sc2});
    ASSERT_TRUE(three.error.empty());
    EXPECT_EQ(three.groups[1].n, 1);
    Tsurvivalresult pair = survivalanalysis({st1, svec({1})}, {sc1, svec({1})});
    EXPECT_DOUBLE_EQ(three.logrank.chi2, pair.logrank.chi2);

    EXPECT_EQ(survivalanalysis({svec({1, 2})}, {svec({1, 2})}).error, "Censoring codes must be 0 or 1");
    EXPECT_EQ(survivalanalysis({svec({1, 0})}, {svec({1, 1})}).error, "Times must be positive");
    EXPECT_EQ(survivalanalysis({svec({1, -2})}, {svec({1, 0})}).error, "Times must be positive");
}

} // namespace
