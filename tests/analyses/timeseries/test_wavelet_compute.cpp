// The continuous wavelet transform: the mother wavelets' Fourier factors, the transform, cone and
// significance against a NumPy transcription of the formulas, and the window's computation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "analyses/timeseries/wavelet.h"
#include "numlib/random.h"

namespace {

// y_t = sin(0.37 t) + 0.5 cos(0.11 t²) + 0.02 t, t = 1..40.
TarrayD waveletseries() {
    TarrayD y(41, 0.0);
    for (int t = 1; t <= 40; ++t)
        y[static_cast<size_t>(t)] = std::sin(0.37 * t) + 0.5 * std::cos(t * t * 0.11) + 0.02 * t;
    return y;
}

struct Twaveletcase {
    TarrayDD re, im;
    TarrayD scale, period, coi;
};

Twaveletcase runwavelet(const TarrayD& y, int n, int mother, double param, int J, int npad) {
    Twaveletcase r{TarrayDD(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(J) + 1, 0.0)),
                   TarrayDD(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(J) + 1, 0.0)),
                   TarrayD(static_cast<size_t>(J) + 1, 0.0), TarrayD(static_cast<size_t>(J) + 1, 0.0),
                   TarrayD(static_cast<size_t>(n) + 1, 0.0)};
    WAVELET(n, y, 1, mother, param, 2, 0.0625, J, npad, r.re, r.im, r.scale, r.period, r.coi);
    return r;
}

TEST(WaveletCompute, FourierFactorsAndConeFactors) {
    // The Fourier factor (period / scale) and cone factor of the four wavelets the window offers.
    const struct {
        int mother;
        double param, ff, coi1;
    } cases[] = {{0, 6, 1.03304, 0.73047}, {1, 4, 1.39626, 1.97461},  {2, 2, 3.97384, 2.80993},
                 {2, 6, 2.46447, 1.74264}, {0, -1, 1.03304, 0.73047}, {2, -1, 3.97384, 2.80993}};
    TarrayD kwave(9, 0.0), daughter(16, 7.0);
    for (const auto& c : cases) {
        double period1 = 0, coi1 = 0;
        wave_function(8, 1, c.mother, c.param, 3.0, kwave, period1, coi1, daughter);
        EXPECT_NEAR(period1 / 3.0, c.ff, 5e-6) << c.mother << " " << c.param;
        EXPECT_NEAR(coi1, c.coi1, 5e-6) << c.mother << " " << c.param;
    }
    EXPECT_EQ(factoril(0), 1.0);
    EXPECT_EQ(factoril(-2), 1.0);
    EXPECT_EQ(factoril(7), 5040.0);
}

