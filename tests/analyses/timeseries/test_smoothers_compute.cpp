// The simple smoothers against R's filter and runmed and SciPy's savgol_coeffs.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/timeseries/smoothers.h"

namespace {

const TarrayD smoothy{0, 1, 3, 2, 5, 4, 6, 8, 7, 9, 12, 10, 11};
constexpr int smoothn = 12;

struct InteriorPeer {
    Tsmoother kind;
    int N;
    std::vector<double> values; // rows 1..12; NaN where the peer gives none
};

TEST(Smoothers, InteriorMatchesR) {
    const double na = NAN;
    // R 4.2: filter(y, rep(1/3, 3)), filter(y, rep(1/5, 5)), runmed(y, 3), runmed(y, 5).
    const InteriorPeer peers[] = {
        {Tsmoother::movingaverage, 3, {na, 2, 10 / 3.0, 11 / 3.0, 5, 6, 7, 8, 28 / 3.0, 31 / 3.0, 11, na}},
        {Tsmoother::movingaverage, 5, {na, na, 3, 4, 5, 6, 6.8, 8.4, 9.2, 9.8, na, na}},
        {Tsmoother::movingmedian, 3, {na, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, na}},
        {Tsmoother::movingmedian, 5, {na, na, 3, 4, 5, 6, 7, 8, 9, 10, na, na}},
    };
    for (const InteriorPeer& p : peers) {
        TarrayD out;
        smoothseries(p.kind, smoothy, smoothn, p.N, 0, 1, out);
        for (int i = 1; i <= smoothn; ++i)
            if (!std::isnan(p.values[i - 1])) {
                EXPECT_NEAR(out[i], p.values[i - 1], 1e-12) << "row " << i << " N " << p.N;
            }
    }
    // The window shrinks at the ends.
    TarrayD out;
    smoothseries(Tsmoother::movingaverage, smoothy, smoothn, 5, 0, 1, out);
    EXPECT_NEAR(out[1], 2, 1e-12);
    EXPECT_NEAR(out[12], 11, 1e-12); // (12 + 10 + 11) / 3
}

TEST(Smoothers, ExponentialMatchesRecursiveFilter) {
    // R 4.2: filter(0.5 * y, 0.5, method = "recursive", init = y[1]).
    const double r[] = {1, 2, 2, 3.5, 3.75, 4.875, 6.4375, 6.71875, 7.859375, 9.929688, 9.964844, 10.482422};
    TarrayD out;
    smoothseries(Tsmoother::ar1, smoothy, smoothn, 3, 0.5, 1, out);
    for (int i = 1; i <= smoothn; ++i)
        EXPECT_NEAR(out[i], r[i - 1], 1e-6);
    smoothseries(Tsmoother::ar1, smoothy, smoothn, 3, 0, 1, out);
    for (int i = 1; i <= smoothn; ++i)
        EXPECT_EQ(out[i], smoothy[i]);
}

TEST(Smoothers, SavitzkyGolayWeightsMatchSciPy) {
    // SciPy 1.10: savgol_coeffs(5, 2) and savgol_coeffs(7, 4), offsets -h..h.
    const std::vector<double> c52{-0.0857142857, 0.3428571429, 0.4857142857, 0.3428571429, -0.0857142857};
    const std::vector<double> c74{0.0216450216, -0.1298701299, 0.3246753247, 0.5670995671,
                                  0.3246753247, -0.1298701299, 0.0216450216};
    for (const auto& [N, m, peer] : {std::tuple{5, 2, c52}, std::tuple{7, 4, c74}}) {
        TarrayD c(static_cast<size_t>(N) + 1, 0.0);
        const int h = N / 2;
        savgol(c, N, h, h, 0, m);
        for (int k = -h; k <= h; ++k)
            EXPECT_NEAR(k <= 0 ? c[1 - k] : c[N - k + 1], peer[k + h], 1e-9);
        // Applied in the interior.
        TarrayD out;
        smoothseries(m == 2 ? Tsmoother::savgol2 : Tsmoother::savgol4, smoothy, smoothn, N, 0, 1, out);
        double s = 0;
        for (int k = -h; k <= h; ++k)
            s += peer[k + h] * smoothy[6 + k];
        EXPECT_NEAR(out[6], s, 1e-9);
    }
    // Three points: a parabola through 3 points, a quartic through 5: the data come back.
    for (Tsmoother kind : {Tsmoother::savgol2, Tsmoother::savgol4}) {
        TarrayD out;
        smoothseries(kind, smoothy, smoothn, 3, 0, 1, out);
        for (int i = 1; i <= smoothn; ++i)
            EXPECT_NEAR(out[i], smoothy[i], 1e-9);
    }
}

TEST(Smoothers, MissingValuesStayMissingAndAreSkipped) {
    TarrayD y = smoothy;
    y[5] = MISSING;
    for (Tsmoother kind : {Tsmoother::movingaverage, Tsmoother::gaussian, Tsmoother::movingmedian, Tsmoother::ar1,
                           Tsmoother::savgol2, Tsmoother::savgol4, Tsmoother::nonlocalmeans}) {
        TarrayD out;
        smoothseries(kind, y, smoothn, 3, 0.5, 2, out);
        EXPECT_EQ(out[5], MISSING);
        for (int i = 1; i <= smoothn; ++i)
            if (i != 5) {
                EXPECT_TRUE(std::isfinite(out[i]) && out[i] != MISSING) << static_cast<int>(kind) << " " << i;
            }
    }
    TarrayD out;
    smoothseries(Tsmoother::movingaverage, y, smoothn, 3, 0, 1, out);
    EXPECT_NEAR(out[4], 3.5, 1e-12); // (2 + 5) / 2
    smoothseries(Tsmoother::ar1, y, smoothn, 3, 0.5, 1, out);
    EXPECT_NEAR(out[6], 0.5 * 6 + 0.5 * 3.5, 1e-12); // continues from the value before the gap
}

TEST(Smoothers, GaussianAndNonLocalMeans) {
    // Gaussian, 3 points: sigma = 2/5, neighbours weighted exp(-1 / 0.32).
    TarrayD out;
    smoothseries(Tsmoother::gaussian, smoothy, smoothn, 3, 0, 1, out);
    const double w = std::exp(-1 / 0.32);
    EXPECT_NEAR(out[2], (w * 1 + 3 + w * 2) / (1 + 2 * w), 1e-12);
    EXPECT_NEAR(out[1], (1 + w * 3) / (1 + w), 1e-12);
    // Non-local means with 5 points (h' = 2): the first 3 and the last 2 values are kept; a huge
    // lambda averages the values within n div 2 of each point.
    smoothseries(Tsmoother::nonlocalmeans, smoothy, smoothn, 5, 0, 1e6, out);
    for (int i : {1, 2, 3, 11, 12})
        EXPECT_EQ(out[i], smoothy[i]);
    double s = 0;
    for (int k = 1; k <= 12; ++k)
        s += smoothy[k];
    EXPECT_NEAR(out[6], s / 12, 1e-6); // offsets -6..6 cover the whole series from row 6
    // A small lambda keeps the point itself.
    smoothseries(Tsmoother::nonlocalmeans, smoothy, smoothn, 5, 0, 1e-3, out);
    EXPECT_NEAR(out[7], smoothy[7], 1e-9);
}

} // namespace
