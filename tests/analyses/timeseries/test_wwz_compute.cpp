// The weighted wavelet Z-transform: the grids, the cone, the 3 × 3 inversion with its zero
// pivots, and Z at a few cells against direct weighted least squares in NumPy.
#include <cmath>
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "analyses/timeseries/wwz.h"
#include "numlib/fft.h"
#include "tests/support/shiftscale.h"

namespace {

// t_d = d + 0.4 sin(1.7 d), x_d = sin(2π t/7) + 0.3 cos(0.13 t²), d = 1..40, x detrended on t.
void wwzseries(TarrayD& t, TarrayD& x) {
    t.assign(41, 0.0);
    x.assign(41, 0.0);
    for (int d = 1; d <= 40; ++d) {
        const double td = d + 0.4 * std::sin(d * 1.7);
        t[static_cast<size_t>(d)] = td;
        x[static_cast<size_t>(d)] = std::sin(2 * std::numbers::pi * td / 7) + 0.3 * std::cos(td * td * 0.13);
    }
    detrend(t, x, 40);
}

// The series above with its grids and a result matrix filled with -1.
struct Twwzcase {
    TarrayD t, x, tau, freq;
    int ntau = 0, nfreq = 0;
    TarrayDD all;
    Twwzcase() {
        wwzseries(t, x);
        double step = 0;
        maketau(t[1], t[40], tau, ntau, step);
        makefreq(t[40] - t[1], freq, nfreq);
        all.assign(static_cast<size_t>(ntau) + 1, TarrayD(static_cast<size_t>(nfreq) + 1, -1.0));
    }
    bool run(const std::function<void(int)>& progress, const Tcancelprobe& cancelled) {
        return wwt(t, x, 40, tau, ntau, freq, nfreq, getcon(), all, progress, cancelled);
    }
};

TEST(WwzCompute, GridsAndCone) {
    TarrayD tau, freq, coi;
    int ntau = 0, nfreq = 0;
    double step = 0;
    maketau(2, 10, tau, ntau, step);
    EXPECT_EQ(ntau, 401);
    EXPECT_EQ(step, 0.02);
    EXPECT_EQ(tau.size(), 402u);
    EXPECT_NEAR(tau[401], 10, 1e-12);
    makefreq(8, freq, nfreq);
    EXPECT_EQ(nfreq, 1001);
    EXPECT_NEAR(freq[1], 1.0 / 8, 1e-15);
    EXPECT_NEAR(freq[1001], 100.0 / 8, 1e-12);
    EXPECT_NEAR(getcon(), 0.0138889, 1e-7);
    // ω0 = 6 for c = 1/72: the Morlet cone factor 0.73047 times the step and the distance to the
    // nearer end, as a frequency; 100000 at both ends.
    wwzcoi(ntau, step, getcon(), coi);
    EXPECT_DOUBLE_EQ(coi[1], 100000.0);
    EXPECT_DOUBLE_EQ(coi[401], 100000.0);
    EXPECT_NEAR(coi[11], 1 / (0.73047 * 0.02 * 10), 1e-3);
    EXPECT_NEAR(coi[201], 1 / (0.73047 * 0.02 * 200), 1e-5);
    EXPECT_EQ(coi[11], coi[391]);
}

TEST(WwzCompute, Inversion) {
    const struct {
        Twwzmatrix m;
        bool ok;
    } cases[] = {
        {{{{4, 1, 2}, {1, 3, 0.5}, {2, 0.5, 5}}}, true},
        // A zero pivot taken care of by adding the rows below.
        {{{{0, 1, 2}, {1, 3, 0.5}, {2, 0.5, 5}}}, true},
        {{{{1, 2, 0}, {2, 4, 1}, {0, 1, 3}}}, true},
        // Singular: a pivot stays 0.
        {{{{1, 2, 3}, {2, 4, 6}, {1, 1, 1}}}, false},
        {{{{1, 0, 0}, {0, 1, 1}, {0, 1, 1}}}, false},
    };
    for (const auto& c : cases) {
        Twwzmatrix inv = c.m;
        ASSERT_EQ(matinv(inv), c.ok);
        if (!c.ok)
            continue;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                double s = 0;
                for (int m = 0; m < 3; ++m)
                    s += c.m[r][m] * inv[m][k];
                EXPECT_NEAR(s, r == k ? 1 : 0, 1e-12);
            }
    }
}

