// The runs test and the Mann-Kendall trend test against the worked values and R.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/analyses/timeseries/seriesvalues.h"
#include "analyses/timeseries/sequencetests.h"
#include "numlib/random.h"

namespace {

TEST(Runstest, WorkedCasesAndPreprocessing) {
    const TarrayD binary = seriesof({0, 0, 0, 1, 1, 0, 1, 1, 1, 1});
    Truns t = runstest(runsseries(binary, 10, Trunsseries::binary), 10);
    EXPECT_EQ(t.N1, 4);
    EXPECT_EQ(t.N2, 6);
    EXPECT_EQ(t.R, 4);
    EXPECT_NEAR(t.E, 5.8, 1e-12);
    EXPECT_NEAR(t.V, 2.0267, 5e-5);
    ASSERT_TRUE(t.defined);
    EXPECT_NEAR(t.Z, -1.2644, 5e-5);
    EXPECT_NEAR(t.p, 0.20609, 5e-6);
    EXPECT_GE(t.pmc, 0.0001);
    EXPECT_LE(t.pmc, 1.0);

    // All above 0: no variance, Z and p undefined; the Monte Carlo p is still given.
    t = runstest(runsseries(seriesof({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 10, Trunsseries::binary), 10);
    EXPECT_EQ(t.N1, 0);
    EXPECT_EQ(t.E, 1.0);
    EXPECT_FALSE(t.defined);
    EXPECT_GE(t.pmc, 0.0001);

    // About the mean (4.8); up and down: a zero difference counts as a step down, and there are
    // N - 1 differences.
    const TarrayD v = seriesof({1, 9, 2, 8, 3, 3, 7, 4, 6, 5});
    const TarrayD about = runsseries(v, 10, Trunsseries::mean);
    EXPECT_NEAR(about[1], -3.8, 1e-12);
    t = runstest(about, 10);
    EXPECT_EQ(t.N1, 5);
    EXPECT_EQ(t.R, 8);
    const TarrayD diffs = runsseries(v, 10, Trunsseries::differences);
    ASSERT_EQ(diffs.size(), 10u);
    t = runstest(diffs, 9);
    EXPECT_EQ(t.N1 + t.N2, 9);
    EXPECT_EQ(t.N2, 4); // +8, +6, +4, +2 up; the zero difference 3 -> 3 counts down
    EXPECT_EQ(t.R, 8);

    // Strict alternation is far from random.
    TarrayD alt{0.0};
    for (int i = 0; i < 20; ++i)
        alt.push_back(i % 2);
    t = runstest(alt, 20);
    EXPECT_EQ(t.R, 20);
    EXPECT_LT(t.pmc, 0.01);
}

TEST(Runstest, NormalApproximationMatchesTseries) {
    // R 4.2 tseries::runs.test(factor(x - mean(x) > 0)) and runs.test(factor(diff(x) > 0)); the
    // two zero differences (2.1 -> 2.1, 0.8 -> 0.8) count on the low side in both programs.
    const TarrayD x =
        seriesof({1.3, 1, 3.1, 1.5, 0.9, 2.1, 2.1, 0.8, -1.3, -0.7, -0.3, 0, 0.3, -1, 0.7, 0.8, 0.8, 2, 2.5, 3.3});
    const struct {
        Trunsseries kind;
        int n, N1, N2;
        double Z, p;
    } cases[] = {
        {Trunsseries::mean, 20, 11, 9, -2.739783283, 0.006147970787},
        {Trunsseries::differences, 19, 8, 11, -0.1276145216, 0.8984540385},
    };
    for (const auto& c : cases) {
        const Truns t = runstest(runsseries(x, 20, c.kind), c.n);
        EXPECT_EQ(t.N1, c.N1);
        EXPECT_EQ(t.N2, c.N2);
        ASSERT_TRUE(t.defined);
        EXPECT_NEAR(t.Z, c.Z, 1e-9);
        EXPECT_NEAR(t.p, c.p, 1.2e-7 * c.p); // erfcc: relative error below 1.2e-7
    }
}

TEST(Runstest, MonteCarloDrawsOneFillPerReplicate) {
    setseed(-77);
    runstest(seriesof({0, 0, 0, 1, 1, 0, 1, 1, 1, 1}), 10);
    const double after = ran1();
    setseed(-77);
    TarrayD u(11, 0.0);
    for (int rep = 0; rep < 9999; ++rep)
        ran1fill(u, 10);
    EXPECT_EQ(ran1(), after);
}

TEST(Mannkendall, TableAndNormalPathsAgreeWithR) {
    const double NAV = MISSING;
    struct Case {
        TarrayD x;
        int64_t S;
        bool exact;
        double Z, p, tol; // p: R cor.test(method = "kendall"), exact up to 10 values
    };
    const Case cases[] = {
        {seriesof({1, 2, 3, 4}), 6, true, 0, 0.08333333333, 1e-3},      // table 2 x 0.042
        {seriesof({5, 4, 3, 2, 1}), -10, true, 0, 0.01666666667, 1e-4}, // table 2 x 0.0083
        {seriesof({3, 1, NAV, 4, 6, 5, 9, NAV, 7, 8, 10, 12}), 37, true, 0, 0.0003576940035, 1e-4},
        // exact = FALSE, continuity = TRUE
        {seriesof({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), 55, false, 4.2039, 2.623614939e-05, 1e-9},
        {seriesof({1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 54, false, 4.1386, 3.494244203e-05, 1e-9},
        {seriesof({5, 3, 8, 1, 9, 2, 7, 4, 6, 10, 3, 8, 2, 9}), 13, false, 0.6609121374, 0.5086686618, 1e-6},
    };
    for (const Case& c : cases) {
        const Tmannkendall t = mannkendall(c.x, static_cast<int>(c.x.size()) - 1);
        EXPECT_EQ(t.S, c.S);
        EXPECT_EQ(t.exact, c.exact);
        if (!c.exact)
            EXPECT_NEAR(t.Z, c.Z, 5e-5);
        EXPECT_NEAR(t.p, c.p, c.tol) << c.S;
    }
    // S = 0 gives p = 1 on both paths.
    EXPECT_EQ(mannkendall(seriesof({1, 2, 2, 1}), 4).p, 1.0);
    const Tmannkendall zero = mannkendall(seriesof({1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1}), 12);
    EXPECT_EQ(zero.S, 0);
    EXPECT_EQ(zero.Z, 0.0);
    EXPECT_EQ(zero.p, 1.0);
    // A value of the other parity takes the probability of the next possible one.
    EXPECT_EQ(mannkendalltable(6, 12), mannkendalltable(6, 13));
    EXPECT_EQ(mannkendalltable(8, 27), 0.0);
}

} // namespace

namespace {

TEST(Pointevents, WorkedCasesAndMonteCarlo) {
    Tpointevents r = pointevents(seriesof({1, 2, 3, 5, 8}), 5);
    EXPECT_NEAR(r.wbar, 1.75, 1e-12);
    EXPECT_NEAR(r.T, 8.75, 1e-12);
    EXPECT_NEAR(r.M, 0.21429, 5e-6);
    EXPECT_NEAR(r.EM, 0.32063, 5e-6);
    EXPECT_NEAR(r.Z, -0.87634, 5e-6);
    EXPECT_NEAR(r.p, 0.38085, 5e-6);
    EXPECT_NEAR(r.U, -0.61968, 5e-6);
    EXPECT_NEAR(r.pU, 0.53547, 5e-6);
    for (double p : {r.pmcZ, r.pmcU}) {
        EXPECT_GE(p, 0.0001);
        EXPECT_LE(p, 1.0);
    }
    r = pointevents(seriesof({1, 3}), 2);
    EXPECT_EQ(r.M, 0.0);
    EXPECT_NEAR(r.EM, 0.17888, 5e-6);
    EXPECT_NEAR(r.Z, -0.73704, 5e-6);
    EXPECT_NEAR(r.p, 0.46110, 5e-6);
    EXPECT_NEAR(r.U, 0.0, 1e-12);
    EXPECT_NEAR(r.pU, 1.0, 1e-6);

    // Evenly spaced events are far from a Poisson process: M = 0 is rare among random sets.
    TarrayD even{0.0};
    for (int i = 1; i <= 40; ++i)
        even.push_back(i);
    r = pointevents(even, 40);
    EXPECT_EQ(r.M, 0.0);
    EXPECT_LT(r.pmcZ, 0.01);
    EXPECT_GT(r.pmcU, 0.5); // no trend in the density

    // One ran1fill of n values per replicate.
    setseed(-5);
    pointevents(seriesof({1, 2, 3, 5, 8}), 5);
    const double after = ran1();
    setseed(-5);
    TarrayD u(6, 0.0);
    for (int rep = 0; rep < 9999; ++rep)
        ran1fill(u, 5);
    EXPECT_EQ(ran1(), after);
}

} // namespace