TEST(WaveletCompute, TransformMatchesNumPy) {
    // NumPy 1.24 transcription of the transform: W = (2/npad)·fft(D·Y), Y = npad·ifft(y − mean),
    // npad 128, s0 = 2, dj = 1/16, 53 scales (the window's choice for N = 40).
    const TarrayD y = waveletseries();
    const struct {
        int mother;
        double param;
        double re[4], im[4], periodJ, coi20;
    } cases[] = {
        {0,
         6,
         {0.056960197939860915, 0.6207384811054274, -0.45626363596715414, 3.7222932674189861},
         {-0.11436618245155693, 0.6178431950661043, -0.34807695239631276, -0.091513395427935684},
         19.656045696188436,
         13.878971203118503},
        {1,
         4,
         {-0.031593372969528168, 0.99133656258612235, 2.611447275457969, 2.6689145630364597},
         {0.20308441186913828, 0.47008020362999792, 1.28732724345839, -0.64871290810531479},
         26.56714194552363,
         37.517678144448425},
        {2,
         2,
         {0.58914716926095989, 1.498594205676901, 0.46776783552425294, 2.2911857386529233},
         {0, 0, 0, 0},
         75.611411521966517,
         53.388591955909519},
        {2,
         6,
         {-0.1197862149325104, 0.71356881732109068, 6.5859470324971623, 2.777085605648046},
         {0, 0, 0, 0},
         46.892206800212669,
         33.110199166713933},
    };
    const int cells[4][2] = {{1, 1}, {7, 10}, {20, 33}, {40, 53}};
    for (const auto& c : cases) {
        const Twaveletcase r = runwavelet(y, 40, c.mother, c.param, 53, 128);
        for (int i = 0; i < 4; ++i) {
            const size_t t = static_cast<size_t>(cells[i][0]), j = static_cast<size_t>(cells[i][1]);
            EXPECT_NEAR(r.re[t][j], c.re[i], 1e-10) << c.mother << " " << c.param << " cell " << i;
            EXPECT_NEAR(r.im[t][j], c.im[i], 1e-10) << c.mother << " " << c.param << " cell " << i;
        }
        EXPECT_NEAR(r.period[53], c.periodJ, 1e-10);
        EXPECT_NEAR(r.scale[53], 2 * std::pow(2.0, 52 / 16.0), 1e-12);
        EXPECT_NEAR(r.coi[20], c.coi20, 1e-10);
        EXPECT_EQ(r.coi[1], 1e-5);
        EXPECT_EQ(r.coi[40], 1e-5);
    }
    // Odd n: the middle entry of the cone is the largest, coi1 · (n − 1)/2.
    const Twaveletcase odd = runwavelet(y, 39, 0, 6, 53, 128);
    EXPECT_NEAR(odd.coi[20], 0.73047 * 19, 1e-4);
    EXPECT_EQ(odd.coi[39], 1e-5);
}

TEST(WaveletCompute, SignificanceLevels) {
    // SciPy 1.10 chi2.isf(0.05, dof)/dof times the red-noise background with lag 0.5 (NumPy
    // transcription above); with lag 0 the level is the variance times 2.996 or 3.841. getchi2
    // stops within 0.001·p of the probability: within 5e-4 of the quantile.
    const TarrayD y = waveletseries();
    const double variance = 0.6504080896421619;
    const struct {
        int mother;
        double param, lag05first, lag05last, whitefactor;
    } cases[] = {{0, 6, 0.65094233093914478, 4.8604828832942673, 2.99573},
                 {1, 4, 0.7780624544831779, 5.259698816164259, 2.99573},
                 {2, 2, 3.4285153938231092, 7.3934972047845573, 3.84146}};
    for (const auto& c : cases) {
        const Twaveletcase r = runwavelet(y, 40, c.mother, c.param, 53, 128);
        TarrayD dof(54), theor(54), signif(54);
        int ierr = 0;
        WAVE_SIGNIF(40, y, 1, c.mother, 53, r.period, 0.5, 0.05, dof, theor, signif, ierr);
        EXPECT_EQ(ierr, 0);
        EXPECT_NEAR(signif[1], c.lag05first, 5e-4 * c.lag05first);
        EXPECT_NEAR(signif[53], c.lag05last, 5e-4 * c.lag05last);
        EXPECT_EQ(dof[1], c.mother == 2 ? 1 : 2);
        // A lag of 0 or below, and a level of 0 or below (taken as 0.05): white noise.
        WAVE_SIGNIF(40, y, 1, c.mother, 53, r.period, -0.3, 0, dof, theor, signif, ierr);
        for (const size_t j : {1, 27, 53}) {
            EXPECT_NEAR(theor[j], variance, 1e-12);
            EXPECT_NEAR(signif[j], variance * c.whitefactor, 5e-4 * variance * c.whitefactor);
        }
    }
}

