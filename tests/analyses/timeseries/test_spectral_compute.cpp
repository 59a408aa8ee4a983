// Compute modules of the Lomb periodogram, the multitaper window and the Walsh transform, against
// SciPy/NumPy on the same series and against the direct Walsh sums.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/mtspectrum.h"
#include "analyses/timeseries/walsh.h"
#include "numlib/fft.h"

namespace {

// An unevenly sampled series of 40 points: times i + 0.3 sin(1.7 i); with signal, two sinusoids
// and a little deterministic noise, else noise only.
void lombseries(bool signal, TarrayD& t, TarrayD& y) {
    const int n = 40;
    t.assign(n + 1, 0.0);
    y.assign(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        t[i] = i + 0.3 * std::sin(i * 1.7);
        y[i] = signal ? std::sin(2 * M_PI * 0.13 * t[i]) + 0.5 * std::cos(2 * M_PI * 0.31 * t[i]) +
                            0.2 * std::sin(i * i * 0.37)
                      : std::sin(i * i * 0.37) + 0.5 * std::sin(static_cast<double>(i) * i * i * 0.11);
    }
}

TEST(Lomb, MatchesSciPyLombscargle) {
    TarrayD t, y, px, py;
    lombseries(true, t, y);
    prepareperiodogram(t, y, 40);
    int nout = 0, jmax = 0;
    double prob = 0, sig001 = 0, sig005 = 0;
    period(t, y, 40, 8, 2, px, py, nout, jmax, prob, sig001, sig005);
    ASSERT_EQ(nout, 320);
    ASSERT_EQ(px.size(), 321u);
    // SciPy 1.10 lombscargle(t, y - mean, 2 pi f) / var(y, ddof=1) on the prepared series.
    const struct {
        int i;
        double f, p;
    } peer[] = {{1, 0.0032524029449977052, 0.00021470863524577165}, {7, 0.02276682061498394, 0.18954691397641416},
                {52, 0.16912495313988068, 0.7870459403778639},      {100, 0.32524029449977054, 0.7332928279307956},
                {160, 0.5203844711996328, 0.024758532523100174},    {320, 1.0407689423992657, 1.0142087712346552}};
    for (const auto& c : peer) {
        EXPECT_NEAR(px[c.i], c.f, 1e-12 * c.f) << c.i;
        EXPECT_NEAR(py[c.i], c.p, 1e-8 * std::max(c.p, 1e-3)) << c.i;
    }
    // The peak and the small-probability form effm·exp(-pymax); the two levels.
    EXPECT_EQ(jmax, 40);
    EXPECT_NEAR(py[jmax], 15.12963269228427, 1e-8);
    EXPECT_NEAR(prob, 2.1496808889077558e-05, 1e-12);
    EXPECT_NEAR(sig001, 8.987196820661971, 1e-12);
    EXPECT_NEAR(sig005, 7.352542449677127, 1e-12);
}

TEST(Lomb, NoiseGivesTheExactProbabilityForm) {
    TarrayD t, y, px, py;
    lombseries(false, t, y);
    prepareperiodogram(t, y, 40);
    int nout = 0, jmax = 0;
    double prob = 0, sig001 = 0, sig005 = 0;
    period(t, y, 40, 8, 2, px, py, nout, jmax, prob, sig001, sig005);
    // SciPy as above: peak 55, power 4.1332; effm·exp(-p) = 1.28 > 0.01, so 1 - (1 - exp(-p))^effm.
    EXPECT_EQ(jmax, 55);
    EXPECT_NEAR(py[jmax], 4.133222114073771, 1e-8);
    EXPECT_NEAR(prob, 0.7255215181524659, 1e-8);
}

TEST(Lomb, TwoPointsProgressAndCancel) {
    TarrayD t{0, 1, 3}, y{0, 2, 5}, px, py;
    int nout = 0, jmax = 1;
    double prob = 0, sig001 = 0, sig005 = 0;
    period(t, y, 2, 8, 2, px, py, nout, jmax, prob, sig001, sig005);
    EXPECT_EQ(nout, 16);
    EXPECT_DOUBLE_EQ(px[16], 16 / 16.0); // up to n/tdif

    // Progress every 100 frequencies; a cancel stops at the next frequency.
    lombseries(true, t, y);
    prepareperiodogram(t, y, 40);
    std::vector<int> percents;
    period(t, y, 40, 8, 2, px, py, nout, jmax, prob, sig001, sig005, [&](int p) { percents.push_back(p); });
    EXPECT_EQ(percents, (std::vector<int>{31, 62, 93}));
    percents.clear();
    py.assign(1, 0.0);
    period(
        t, y, 40, 8, 2, px, py, nout, jmax, prob, sig001, sig005, [&](int p) { percents.push_back(p); },
        [&] { return !percents.empty(); });
    EXPECT_EQ(percents, std::vector<int>{31});
    EXPECT_GT(py[99], 0.0);
    EXPECT_EQ(py[101], 0.0);
}

TEST(Lomb, OnlyASeriesFlatToRoundingHasNoVariance) {
    // t = 1..64 on the level 1e6: a sine of amplitude 1e-7 (about 860 units in the last place of
    // 1e6) is a signal; the level alone, or with a few units in the last place of rounding noise,
    // or a straight line, is flat.
    const struct {
        const char* name;
        double amplitude; // of sin(2 pi t / 8)
        int ulps;         // rounding noise: (t mod 5) - 2 units in the last place of the level
        double slope;
        bool flat;
    } cases[] = {{"small sine", 1e-7, 0, 0, false},
                 {"constant", 0, 0, 0, true},
                 {"rounding noise", 0, 1, 0, true},
                 {"line", 0, 0, 1e3, true},
                 {"line with rounding noise", 0, 1, 1e3, true}};
    const int n = 64;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayD t(n + 1, 0.0), y(n + 1, 0.0);
        double scale = 0;
        for (int i = 1; i <= n; ++i) {
            t[i] = i;
            y[i] = 1e6 + c.slope * i + c.amplitude * std::sin(2 * M_PI * i / 8);
            for (int u = 0; u < std::abs(c.ulps * (i % 5 - 2)); ++u)
                y[i] = std::nextafter(y[i], i % 5 > 2 ? INFINITY : 0.0);
            scale = std::max(scale, std::abs(y[i]));
        }
        prepareperiodogram(t, y, n);
        EXPECT_EQ(flatseries(y, n, scale), c.flat);
        if (c.flat)
            continue;
        // SciPy 1.10 lombscargle on the series less its mean and least-squares line, divided by
        // its variance (ddof 1): the peak at 0.125 with power 31.2314.
        TarrayD px, py;
        int nout = 0, jmax = 0;
        double prob = 0, sig001 = 0, sig005 = 0;
        period(t, y, n, 8, 1, px, py, nout, jmax, prob, sig001, sig005);
        EXPECT_NEAR(px[jmax], 0.125, 1e-12);
        EXPECT_NEAR(py[jmax], 31.2314, 0.05);
    }
}

