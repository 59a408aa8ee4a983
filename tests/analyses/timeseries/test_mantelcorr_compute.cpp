// The Mantel correlogram, its spectrum and the similarity scalogram, by transcription of the
// definitions on small similarity matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/timeseries/mantelcorr.h"

namespace {

// A symmetric similarity matrix with s(a, b) = f(a, b) off the diagonal and 1 on it.
TarrayDD simmatrix(int M) {
    TarrayDD c = makematrix(M, M, 1.0);
    for (int a = 1; a <= M; ++a)
        for (int b = 1; b <= M; ++b)
            if (a != b)
                c[static_cast<size_t>(a)][static_cast<size_t>(b)] = 1.0 / (1 + std::abs(a - b)) + 0.01 * (a + b);
    return c;
}

TEST(Mantelcorr, CorrelogramAndSpectrum) {
    // Two rows: lags 0 and 1; one frequency, whose power is 0.
    TarrayD r, specy;
    TarrayDD c = simmatrix(2);
    mantelcorrelogram(c, 2, r);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1], 1.0);
    EXPECT_NEAR(r[2], 0.5 + 0.03, 1e-12);
    correlogramspectrum(r, 2, specy);
    ASSERT_EQ(specy.size(), 2u);
    EXPECT_NEAR(specy[1], 0.0, 1e-15);

    // Five rows: lags 0..2 and frequencies 0 and 1.
    c = simmatrix(5);
    mantelcorrelogram(c, 5, r);
    ASSERT_EQ(r.size(), 4u);
    double lag2 = 0;
    for (int j = 1; j <= 3; ++j)
        lag2 += c[static_cast<size_t>(j + 2)][static_cast<size_t>(j)];
    EXPECT_NEAR(r[3], lag2 / 3, 1e-12);
    const TarrayD before = r;
    correlogramspectrum(r, 3, specy);
    EXPECT_EQ(r, before); // the correlogram is not demeaned in place
    ASSERT_EQ(specy.size(), 3u);
    const double mean = (r[1] + r[2] + r[3]) / 3;
    double s = 0;
    for (int k = 0; k < 3; ++k)
        s += std::cos(M_PI * k / 3) * (r[static_cast<size_t>(k) + 1] - mean);
    EXPECT_NEAR(specy[1], 0.0, 1e-15);
    EXPECT_NEAR(specy[2], std::fabs(s) / 3, 1e-15);

    // A missing similarity is left out of its lag's mean.
    c[3][2] = MISSING;
    mantelcorrelogram(c, 5, r);
    EXPECT_NEAR(r[2], (c[2][1] + c[4][3] + c[5][4]) / 3, 1e-12);
}

TEST(Mantelcorr, ScalogramMidpointsAndSmoothing) {
    const int M = 9;
    const TarrayDD c = simmatrix(M);
    TarrayDD w2;
    double lo = 0, hi = 0;
    similarityscalogram(c, M, w2, lo, hi);
    EXPECT_NEAR(lo, 1.0 / 9 + 0.01 * 10, 1e-12); // the pair (1, 9)
    EXPECT_NEAR(hi, 1.0, 1e-12);
    ASSERT_EQ(w2.size(), static_cast<size_t>(M) + 1);
    // Distances below 4 keep their own value; an odd distance rounds the midpoint down.
    EXPECT_EQ(w2[1][1], c[2][1]);
    EXPECT_EQ(w2[3][2], c[4][1]); // pair (1, 4): midpoint 2.5 -> 2
    EXPECT_EQ(w2[2][2], c[3][1]); // pair (1, 3): midpoint 2
    EXPECT_EQ(w2[1][M], MISSING); // no pair of distance 1 has its midpoint at the last row
    EXPECT_EQ(w2[2][1], MISSING);
    // Distance 4: positions 3..7, each smoothed over its neighbours +-1 with weights exp(-o^2).
    const double e1 = std::exp(-1.0);
    auto W4 = [&](int p) { return c[static_cast<size_t>(p + 2)][static_cast<size_t>(p - 2)]; };
    EXPECT_NEAR(w2[4][3], (W4(3) + e1 * W4(4)) / (1 + e1), 1e-12); // position 2 has no pair
    EXPECT_NEAR(w2[4][5], (e1 * W4(4) + W4(5) + e1 * W4(6)) / (1 + 2 * e1), 1e-12);
    EXPECT_EQ(w2[4][2], MISSING);
    // Distance 8: the one pair (1, 9) at position 5.
    EXPECT_EQ(w2[8][5], c[9][1]);
}

} // namespace