TEST(WaveletCompute, WindowComputation) {
    // N = 32: 48 scales from 2 to 2·2^(47/16), transform length 128.
    EXPECT_EQ(waveletscales(32), 48);
    const struct {
        int n, npad;
    } pads[] = {{32, 128}, {63, 128}, {64, 256}, {1000, 2048}, {32767, 65536}, {32768, 131072}};
    for (const auto& p : pads)
        EXPECT_EQ(waveletpadding(p.n), p.npad) << p.n;
    // A cosine of period 12 peaks at the scale whose Fourier period (1.03304 s) is 12.
    TarrayD y(129, 0.0);
    for (int t = 1; t <= 128; ++t)
        y[static_cast<size_t>(t)] = std::cos(2 * std::numbers::pi * t / 12);
    Twaveletresult r;
    wavelettransform(y, 128, 0, true, 0, r);
    ASSERT_EQ(r.J, 80);
    EXPECT_EQ(r.npad, 512);
    int best = 1;
    for (int j = 1; j <= r.J; ++j)
        if (r.all[64][static_cast<size_t>(r.J - j + 1)] > r.all[64][static_cast<size_t>(r.J - best + 1)])
            best = j;
    EXPECT_NEAR(r.scale[static_cast<size_t>(best)] * 1.03304, 12, 12 * (std::pow(2.0, 1 / 16.0) - 1));
    EXPECT_GT(r.allsig[static_cast<size_t>(best)][64], 1);
    // The real part instead of the power: signed, its square within the power.
    Twaveletresult re;
    wavelettransform(y, 128, 0, false, 0, re);
    double lowest = 0;
    for (int t = 1; t <= 128; ++t) {
        const size_t at = static_cast<size_t>(r.J - best + 1);
        const double v = re.all[static_cast<size_t>(t)][at];
        EXPECT_LE(v * v, r.all[static_cast<size_t>(t)][at] * (1 + 1e-12) + 1e-300);
        lowest = std::min(lowest, v);
    }
    EXPECT_LT(lowest, -0.5);

    // A constant series: a transform of zeros, a level of 0 and a ratio of 0.
    TarrayD flat(33, 5.0);
    Twaveletresult z;
    wavelettransform(flat, 32, 3, true, 0.4, z);
    ASSERT_EQ(z.J, 48);
    for (const size_t j : {1, 24, 48}) {
        EXPECT_EQ(z.signif[j], 0.0);
        for (const size_t t : {1, 16, 32}) {
            EXPECT_EQ(z.all[t][j], 0.0);
            EXPECT_EQ(z.allsig[j][t], 0.0);
        }
    }
}

TEST(WaveletCompute, ConeEdges) {
    // The searches stay within 1..N; a scale above the cone everywhere gives no edge.
    TarrayD coi{0, 1e-5, 1, 2, 3, 2, 1, 1e-5};
    const struct {
        double s;
        int first, last;
    } cases[] = {{0.5, 2, 6}, {2, 3, 5}, {3, 4, 4}, {3.5, 0, 0}, {1e-6, 1, 7}};
    for (const auto& c : cases) {
        int w = -1, b = -1;
        coneedges(coi, 7, c.s, w, b);
        EXPECT_EQ(w, c.first) << c.s;
        EXPECT_EQ(b, c.last) << c.s;
    }
}

// The transform is twice the usual one (its power four times), while the background levels are
// those of the usual power: the window's levels are four times those levels. On white noise about
// 5% of the points well inside the cone then lie above the 5% level with every wavelet (with the
// background levels as they come, about 45% did with Morlet and Paul, about 30% with DOG).
TEST(WaveletCompute, WhiteNoiseIsRarelySignificant) {
    const int N = 1024;
    TarrayD y(N + 1, 0.0);
    setseed(-20261218);
    resetgasdev(0);
    gasdevfill(y, N);
    for (int basis = 0; basis < 4; ++basis) {
        Twaveletresult r;
        wavelettransform(y, N, basis, true, 0, r);
        int above = 0, count = 0;
        for (int j = 1; j <= r.J && r.scale[static_cast<size_t>(j)] <= 32; ++j)
            for (int t = N / 4; t <= 3 * N / 4; ++t, ++count)
                above += r.allsig[static_cast<size_t>(j)][static_cast<size_t>(t)] > 1;
        const double share = static_cast<double>(above) / count;
        EXPECT_GT(share, 0.01) << basis;
        EXPECT_LT(share, 0.10) << basis;
    }
}

} // namespace