// A series of 100 samples: a sinusoid at 0.2 cycles per sample, a trend and deterministic noise.
TarrayD mtseries() {
    TarrayD x(101, 0.0);
    for (int i = 1; i <= 100; ++i)
        x[i] = std::sin(2 * M_PI * 0.2 * i) + 0.3 * std::cos(i * i * 0.05) + 0.01 * i;
    return x;
}

TEST(MultitaperSpectrum, SizesLevelsAndPeriodogramsMatchNumPy) {
    TarrayD x = mtseries(), pos(101);
    for (int i = 1; i <= 100; ++i)
        pos[i] = i;
    detrend(pos, x, 100);
    Tmultitaperresult r;
    multitaperspectrum(x, 100, 5, r);
    EXPECT_EQ(r.klen, 256);
    EXPECT_EQ(r.nf, 129);
    EXPECT_EQ(r.h, 3);
    EXPECT_EQ(r.p95level, 4.46);
    EXPECT_EQ(r.p99level, 8.65);
    EXPECT_DOUBLE_EQ(r.freqvec[129], 0.5);
    // NumPy 1.24: |rfft(taper·d, 256)|² / n² and its mean over 3 bins each side (bins 1 .. 127).
    const struct {
        int k;
        double p, s;
    } peer[] = {{0, 2.8288901922968118e-05, 0.0004736417851396299},  {1, 0.0005736124465864982, 0.0003983531643808884},
                {10, 0.0002900838366892983, 0.00020262811411452048}, {51, 0.23492950977386476, 0.08431818507915305},
                {52, 0.17607186460414664, 0.08488120757135083},      {90, 0.0002438295677806565, 0.0005608364380841054},
                {128, 0.0003908535147156115, 0.0002466919964320534}};
    for (const auto& c : peer) {
        EXPECT_NEAR(r.naive_spec2[c.k + 1], c.p, 1e-10 * c.p + 1e-18) << c.k;
        EXPECT_NEAR(r.smoothspec[c.k + 1], c.s, 1e-10 * c.s) << c.k;
    }
    // The multitaper spectrum peaks within the bandwidth W = 3/n of the sinusoid's frequency, and
    // the harmonic F test marks the line (51/256 ≈ 0.2).
    int peak = 1;
    for (int i = 2; i <= r.nf; ++i)
        if (r.spec[i] > r.spec[peak])
            peak = i;
    EXPECT_NEAR(r.freqvec[peak], 0.2, 0.03);
    EXPECT_GT(r.Fvalues[52], r.p99level);

    const struct {
        int K;
        double p95, p99;
    } levels[] = {{3, 6.94, 18.0}, {4, 5.14, 10.92}, {5, 4.46, 8.65}};
    for (const auto& l : levels) {
        double p95 = 0, p99 = 0;
        multitaperlevels(l.K, p95, p99);
        EXPECT_EQ(p95, l.p95);
        EXPECT_EQ(p99, l.p99);
    }
}

