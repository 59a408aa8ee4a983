// The short-time Fourier transform: the spectrogram of each classical window against NumPy FFTs
// of the weighted, zero-padded segments, the peak of a sinusoid, the multitaper's last bin, the
// blocks of 200 positions and the image of a series without power.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "analyses/timeseries/stft.h"
#include "numlib/fft.h"
#include "numlib/stats.h"

namespace {

// y_t = sin(0.9 t) + 0.3 cos(0.05 t²), t = 1..64, the tenth value filled in from its neighbours,
// then detrended (as the window does).
TarrayD stftseries() {
    TarrayD y(65, 0.0), t(65, 0.0);
    for (int i = 1; i <= 64; ++i) {
        t[static_cast<size_t>(i)] = i;
        y[static_cast<size_t>(i)] = std::sin(0.9 * i) + 0.3 * std::cos(i * i * 0.05);
    }
    y[10] = MISSING;
    interpolatemissing(y);
    detrend(t, y, 64);
    return y;
}

TEST(StftCompute, ClassicalWindowsMatchNumPy) {
    // NumPy 1.24: |ifft(segment · w, 4W) · 4W / (8W)|², W = 32, at (position, bin).
    const TarrayD y = stftseries();
    const int at[4][2] = {{1, 0}, {20, 9}, {40, 30}, {64, 63}};
    const double peer[5][4] = {
        {2.0622620481944237e-05, 5.258212898060413e-05, 4.2125693542097688e-05, 5.096752067069975e-06},
        {3.4679339432441668e-06, 2.7725755516284462e-06, 1.5157088624922218e-05, 3.8062785791997602e-06},
        {8.7869516468511623e-06, 4.5720752257907377e-07, 5.487416772913606e-06, 3.6023773169834763e-06},
        {9.5507824376506033e-06, 1.3809843427866882e-07, 6.6827545024730511e-06, 3.7071286597015689e-06},
        {1.9541569715345499e-05, 8.4099459254644038e-06, 3.0344854921733354e-06, 3.6631661039266772e-06}};
    for (int w = 0; w < 5; ++w) {
        TarrayDD p;
        spectrogram(y, 64, 32, w, p, nullptr);
        ASSERT_EQ(p.size(), 65u);
        ASSERT_EQ(p[1].size(), 65u);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(p[static_cast<size_t>(at[i][0])][static_cast<size_t>(at[i][1])], peer[w][i], 1e-9 * peer[w][i])
                << "window " << w << " case " << i;
    }
}

TEST(StftCompute, SinusoidPeaksInItsBin) {
    // f = 0.1 cycles per sample, W = 64: the bin nearest 4W·f = 25.6 is 26, at every position
    // away from the ends, for the rectangle; five tapers spread it over their band (±3/W, 12
    // bins); the multitaper's last bin is 0.
    TarrayD y(301, 0.0);
    for (int t = 1; t <= 300; ++t)
        y[static_cast<size_t>(t)] = std::sin(2 * std::numbers::pi * 0.1 * t);
    for (const int window : {0, 7}) {
        TarrayDD p;
        std::vector<int> blocks;
        spectrogram(y, 300, 64, window, p, [&blocks](int C) { blocks.push_back(C); });
        EXPECT_EQ(blocks, std::vector<int>{200});
        for (const int C : {40, 150, 260}) {
            size_t best = 0;
            for (size_t m = 0; m < 128; ++m)
                if (p[static_cast<size_t>(C)][m] > p[static_cast<size_t>(C)][best])
                    best = m;
            if (window == 0)
                EXPECT_EQ(best, 26u) << C;
            else
                EXPECT_LE(std::abs(static_cast<int>(best) - 26), 12) << C;
        }
        if (window == 7) {
            for (const size_t C : {1, 150, 300})
                EXPECT_EQ(p[C][127], 0.0);
        }
    }
}

TEST(StftCompute, Image) {
    // log2 of the power relative to the largest, within 8 octaves, the highest bin in row 1.
    TarrayDD p{{}, {4, 1, 0, 1.0 / 1024}, {2, 0.5, -1, 8}};
    for (TarrayD& r : p)
        r.resize(5, 0.0);
    TarrayDD image;
    double lo = 0, hi = 0;
    stftimage(p, 2, 4, image, lo, hi);
    ASSERT_EQ(image.size(), 5u);
    // Column C, bin m at row 4 - m.
    for (size_t C = 1; C <= 2; ++C) {
        const double values[4] = {C == 1 ? -1.0 : -2.0, C == 1 ? -3.0 : -4.0, -8.0, C == 1 ? -8.0 : 0.0};
        for (size_t m = 0; m < 4; ++m)
            EXPECT_EQ(image[4 - m][C], values[m]) << C << " " << m;
    }
    EXPECT_EQ(lo, -8.0);
    EXPECT_EQ(hi, 0.0);
    // No power at all (a constant series): the lowest colour everywhere, no division by 0.
    TarrayD flat(65, 0.0);
    TarrayDD zero;
    spectrogram(flat, 64, 32, 0, zero, nullptr);
    stftimage(zero, 64, 64, image, lo, hi);
    EXPECT_EQ(lo, -8.0);
    EXPECT_EQ(hi, -8.0);
    EXPECT_EQ(image[1][1], -8.0);
}

} // namespace
