// The point events spectrum: the trial periods, R and the mean phase against NumPy's mean
// resultant length, the 950th simulated R as the level, and the cancel probe.
#include <atomic>
#include <cmath>

#include <gtest/gtest.h>

#include "analyses/timeseries/pointspectrum.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "tests/analyses/timeseries/seriesvalues.h"
#include "tests/support/shiftscale.h"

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

// The spectrum of event times at an offset (years, ages) or in another unit is the same in that
// unit. The last event lies exactly where the unfinished last cycle ends; it keeps its weight
// whatever the rounding of its phase.
TEST(PointSpectrumCompute, TimeOffsetsAndUnitsLeaveTheSpectrumUnchanged) {
    const int N = 16;
    const TarrayD z = sweepnormals(N, 11);
    TarrayD events(static_cast<size_t>(N) + 1, 0.0);
    for (int e = 1; e <= N; ++e)
        events[static_cast<size_t>(e)] =
            std::round(((e > 1 ? events[static_cast<size_t>(e - 1)] : 0) + 0.5 + std::fabs(z[static_cast<size_t>(e)])) *
                       1e4) /
            1e4;
    // Shape 2: the last simulated event too lies at the end of the span.
    for (const int k : {2}) {
        const auto run = [&](const Tshiftscale& t) {
            setseed(-2);
            Tpointspectrum r;
            EXPECT_TRUE(compute2(shifted(events, t), N, k, true, r, nullptr, {}));
            return r;
        };
        const Tpointspectrum want = run({});
        for (const Tshiftscale& t : shiftscales) {
            SCOPED_TRACE(t.name());
            const Tpointspectrum r = run(t);
            const double tol = t.tolerance();
            int differ = 0;
            for (size_t m = 1; m <= 500; ++m) {
                EXPECT_TRUE(sameresult(r.periodvec[m] / t.scale, want.periodvec[m], tol));
                // R is a length of at most 1: compared on that scale.
                differ += !sameresult(r.Rvec[m], want.Rvec[m], tol, 1);
                // The phase as a time, back in the plain unit (relative to the span).
                EXPECT_TRUE(sameresult((r.phasevec[m] - t.offset) / t.scale, want.phasevec[m], tol, 100)) << m;
                EXPECT_TRUE(sameresult(r.sigvec[m], want.sigvec[m], tol)) << m;
            }
            EXPECT_EQ(differ, 0);
        }
    }
}

// A span of whole periods has no unfinished cycle: the wrapping correction changes nothing, and
// events on whole cycles have phase 0, however the times are rounded.
TEST(PointSpectrumCompute, WholeCyclesNeedNoWrappingCorrection) {
    for (const Tshiftscale& t : shiftscales) {
        SCOPED_TRACE(t.name());
        TarrayD even(14, 0.0);
        for (int e = 1; e <= 13; ++e)
            even[static_cast<size_t>(e)] = t.apply(0.3 * (e - 1));
        const double T = even[13] - even[1];
        double R[2], phi[2];
        for (const bool wrap : {false, true})
            eventstatistic(even, 13, even[1], T, T / 3, wrap, R[wrap], phi[wrap]);
        // Four events to a period: four on phase 0 (1, 5, 9, 13), three on each quarter: R = 1/13.
        EXPECT_NEAR(R[0], 1.0 / 13, 1e-6);
        EXPECT_NEAR(R[1], R[0], 1e-12);
        EXPECT_NEAR(phi[1], 0, 1e-6);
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