TEST(MultitaperSpectrum, Helpers) {
    const int pow2[][2] = {{1, 2}, {2, 2}, {3, 4}, {100, 128}, {128, 128}, {129, 256}};
    for (const auto& c : pow2)
        EXPECT_EQ(get_pow_2(c[0]), c[1]) << c[0];
    // n = 100, 5%: l = trunc(4.9) = 4; the ends rise over 5 points, the middle is 1.
    EXPECT_EQ(get_cos_taper(100, -1, 0.05), 0.0);
    EXPECT_EQ(get_cos_taper(100, 101, 0.05), 0.0);
    EXPECT_EQ(get_cos_taper(100, 0, 0.05), 0.0);
    EXPECT_DOUBLE_EQ(get_cos_taper(100, 2, 0.05), 0.5 * (1 - std::cos(2 * M_PI / 5)));
    EXPECT_EQ(get_cos_taper(100, 50, 0.05), 1.0);
    EXPECT_DOUBLE_EQ(get_cos_taper(100, 97, 0.05), 0.5 * (1 - std::cos(2 * M_PI / 5)));
    TarrayD x{1, 2, 6, 100};
    EXPECT_EQ(remove_mean(x, 3), 3.0);
    EXPECT_EQ(x, (TarrayD{-2, -1, 3, 100}));
    EXPECT_EQ(remove_mean(x, 1), 0.0);
    EXPECT_EQ(x[0], -2.0);
}

TEST(Walsh, FastTransformEqualsTheDirectSums) {
    EXPECT_EQ(walsh(0, 0.7), 1);
    EXPECT_EQ(walsh(1, 0.25), 1);
    EXPECT_EQ(walsh(1, 0.5), 0);
    EXPECT_EQ(walsh(3, 0.25), 0); // +-+- at quarters
    EXPECT_EQ(walsh(3, 0.5), 1);
    uint32_t state = 12345;
    for (int n = 1; n <= 1024; n *= 2) {
        TarrayI x(n + 1, 0);
        for (int i = 1; i <= n; ++i) {
            state = state * 1103515245u + 12345u;
            x[i] = static_cast<int32_t>(state >> 16) % 2001 - 1000;
        }
        TarrayD direct(n + 1, 0.0), fast(n + 1, 0.0);
        WT(x, direct, n);
        fastWT(x, fast, n);
        EXPECT_EQ(direct, fast) << n;
    }
}

TEST(Walsh, SpectrumCases) {
    const struct {
        TarrayD vec;
        int N, peak;
        double peakseq, peakpow, pow0;
    } cases[] = {
        {{0, 1, 0, 1, 0}, 4, 3, 0.5, 1.0, 0.0}, // alternation: all power at sequency 0.5
        // Five values padded to 8; SciPy 1.10 hadamard(8) rows in sequency order give the powers
        // 0.015625, 0.15625, 0.40625, 0.03125, 0.015625.
        {{0, 1, 1, 0, 0, 1}, 8, 3, 0.25, 0.40625, 0.015625},
        {{0, 0.5, 0.5, 0.5, 0.5}, 4, 2, 0.25, 0.0, 0.0},  // 0.5 enters as 0
        {{0, 2, 2, 2, 2}, 4, 2, 0.25, 0.0, 9.0},          // 2 enters as 3
        {{0, 1.5, 0.5, 0.5, -0.5}, 4, 2, 0.25, 1.0, 0.0}, // +2, 0, 0, -2: equal powers at 1/4 and 1/2
    };
    for (const auto& c : cases) {
        Twalshresult r;
        walshspectrum(c.vec, static_cast<int>(c.vec.size()) - 1, r);
        EXPECT_EQ(r.N, c.N);
        EXPECT_EQ(r.xaxis.size(), static_cast<size_t>(c.N / 2 + 2));
        EXPECT_EQ(r.peak, c.peak);
        EXPECT_EQ(r.xaxis[r.peak], c.peakseq);
        EXPECT_DOUBLE_EQ(r.sequency[r.peak], c.peakpow);
        EXPECT_DOUBLE_EQ(r.sequency[1], c.pow0);
    }
}

} // namespace