TEST(WwzCompute, TransformMatchesNumPy) {
    // NumPy 1.24: weighted least squares of x on (1, cos z, sin z), z = ω(t − τ), weights
    // exp(−z²/72) above 1e-9; Z = (neff − 3)·Vy / (2(Vx − Vy)).
    Twwzcase w;
    ASSERT_EQ(w.ntau, 401);
    int calls = 0, last = 0;
    ASSERT_TRUE(w.run(
        [&](int i) {
            ++calls;
            EXPECT_GT(i, last);
            last = i;
        },
        {}));
    const TarrayDD& all = w.all;
    const TarrayD& freq = w.freq;
    EXPECT_EQ(calls, 40);
    EXPECT_EQ(last, 400);
    const struct {
        int i, j;
        double Z;
    } cells[] = {{1, 1, 0.54449512384455256},
                 {2, 3, 0.76754275468608679},
                 {100, 30, 0.80272259494462583},
                 {201, 26, 0.0060620576838894755},
                 {201, 47, 78.145054215143077},
                 {50, 47, 134.33933551822491},
                 {300, 85, 0.03180321353841483},
                 {350, 120, 0.051263033925262803},
                 {201, 500, 0},
                 {401, 1001, 0}};
    for (const auto& c : cells)
        EXPECT_NEAR(all[static_cast<size_t>(c.i)][static_cast<size_t>(c.j)], c.Z, 1e-8 * std::max(1.0, c.Z))
            << c.i << " " << c.j;
    // The sinusoid of period 7 peaks at 1/7 in the middle (NumPy: 0.142636).
    size_t best = 1;
    for (size_t j = 1; j <= 1001; ++j)
        if (all[201][j] > all[201][best])
            best = j;
    EXPECT_NEAR(freq[best], 0.14263614553401516, 1e-12);
    // Too few points carry weight (neff <= 3) at the highest frequencies: 0 there, never negative.
    for (size_t i = 1; i <= 401; i += 50)
        for (size_t j = 1; j <= 1001; j += 100)
            EXPECT_GE(all[i][j], 0.0);
}

