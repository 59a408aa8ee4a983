// The point events spectrum: the trial periods, R and the mean phase against NumPy's mean
// resultant length, the 950th simulated R as the level, and the cancel probe.
#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

#include "analyses/timeseries/pointspectrum.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "tests/analyses/timeseries/seriesvalues.h"

namespace {

const TarrayD pointevents = seriesof({0.7, 1.8, 2.9, 5.2, 6.1, 8.4, 9.0, 11.6, 12.2, 14.9, 16.3, 17.0});

TEST(PointSpectrumCompute, SpectrumMatchesNumPy) {
    // NumPy 1.24: R = |Σ g e^{iθ}| / Σ g, θ = ((t − t1)·2π/P) mod 2π, the phase t1 + P·atan2/(2π).
    const struct {
        int m;
        double P, R[2], phase[2]; // with and without the wrapping correction
    } cases[] = {
        {1, 1.4897212121212122, {0.18769137887190693, 0.19336270494344748}, {0.12295874999455536, 0.11397142202954857}},
        {137, 2.5645333333333333, {0.18147337251959739, 0.21645888446996087}, {1.2654376010765374, 1.1955689948878629}},
        {250, 3.457575757575758, {0.33338240656677814, 0.35457294218742647}, {1.9031508186781909, 1.8790667222104507}},
        {500,
         5.4333333333333336,
         {0.23116265679994136, 0.23116265679994136},
         {0.77859508599057048, 0.77859508599057048}},
    };
    for (const bool wrap : {true, false}) {
        setseed(-7);
        Tpointspectrum r;
        ASSERT_TRUE(compute2(pointevents, 12, 1, wrap, r, nullptr, {}));
        ASSERT_EQ(r.Rvec.size(), 501u);
        for (const auto& c : cases) {
            const size_t m = static_cast<size_t>(c.m);
            EXPECT_NEAR(r.periodvec[m], c.P, 1e-13);
            EXPECT_NEAR(r.Rvec[m], c.R[wrap ? 0 : 1], 1e-12) << c.m << " " << wrap;
            EXPECT_NEAR(r.phasevec[m], c.phase[wrap ? 0 : 1], 1e-12) << c.m << " " << wrap;
            EXPECT_GT(r.sigvec[m], 0.0);
            EXPECT_LT(r.sigvec[m], 1.0);
        }
    }
}

TEST(PointSpectrumCompute, PeriodsAtTheEdges) {
    // Four events: the mean interval is T/3, so every trial period is T/3.
    Tpointspectrum r;
    ASSERT_TRUE(compute2(seriesof({1, 2, 4, 7}), 4, 2, true, r, nullptr, {}));
    for (const size_t m : {1, 250, 500})
        EXPECT_DOUBLE_EQ(r.periodvec[m], 2.0);
    // Even spacing: the first trial period lies one step above the interval h.
    const TarrayD even = seriesof({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    ASSERT_TRUE(compute2(even, 13, 3, false, r, nullptr, {}));
    EXPECT_DOUBLE_EQ(r.periodvec[1], 1 + (4.0 - 1) / 500);
    EXPECT_DOUBLE_EQ(r.periodvec[500], 4.0);
}

TEST(PointSpectrumCompute, LevelIsThe950thSimulatedR) {
    // The draws in order (for each simulation N values of ran1·T, or the gaps by gamdev), R of each
    // at period 1, sorted: the level is the 950th.
    for (const int k : {1, 2}) {
        setseed(-123);
        Tpointspectrum r;
        std::vector<int> progress;
        ASSERT_TRUE(compute2(pointevents, 12, k, true, r, [&](int i) { progress.push_back(i); }, {}));
        ASSERT_EQ(progress.size(), 20u);
        EXPECT_EQ(progress.front(), 50);
        EXPECT_EQ(progress.back(), 1000);
        setseed(-123);
        const double T = 17.0 - 0.7;
        TarrayD sims(1001, 0.0), u(13, 0.0);
        for (int i = 1; i <= 1000; ++i) {
            if (k == 1)
                for (int e = 1; e <= 12; ++e)
                    u[static_cast<size_t>(e)] = ran1() * T;
            else {
                u[1] = 0;
                for (int e = 2; e <= 12; ++e)
                    u[static_cast<size_t>(e)] = u[static_cast<size_t>(e - 1)] + gamdev(k);
                const double f = T / u[12];
                for (int e = 1; e <= 12; ++e)
                    u[static_cast<size_t>(e)] *= f;
            }
            double phi = 0;
            eventstatistic(u, 12, 0, T, r.periodvec[1], true, sims[static_cast<size_t>(i)], phi);
        }
        heapsort(1000, sims);
        EXPECT_EQ(r.sigvec[1], sims[950]) << k;
        EXPECT_NE(sims[950], sims[951]);
    }
}

TEST(PointSpectrumCompute, CancelStops) {
    Tpointspectrum r;
    // Asked from several threads at once.
    std::atomic<int> asked{0};
    EXPECT_FALSE(compute2(pointevents, 12, 1, true, r, nullptr, [&asked] { return ++asked > 300; }));
    EXPECT_LT(asked.load(), 1000);
}

} // namespace