// The transform of a series whose times and values sit at an offset (ages, years) or in another
// unit, prepared as the window does (detrended), has the same grid and the same Z at every cell.
// The sweep of the whole suite compares with the plain data; here the rounding that the typed
// data carry at an offset is taken out, so that any loss of digits in the sums shows.
TEST(WwzCompute, OffsetsAndUnitsLeaveTheTransformUnchanged) {
    const int n = 36;
    const TarrayD gaps = sweepnormals(n, 21), noise = sweepnormals(n, 22);
    TarrayD t0(static_cast<size_t>(n) + 1, 0.0), x0 = t0;
    for (int d = 1; d <= n; ++d) {
        const size_t u = static_cast<size_t>(d);
        t0[u] = std::round(((d > 1 ? t0[u - 1] : 0) + 0.6 + 0.4 * std::fabs(gaps[u])) * 1e4) / 1e4;
        x0[u] = std::round((std::sin(2 * std::numbers::pi * t0[u] / 5) + 0.5 * noise[u]) * 1e4) / 1e4;
    }
    struct Trun {
        TarrayD tau, freq;
        int ntau = 0, nfreq = 0;
        TarrayDD all;
    };
    const auto run = [&](const TarrayD& tp, const TarrayD& xp, const Tshiftscale& s) {
        TarrayD t = shifted(tp, s), x = shifted(xp, s);
        detrend(t, x, n);
        Trun r;
        double step = 0;
        maketau(t[1], t[static_cast<size_t>(n)], r.tau, r.ntau, step);
        makefreq(t[static_cast<size_t>(n)] - t[1], r.freq, r.nfreq);
        // Every 16th shift (and the last) is enough to see the sums and keeps the test light.
        TarrayD some(1, 0.0);
        for (size_t i = 1; i <= static_cast<size_t>(r.ntau); i += 16)
            some.push_back(r.tau[i]);
        const int nsome = static_cast<int>(some.size()) - 1;
        r.all.assign(static_cast<size_t>(nsome) + 1, TarrayD(static_cast<size_t>(r.nfreq) + 1, 0.0));
        EXPECT_TRUE(wwt(t, x, n, some, nsome, r.freq, r.nfreq, getcon(), r.all, {}, {}));
        return r;
    };
    for (const Tshiftscale& s : shiftscales) {
        SCOPED_TRACE(s.name());
        // Against the plain series with the rounding the transform gave it.
        const Trun want = run(carriedback(t0, s), carriedback(x0, s), {});
        ASSERT_EQ(want.ntau, 401);
        const Trun r = run(t0, x0, s);
        ASSERT_EQ(r.ntau, want.ntau);
        ASSERT_EQ(r.nfreq, want.nfreq);
        // (At 1e8 the grid of shifts itself is rounded to 1.5e-8.)
        const double tol = s.tolerance();
        int differ = 0;
        for (size_t i = 1; i <= static_cast<size_t>(r.ntau); ++i)
            EXPECT_TRUE(sameresult((r.tau[i] - s.offset) / s.scale, want.tau[i], tol, 100));
        for (size_t i = 1; i < r.all.size(); ++i)
            for (size_t j = 1; j <= static_cast<size_t>(r.nfreq); ++j) {
                // Z is a ratio of sums of squares: compared on the scale of 1.
                differ += !sameresult(r.all[i][j], want.all[i][j], tol, 1);
            }
        EXPECT_EQ(differ, 0);
    }
    // The last point of the grid lies a whole number of steps from the first: it stays where the
    // step sum rounds above it (at scale 1 and 1e-6 for these spans, at 1e6 and 1e8 as offsets).
    const struct {
        double t1, tn;
    } spans[] = {{21.6599, 123.4197},      {93.6441e-6, 195.4023e-6}, {67.8176e-6, 190.417e-6},
                 {0.3 + 1e6, 123.7 + 1e6}, {0.3 + 1e8, 123.7 + 1e8},  {10.6878e6, 128.1287e6}};
    for (const auto& sp : spans) {
        TarrayD tau;
        int ntau = 0;
        double step = 0;
        maketau(sp.t1, sp.tn, tau, ntau, step);
        EXPECT_EQ(ntau, 401) << sp.t1;
    }
    // Times in the wrong order still give the single point of the Part's loop.
    TarrayD tau;
    int ntau = 0;
    double step = 0;
    maketau(10, 2, tau, ntau, step);
    EXPECT_EQ(ntau, 1);
}

// The fit has a constant term: the level of the values (here not detrended) changes no Z.
TEST(WwzCompute, ZDoesNotDependOnTheLevelOfTheValues) {
    Twwzcase w;
    // Every 40th shift is enough to see the sums.
    TarrayD some(1, 0.0);
    for (size_t i = 1; i <= static_cast<size_t>(w.ntau); i += 40)
        some.push_back(w.tau[i]);
    const int nsome = static_cast<int>(some.size()) - 1;
    TarrayDD want(static_cast<size_t>(nsome) + 1, TarrayD(static_cast<size_t>(w.nfreq) + 1, 0.0)), got = want;
    for (const double level : {1e4, 1e6, 1e8}) {
        SCOPED_TRACE(level);
        TarrayD x = w.x;
        for (size_t d = 1; d < x.size(); ++d)
            x[d] += level;
        const TarrayD back = carriedback(w.x, {level, 1});
        ASSERT_TRUE(wwt(w.t, back, 40, some, nsome, w.freq, w.nfreq, getcon(), want, {}, {}));
        ASSERT_TRUE(wwt(w.t, x, 40, some, nsome, w.freq, w.nfreq, getcon(), got, {}, {}));
        int differ = 0;
        for (size_t i = 1; i <= static_cast<size_t>(nsome); ++i)
            for (size_t j = 1; j <= static_cast<size_t>(w.nfreq); ++j)
                differ += !sameresult(got[i][j], want[i][j], 1e-9, 1);
        EXPECT_EQ(differ, 0);
    }
}

TEST(WwzCompute, CancelStopsBetweenRows) {
    Twwzcase w;
    EXPECT_FALSE(w.run(nullptr, [] { return true; }));
    EXPECT_EQ(w.all[1][1], -1.0);
}

} // namespace
