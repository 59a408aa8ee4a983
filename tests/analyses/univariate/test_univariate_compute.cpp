// The compute modules of the univariate windows against R and SciPy on the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "analyses/univariate/normality.h"
#include "analyses/univariate/onesample.h"
#include "analyses/univariate/unisummary.h"
#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

TarrayD vec1(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}
TarrayD sorted(TarrayD x) {
    heapsort(static_cast<int>(x.size()) - 1, x);
    return x;
}

const TarrayD x1 =
    vec1({2.1, 3.4, 1.9, 5.6, 4.4, 3.3, 2.8, 4.1, 3.9, 6.2, 2.5, 3.0, 4.8, 3.6, 2.2, 5.1, 3.8, 4.0, 2.9, 7.5});
const TarrayD x2 = vec1({0.2, 0.5, 0.3, 1.8, 0.9, 0.4, 3.7, 0.6, 0.25, 1.2, 0.35, 0.8, 5.9, 0.45, 0.7});
const TarrayD x3 = vec1({10.1, 9.8, 10.4, 10.0, 9.7, 10.2, 10.3, 12.9});

// ---- normality ------------------------------------------------------------------------------

struct NormalityPeer {
    const TarrayD* x;
    double w, pw, a2, pa2, d, jb, pjb;
};

TEST(NormalityTests, MatchRAndSciPy) {
    // R 4.2: shapiro.test, nortest::ad.test (A unadjusted, p of the adjusted statistic),
    // nortest::lillie.test (D); SciPy 1.10 stats.jarque_bera.
    const NormalityPeer peers[] = {
        {&x1, 0.9439869511, 0.2848697989, 0.3424350135, 0.4552771955, 0.1325107399, 2.443527166, 0.2947099628},
        {&x2, 0.6415621427, 6.294980014e-05, 2.202929321, 6.550334826e-06, 0.3097393227, 19.88328368, 4.812822087e-05},
        {&x3, 0.6451041505, 0.0005314060519, 1.287564658, 0.0009441165011, 0.3847025789, 7.66046758, 0.02170454073},
    };
    for (const auto& peer : peers) {
        const Tnormalityresult r = normalitytests(*peer.x, 99);
        ASSERT_TRUE(r.tested);
        EXPECT_EQ(r.n, static_cast<int>(peer.x->size()) - 1);
        // Same algorithm (AS R94) in both: agreement to the printed digits.
        EXPECT_NEAR(r.w, peer.w, 1e-8);
        EXPECT_NEAR(r.pw, peer.pw, 1e-6 * peer.pw);
        // Normal distribution function by AS 66 (about 1e-9) against R's pnorm.
        EXPECT_NEAR(r.a2, peer.a2, 1e-7);
        EXPECT_NEAR(r.pa2, peer.pa2, 1e-6 * peer.pa2);
        EXPECT_NEAR(r.l, peer.d, 1e-7);
        // Moments only, and the chi-square tail of 2 df.
        EXPECT_NEAR(r.jb, peer.jb, 1e-9 * peer.jb);
        EXPECT_NEAR(r.pjb, peer.pjb, 1e-7 * peer.pjb);
    }
}

TEST(NormalityTests, MonteCarloPFollowsTheSeededSequenceAndTheAsymptoticP) {
    setseed(-2);
    resetgasdev(0);
    const Tnormalityresult a = normalitytests(x1, 9999);
    gasdev(); // leaves a cached deviate, which the tests discard first
    setseed(-2);
    const Tnormalityresult b = normalitytests(x1, 9999);
    EXPECT_EQ(a.pa2mc, b.pa2mc);
    EXPECT_EQ(a.plmc, b.plmc);
    EXPECT_EQ(a.pjbmc, b.pjbmc);
    // With 9999 replicates the Monte Carlo p has a standard error below 0.005; the asymptotic
    // Anderson-Darling and Lilliefors p values are accurate to about 0.01 here.
    EXPECT_NEAR(a.pa2mc, a.pa2, 0.03);
    EXPECT_NEAR(a.plmc, a.pl, 0.04);
    // Clearly skewed: no simulated sample is as extreme.
    const Tnormalityresult s = normalitytests(x2, 9999);
    EXPECT_LT(s.pa2mc, 0.001);
    EXPECT_LT(s.pjbmc, 0.002);
}

TEST(NormalityTests, MissingValuesAreSkippedAndDegenerateSamplesGiveNoResult) {
    TarrayD withgaps = x1;
    withgaps.insert(withgaps.begin() + 3, MISSING);
    withgaps.push_back(MISSING);
    const Tnormalityresult a = normalitytests(withgaps, 9), b = normalitytests(x1, 9);
    EXPECT_EQ(a.n, 20);
    EXPECT_EQ(a.w, b.w);
    EXPECT_EQ(a.a2, b.a2);

    EXPECT_FALSE(normalitytests(vec1({3, 3, 3}), 99).tested);
    EXPECT_FALSE(normalitytests(vec1({3}), 99).tested);
    const Tnormalityresult empty = normalitytests(vec1({MISSING, MISSING}), 99);
    EXPECT_EQ(empty.n, 0);
    EXPECT_FALSE(empty.tested);
    // Two values are tested; Shapiro-Wilk leaves W = 1 and p = 1.
    const Tnormalityresult two = normalitytests(vec1({1, 2}), 99);
    ASSERT_TRUE(two.tested);
    EXPECT_EQ(two.w, 1.0);
    EXPECT_EQ(two.pw, 1.0);
    // No replicates at all does not fail.
    EXPECT_TRUE(normalitytests(x1, 0).tested);
    EXPECT_TRUE(normalitytests(x1, -5).tested);
}

// ---- summary statistics ---------------------------------------------------------------------

TEST(SummaryStatistics, MatchR) {
    // R 4.2: sum, mean, var, sd, median, quantile(type = 6), the sample skewness and kurtosis
    // formulas written out, exp(mean(log(x))).
    const Tunistats s = unistatistics(sorted(x1));
    EXPECT_EQ(s[urN], 20);
    EXPECT_EQ(s[urMin], 1.9);
    EXPECT_EQ(s[urMax], 7.5);
    const std::pair<Tunirow, double> expected[] = {{urSum, 77.1},
                                                   {urMean, 3.855},
                                                   {urStderr, 0.3222841995},
                                                   {urVariance, 2.077342105},
                                                   {urStdev, 1.441298756},
                                                   {urMedian, 3.7},
                                                   {urP25, 2.825},
                                                   {urP75, 4.7},
                                                   {urSkewness, 0.9128999325},
                                                   {urKurtosis, 0.7636097235},
                                                   {urGeomean, 3.617389448},
                                                   {urCoeffvar, 37.38777578}};
    for (const auto& [row, value] : expected)
        EXPECT_NEAR(s[row], value, 1e-9 * std::fabs(value)) << row;
}

TEST(SummaryStatistics, SmallSamples) {
    const Tunistats one = unistatistics(vec1({4.5}));
    for (Tunirow r : {urMin, urMax, urSum, urMean, urMedian, urP25, urP75})
        EXPECT_EQ(one[r], 4.5) << r;
    for (Tunirow r : {urStderr, urVariance, urStdev, urSkewness, urKurtosis, urCoeffvar})
        EXPECT_EQ(one[r], 0.0) << r;
    EXPECT_EQ(unistatistics(vec1({1, 5}))[urSkewness], 0.0);
    // Three values: sum z^4 / n - 3. z = -1, 0, 1 gives 2/3 - 3.
    EXPECT_NEAR(unistatistics(vec1({1, 2, 3}))[urKurtosis], 2.0 / 3.0 - 3.0, 1e-15);
    EXPECT_EQ(unistatistics(vec1({-1, 2, 3}))[urGeomean], 0.0);
    EXPECT_EQ(unistatistics(vec1({0, 2, 3}))[urGeomean], 0.0);
    const Tunistats four = unistatistics(vec1({1, 2, 3, 4}));
    EXPECT_DOUBLE_EQ(four[urP25], 1.25);
    EXPECT_DOUBLE_EQ(four[urP75], 3.75);
    // A mean of 0: the coefficient of variation is infinite or undefined.
    EXPECT_TRUE(std::isinf(unistatistics(vec1({-1, 0, 1.5, -0.5}))[urCoeffvar]));
    EXPECT_TRUE(std::isnan(unistatistics(vec1({0}))[urCoeffvar]));
}

TEST(SummaryStatistics, StatisticsEqualTheLibraryRoutines) {
    // The ten statistics of each replicate are computed in fewer passes; they must be the library's.
    setseed(-7);
    TarrayD x(1, 0.0);
    for (int i = 0; i < 57; ++i)
        x.push_back(std::exp(gasdev()));
    x = sorted(x);
    const Tunistats s = unistatistics(x);
    EXPECT_EQ(s[urMean], vecmean(x));
    EXPECT_EQ(s[urVariance], vecvar(x));
    EXPECT_EQ(s[urStdev], vecstd(x));
    EXPECT_EQ(s[urMedian], vecmedian(x));
    EXPECT_EQ(s[urP25], vecpercentile(x, 0.25));
    EXPECT_EQ(s[urP75], vecpercentile(x, 0.75));
    EXPECT_EQ(s[urSkewness], vecskew(x));
    EXPECT_EQ(s[urKurtosis], veckurt(x));
    EXPECT_EQ(s[urGeomean], vecgeomean(x));
    EXPECT_EQ(s[urSum], vecsum(x));
}

TEST(Bootstrap, LimitPositions) {
    const struct { int B, lo, hi; } cases[] = {{9999, 250, 9750}, {999, 25, 975}, {20, 0, 20}, {1, 0, 1}, {39, 1, 39}};
    for (const auto& c : cases) {
        int lo, hi;
        bootpositions(c.B, lo, hi);
        EXPECT_EQ(lo, c.lo) << c.B;
        EXPECT_EQ(hi, c.hi) << c.B;
    }
}

// The sorted replicate means, drawn as the bootstrap draws them.
TarrayD replicatemeans(const TarrayD& x, int B) {
    const int n = static_cast<int>(x.size()) - 1;
    TarrayD means(static_cast<size_t>(B) + 1, 0.0);
    for (int l = 1; l <= B; ++l) {
        TarrayD r(static_cast<size_t>(n) + 1, 0.0);
        for (int k = 1; k <= n; ++k)
            r[k] = x[static_cast<size_t>(std::trunc(n * ran1())) + 1];
        means[l] = vecmean(r);
    }
    heapsort(B, means);
    return means;
}

TEST(Bootstrap, PercentileAndSimpleLimitsFromTheSeededReplicates) {
    const TarrayD x = sorted(x1);
    const Tunistats est = unistatistics(x);
    for (int B : {20, 9999}) {
        setseed(-2);
        const TarrayD means = replicatemeans(x, B);
        int lo, hi;
        bootpositions(B, lo, hi);
        lo = std::max(lo, 1);
        setseed(-2);
        Tbootlimits p;
        ASSERT_TRUE(bootstraplimits(x, B, Tbootmethod::Percentile, p));
        // The mean of a resample depends on the order of its values only in the last bits.
        EXPECT_NEAR(p.lower[urMean], means[lo], 1e-13) << B;
        EXPECT_NEAR(p.upper[urMean], means[hi], 1e-13) << B;
        EXPECT_NEAR(p.lower[urSum], 20 * means[lo], 1e-12) << B;
        setseed(-2);
        Tbootlimits s;
        ASSERT_TRUE(bootstraplimits(x, B, Tbootmethod::Simple, s));
        for (int row = urMean; row <= URROWS; ++row) {
            if (row == urStderr)
                continue;
            EXPECT_EQ(s.lower[row], 2 * est[row] - p.upper[row]) << row;
            EXPECT_EQ(s.upper[row], 2 * est[row] - p.lower[row]) << row;
        }
        EXPECT_EQ(s.lower[urSum], 2 * est[urSum] - 20 * p.upper[urMean]);
        EXPECT_EQ(s.upper[urStderr], std::sqrt((2 * est[urVariance] - p.lower[urVariance]) / 20));
        EXPECT_EQ(p.upper[urStderr], std::sqrt(p.upper[urVariance] / 20));
    }
}

// The ten statistics with replicates, by the library routines on an ascending sample.
std::array<double, 10> tenbylibrary(const TarrayD& r) {
    return {vecmean(r),
            vecstd(r),
            vecvar(r),
            vecmedian(r),
            vecpercentile(r, 0.25),
            vecpercentile(r, 0.75),
            vecskew(r),
            veckurt(r),
            vecgeomean(r),
            100.0 * std::sqrt(vecvar(r)) / vecmean(r)};
}

TEST(Bootstrap, EveryRowFollowsTheLibraryStatisticsOfEachResample) {
    // Percentile and BCa limits of the ten statistics, recomputed here the plain way: sorted
    // resamples, the library routines, jackknife accelerations and the normal quantiles.
    // A sample with a negative value, ties and a wide spread.
    const TarrayD x = sorted(vec1({3.1, -0.4, 2.2, 7.9, 2.2, 0.6, 5.4, 1.3, 12.5, 2.9, 4.0, 0.9, 2.2, 6.3}));
    const int n = 14, B = 999;
    const int rows[10] = {urMean, urStdev,    urVariance, urMedian,  urP25,
                          urP75,  urSkewness, urKurtosis, urGeomean, urCoeffvar};
    std::array<TarrayD, 10> reps;
    reps.fill(TarrayD(B + 1, 0.0));
    setseed(-9);
    for (int l = 1; l <= B; ++l) {
        TarrayD r(n + 1, 0.0);
        for (int k = 1; k <= n; ++k)
            r[k] = x[static_cast<size_t>(std::trunc(n * ran1())) + 1];
        r = sorted(r);
        const auto t = tenbylibrary(r);
        for (int s = 0; s < 10; ++s)
            reps[s][l] = t[s];
    }
    for (auto& v : reps)
        heapsort(B, v);
    setseed(-9);
    Tbootlimits p;
    ASSERT_TRUE(bootstraplimits(x, B, Tbootmethod::Percentile, p));
    setseed(-9);
    Tbootlimits b;
    ASSERT_TRUE(bootstraplimits(x, B, Tbootmethod::BCa, b));
    const auto est = tenbylibrary(x);
    std::array<TarrayD, 10> jack;
    jack.fill(TarrayD(n + 1, 0.0));
    for (int j = 1; j <= n; ++j) {
        TarrayD sub(1, 0.0);
        for (int i = 1; i <= n; ++i)
            if (i != j)
                sub.push_back(x[i]);
        const auto t = tenbylibrary(sub);
        for (int s = 0; s < 10; ++s)
            jack[s][j] = t[s];
    }
    const auto index = [B](double alpha) { return std::clamp(static_cast<int>(std::floor(alpha * (B + 1))), 1, B); };
    for (int s = 0; s < 10; ++s) {
        const TarrayD& v = reps[s];
        EXPECT_EQ(p.lower[rows[s]], v[25]) << rows[s];
        EXPECT_EQ(p.upper[rows[s]], v[975]) << rows[s];
        int k = 0;
        for (int i = 1; i <= B; ++i)
            k += v[i] < est[s];
        const double z0 = gauinv(static_cast<double>(k) / (B + 1)), a = bcavalue(jack[s]), c = 1.959964;
        const int il = index(alnorm(z0 + (z0 - c) / (1 - a * (z0 - c)), false));
        const int iu = index(alnorm(z0 + (z0 + c) / (1 - a * (z0 + c)), false));
        EXPECT_EQ(b.lower[rows[s]], v[il]) << rows[s];
        EXPECT_EQ(b.upper[rows[s]], v[iu]) << rows[s];
    }
}

TEST(Bootstrap, BcaLimits) {
    // One value: every limit is the estimate.
    Tbootlimits one;
    ASSERT_TRUE(bootstraplimits(vec1({2.5}), 50, Tbootmethod::BCa, one));
    const Tunistats est = unistatistics(vec1({2.5}));
    for (int row = urSum; row <= URROWS; ++row) {
        if (std::isnan(est[row]))
            continue;
        EXPECT_EQ(one.lower[row], est[row]) << row;
        EXPECT_EQ(one.upper[row], est[row]) << row;
    }
    // BCa limits lie among the replicates and bracket a skewed sample's mean.
    setseed(-2);
    Tbootlimits b;
    ASSERT_TRUE(bootstraplimits(sorted(x2), 1999, Tbootmethod::BCa, b));
    const Tunistats e2 = unistatistics(sorted(x2));
    EXPECT_LT(b.lower[urMean], e2[urMean]);
    EXPECT_GT(b.upper[urMean], e2[urMean]);
    // A mean of 0 in the jackknife makes the coefficient of variation's acceleration undefined:
    // its limits are shown as undefined, the others stay.
    Tbootlimits z;
    ASSERT_TRUE(bootstraplimits(vec1({-1, 0, 1}), 200, Tbootmethod::BCa, z));
    EXPECT_FALSE(std::isnan(z.lower[urMean]));
    EXPECT_TRUE(std::isnan(z.lower[urCoeffvar]));
    EXPECT_TRUE(std::isnan(z.upper[urCoeffvar]));
}

TEST(Bootstrap, Acceleration) {
    EXPECT_EQ(bcavalue(vec1({2, 2, 2})), 0.0);
    // v = 1, 2, 3, 4, 10: mean 4, deviations 3, 2, 1, 0, -6; S2 = 50, S3 = 27 + 8 + 1 - 216 = -180.
    EXPECT_NEAR(bcavalue(vec1({1, 2, 3, 4, 10})), -180.0 / (6.0 * std::pow(50.0, 1.5)), 1e-15);
    EXPECT_TRUE(std::isnan(bcavalue(vec1({1, INFINITY, 2}))));
}

TEST(Bootstrap, ProgressEveryThousandAndStop) {
    std::vector<int> seen;
    Tbootlimits l;
    EXPECT_TRUE(bootstraplimits(sorted(x1), 3500, Tbootmethod::Simple, l, [&](int p) {
        seen.push_back(p);
        return true;
    }));
    EXPECT_EQ(seen, (std::vector<int>{28, 57, 85}));
    EXPECT_FALSE(bootstraplimits(sorted(x1), 3500, Tbootmethod::Simple, l, [](int) { return false; }));
}

// ---- extreme magnitudes ---------------------------------------------------------------------

// x multiplied by 2^k (exact while the products stay in range).
TarrayD scaledby(const TarrayD& x, int k) {
    TarrayD y(x);
    for (size_t i = 1; i < y.size(); ++i)
        y[i] = std::ldexp(y[i], k);
    return y;
}

struct ExtremeCase {
    const char* name;
    TarrayD x; // as typed into the grid
    int k;     // x * 2^-k is of order 1
    // R 4.2 on x * 2^-k: shapiro.test W and p, nortest::ad.test A and p (n >= 8), nortest::lillie.test
    // D (n >= 5), t.test(mu = 0) t and p, the sample skewness and kurtosis (n > 3); NaN where R has
    // no value.
    double w, pw, a2, pa2, l, t, pt, g1, g2;
};

std::vector<ExtremeCase> extremecases() {
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    TarrayD signedx(x1), mixed(x1), integers(x1);
    for (size_t i = 1; i < x1.size(); ++i) {
        signedx[i] = x1[i] - 4.0;
        mixed[i] = std::ldexp(x1[i], i <= 10 ? 996 : -997);
        integers[i] = std::round(10.0 * x1[i]);
    }
    return {
        {"+-1e308", scaledby(signedx, 1021), 1021, 0.9439869511054132, 0.28486979891396569, 0.34243501347421557,
         0.45527719545697543, 0.13251073993158335, -0.44991346213660749, 0.65786381774698488, 0.91289993245822731,
         0.76360972350865364},
        {"1e300", scaledby(x1, 996), 996, 0.94398695110541286, 0.28486979891396108, 0.34243501347421557,
         0.45527719545697543, 0.13251073993158335, 11.961492389907731, 2.7353770975948199e-10, 0.91289993245822731,
         0.76360972350865364},
        {"1e-300", scaledby(x1, -997), -997, 0.94398695110541286, 0.28486979891396108, 0.34243501347421557,
         0.45527719545697543, 0.13251073993158335, 11.961492389907731, 2.7353770975948199e-10, 0.91289993245822731,
         0.76360972350865364},
        // Rescaled, the values near 1e-300 fall to 0, in R as here.
        {"1e-300 and 1e300", mixed, 996, 0.81274931078297674, 0.0013469824696571093, 1.5630026503464975,
         0.00034746336262329798, 0.30887947963604323, 3.9076385981779267, 0.0009461576076031041, 0.62136064784556611,
         -1.0246206703104166},
        {"denormals", scaledby(integers, -1074), -1074, 0.94398695110541286, 0.28486979891396108, 0.34243501347421557,
         0.45527719545697543, 0.13251073993158324, 11.961492389907729, 2.7353770975948199e-10, 0.91289993245822831,
         0.76360972350865541},
        {"D", vec1({1e308, 1e308, -1e308, 1}), 1023, 0.86336905178293688, 0.27245316173090323, none, none, none,
         0.52223296786709361, 0.63761809140060166, -0.85456303832797142, -1.2892561983471005},
        {"E", vec1({1e300, 2e300, 3e300}), 997, 1.0, 0.99999999999999334, none, none, none, 3.4641016151377544,
         0.074179900227448539, 0.0, none},
    };
}

void expectnear(double value, double peer, double relative, const char* what) {
    if (!std::isnan(peer)) {
        EXPECT_NEAR(value, peer, relative * std::max(1.0, std::fabs(peer))) << what;
    }
}

TEST(ExtremeMagnitudes, ScaleFreeStatisticsEqualThoseOfTheRescaledDataAndR) {
    for (const ExtremeCase& c : extremecases()) {
        SCOPED_TRACE(c.name);
        const TarrayD r = scaledby(c.x, -c.k);
        const int n = static_cast<int>(c.x.size()) - 1;

        setseed(-3);
        const Tnormalityresult a = normalitytests(c.x, 99);
        setseed(-3);
        const Tnormalityresult b = normalitytests(r, 99);
        ASSERT_TRUE(a.tested);
        for (const auto& [value, rescaled] : {std::pair{a.w, b.w},
                                              {a.pw, b.pw},
                                              {a.a2, b.a2},
                                              {a.pa2, b.pa2},
                                              {a.pa2mc, b.pa2mc},
                                              {a.l, b.l},
                                              {a.pl, b.pl},
                                              {a.plmc, b.plmc},
                                              {a.jb, b.jb},
                                              {a.pjb, b.pjb},
                                              {a.pjbmc, b.pjbmc}}) {
            EXPECT_TRUE(std::isfinite(value));
            EXPECT_EQ(value, rescaled);
        }
        // Tolerances as in MatchRAndSciPy.
        expectnear(a.w, c.w, 1e-8, "W");
        // At n = 3 the p value's formula carries constants of six or seven digits.
        expectnear(a.pw, c.pw, n == 3 ? 1e-5 : 1e-6, "p(W)");
        expectnear(a.a2, c.a2, 1e-7, "A2");
        expectnear(a.pa2, c.pa2, 1e-6, "p(A2)");
        expectnear(a.l, c.l, 1e-7, "L");

        const Tonesamplet t = onesamplettest(c.x, n, 0.0), tr = onesamplettest(r, n, 0.0);
        EXPECT_EQ(t.t, tr.t);
        EXPECT_EQ(t.p, tr.p);
        EXPECT_EQ(t.mean, std::ldexp(tr.mean, c.k));
        EXPECT_EQ(t.h, std::ldexp(tr.h, c.k));
        expectnear(t.t, c.t, 1e-9, "t");
        expectnear(t.p, c.pt, 1e-8, "p(t)");
        const Tsinglecase sc = singlecasetest(c.x, n, c.x[1]), scr = singlecasetest(r, n, r[1]);
        EXPECT_EQ(sc.t, scr.t);
        EXPECT_EQ(sc.pz, scr.pz);

        const Tunistats s = unistatistics(sorted(c.x)), sr = unistatistics(sorted(r));
        for (Tunirow row : {urSkewness, urKurtosis, urCoeffvar})
            EXPECT_EQ(s[row], sr[row]) << row;
        for (Tunirow row : {urMean, urStderr, urStdev, urMedian, urP25, urP75})
            EXPECT_EQ(s[row], std::ldexp(sr[row], c.k)) << row;
        // The variance of values beyond 1e154 is beyond the largest number: infinite, never wrong.
        EXPECT_EQ(s[urVariance], std::ldexp(sr[urVariance], 2 * c.k));
        expectnear(s[urSkewness], c.g1, 1e-9, "skewness");
        expectnear(s[urKurtosis], c.g2, 1e-9, "kurtosis");
        // So do the library routines.
        EXPECT_EQ(vecskew(c.x), vecskew(r));
        EXPECT_EQ(veckurt(c.x), veckurt(r));
        EXPECT_EQ(vecstd(c.x), std::ldexp(vecstd(r), c.k));
        EXPECT_EQ(vecmean(c.x), std::ldexp(vecmean(r), c.k));
    }
}

TEST(ExtremeMagnitudes, OverflowingStatisticsAreInfinite) {
    // D of the report: mean 2.5e307 (its sum of the typed order overflows), standard deviation
    // 9.57e307, variance beyond the largest number. R 4.2 on D / 2^1023: mean 0.2777..., sd
    // 1.0648..., so mean = 0.25e308 + 0.25 and sd = sqrt(11/12) 1e308 to the digits shown.
    const TarrayD d = vec1({1e308, 1e308, -1e308, 1});
    EXPECT_DOUBLE_EQ(vecmean(d), 2.5e307);
    EXPECT_NEAR(vecstd(d), std::sqrt(11.0 / 12.0) * 1e308, 1e293);
    EXPECT_TRUE(std::isinf(vecvar(d)));
    const Tunistats s = unistatistics(sorted(d));
    EXPECT_DOUBLE_EQ(s[urMean], 2.5e307);
    EXPECT_TRUE(std::isinf(s[urVariance]));
    EXPECT_NEAR(s[urSkewness], -0.85456303832797142, 1e-12); // R: see extremecases
    EXPECT_NEAR(s[urKurtosis], -1.2892561983471005, 1e-12);
    EXPECT_DOUBLE_EQ(vecmedian(vec1({1e308, 1.5e308})), 1.25e308);
    EXPECT_DOUBLE_EQ(vecpercentile(vec1({-1.5e308, 1.5e308}), 0.5), 0.0);
    // The mixed sample's geometric mean comes from the logarithms of the values as typed.
    const TarrayD geo = vec1({1e-300, 1e300});
    EXPECT_NEAR(unistatistics(geo)[urGeomean], 1.0, 1e-12);
}

TEST(Bootstrap, LimitsOfExtremeMagnitudesAreThoseOfTheRescaledData) {
    // The same draws on x1 and on x1 2^996 (and 2^-997): the limits of every row scale with the
    // data's unit, the scale-free rows are equal.
    for (int k : {996, -997})
        for (Tbootmethod method : {Tbootmethod::Simple, Tbootmethod::Percentile, Tbootmethod::BCa}) {
            Tbootlimits big, ordinary;
            setseed(-11);
            ASSERT_TRUE(bootstraplimits(sorted(scaledby(x1, k)), 999, method, big));
            setseed(-11);
            ASSERT_TRUE(bootstraplimits(sorted(x1), 999, method, ordinary));
            for (const auto& [limits, reference] :
                 {std::pair{&big.lower, &ordinary.lower}, {&big.upper, &ordinary.upper}}) {
                for (Tunirow row : {urSum, urMean, urStderr, urStdev, urMedian, urP25, urP75})
                    EXPECT_EQ((*limits)[row], std::ldexp((*reference)[row], k)) << row;
                EXPECT_EQ((*limits)[urVariance], std::ldexp((*reference)[urVariance], 2 * k));
                for (Tunirow row : {urSkewness, urKurtosis, urCoeffvar})
                    EXPECT_EQ((*limits)[row], (*reference)[row]) << row;
                // From the logarithms of the values as given: ln x near +-690 carries an absolute
                // rounding of about 1e-13, which the exponential turns into a relative one.
                EXPECT_NEAR((*limits)[urGeomean], std::ldexp((*reference)[urGeomean], k),
                            1e-11 * std::ldexp((*reference)[urGeomean], k));
            }
        }
}

// ---- one-sample tests -----------------------------------------------------------------------

TEST(OneSample, TTestAndSingleCaseMatchR) {
    // R 4.2: t.test(x1, mu = 3.2).
    const Tonesamplet t = onesamplettest(x1, 20, 3.2);
    ASSERT_FALSE(t.zerovariance);
    EXPECT_NEAR(t.t, 2.032367708, 1e-8);
    EXPECT_NEAR(t.p, 0.05633437308, 1e-8);
    // The t quantile by Cornish-Fisher: about six digits.
    EXPECT_NEAR(t.mean - t.h, 3.180451418, 1e-5);
    EXPECT_NEAR(t.mean + t.h, 4.529548582, 1e-5);
    EXPECT_TRUE(onesamplettest(vec1({2, 2, 2}), 3, 0).zerovariance);
    // R 4.2: (8 - mean)/(sd sqrt((n + 1)/n)) and 2 pt(-|t|, n - 1).
    const Tsinglecase s = singlecasetest(x1, 20, 8.0);
    EXPECT_NEAR(s.t, 2.806569966, 1e-8);
    EXPECT_NEAR(s.pt, 0.01126129002, 1e-9);
    EXPECT_NEAR(s.z, (8.0 - 3.855) / 1.441298756, 1e-8);
    EXPECT_TRUE(singlecasetest(vec1({2, 2}), 2, 1).zerovariance);
}

TEST(OneSample, WilcoxonMatchesR) {
    // R 4.2 wilcox.test(x1, mu = 3.2, correct = FALSE, exact = FALSE): ties among |x - 3.2|.
    const Tonesamplewilcoxon a = onesamplewilcoxon(x1, 20, 3.2);
    EXPECT_EQ(a.n, 20);
    EXPECT_FALSE(a.exact);
    EXPECT_NEAR(a.p, 0.1084267445, 1e-6 * 0.108); // erfcc: relative error below 1.2e-7
    EXPECT_DOUBLE_EQ(a.median, 3.7);
    // Without ties, exact p: R 4.2 wilcox.test(y, exact = TRUE) and the normal p.
    const TarrayD y = vec1({1.5, -0.3, 2.2, 0.7, -1.1, 3.4, 0.9, 1.8, -0.6, 2.7});
    const Tonesamplewilcoxon b = onesamplewilcoxon(y, 10, 0.0);
    EXPECT_EQ(b.W, 47);
    ASSERT_TRUE(b.exact);
    EXPECT_DOUBLE_EQ(b.pexact, 0.048828125);
    EXPECT_NEAR(b.p, 0.04685328479, 1e-8);
    // The worked case: 1..5 against 0.
    const Tonesamplewilcoxon c = onesamplewilcoxon(vec1({1, 2, 3, 4, 5}), 5, 0.0);
    EXPECT_EQ(c.W, 15);
    EXPECT_NEAR(c.z, 2.0226, 1e-4);
    EXPECT_NEAR(c.p, 0.0431, 1e-4);
    EXPECT_EQ(c.pexact, 2.0 / 32.0);
    // Values equal to m0 are left out of the test, not of the median.
    const Tonesamplewilcoxon d = onesamplewilcoxon(vec1({0, 0, 0, 1, 2}), 5, 0.0);
    EXPECT_EQ(d.n, 2);
    EXPECT_EQ(d.median, 0.0);
    EXPECT_EQ(onesamplewilcoxon(vec1({3, 3}), 2, 3.0).n, 0);
}

TEST(OneSample, BinomialMatchesR) {
    // 13 successes of 20 (a value -1 counts): R 4.2 binom.test(13, 20)$conf.int and
    // prop.test(13, 20, p = 0.4, correct = FALSE)$p.value.
    const TarrayD b = vec1({1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1, -1, 0, 1, 1, 0, 1});
    const Tbinomialprop r = binomialproportion(b, 20, 0.4);
    EXPECT_EQ(r.x, 13);
    EXPECT_DOUBLE_EQ(r.phat, 0.65);
    EXPECT_NEAR(r.lower, 0.4078114655, 1e-7);
    EXPECT_NEAR(r.upper, 0.8460907952, 1e-7);
    ASSERT_TRUE(r.ztest);
    EXPECT_NEAR(r.p, 0.02247887337, 1e-8);
    const double se = std::sqrt(0.65 * 0.35 / 20);
    EXPECT_DOUBLE_EQ(r.normlower, 0.65 - 1.96 * se);
    EXPECT_EQ(binomialproportion(vec1({0, 0, 0}), 3, 0.5).lower, 0.0);
    EXPECT_EQ(binomialproportion(vec1({2, -1, 3}), 3, 0.5).upper, 1.0);
    for (double p0 : {0.0, 1.0, 1.5, -0.2})
        EXPECT_FALSE(binomialproportion(b, 20, p0).ztest) << p0;
}

} // namespace

// The leave-one-out values of large samples come from running sums: they must equal the statistics
// of each sample recomputed without that value, up to rounding. Samples: skewed positive, normal
// around 0 (geometric mean 0), a single 0 at the start (positive without it), heavy ties, a huge
// outlier beside nearly equal values (the sums cancel when it is left out) and a constant one.
TEST(Bootstrap, JackknifeOfLargeSamplesEqualsRecomputation) {
    std::mt19937 gen(5);
    std::lognormal_distribution<double> lognormal(1.0, 0.8);
    std::normal_distribution<double> normal(0.0, 2.0);
    std::uniform_int_distribution<int> ties(1, 4);
    std::vector<TarrayD> samples;
    for (int kind = 0; kind < 6; ++kind) {
        TarrayD x(1, 0.0);
        for (int i = 0; i < 301; ++i)
            x.push_back(kind == 0   ? lognormal(gen)
                        : kind == 1 ? normal(gen)
                        : kind == 2 ? (i == 0 ? 0.0 : lognormal(gen))
                        : kind == 3 ? ties(gen) * 0.5
                        : kind == 4 ? (i == 0 ? 1e7 : 3.0 + 1e-9 * i)
                                    : 2.75);
        samples.push_back(sorted(x));
    }
    constexpr int rows[] = {urMean, urStdev,    urVariance, urMedian,  urP25,
                            urP75,  urSkewness, urKurtosis, urGeomean, urCoeffvar};
    for (size_t kind = 0; kind < samples.size(); ++kind) {
        const TarrayD& x = samples[kind];
        const int n = static_cast<int>(x.size()) - 1;
        std::vector<double> lnx(x.size(), -std::numeric_limits<double>::infinity());
        for (int i = 1; i <= n; ++i)
            if (x[i] > 0)
                lnx[i] = std::log(x[i]);
        std::vector<TarrayD> jack;
        jackknifestats(x, lnx, jack);
        ASSERT_EQ(jack.size(), 10u);
        for (int j = 1; j <= n; ++j) {
            TarrayD without(1, 0.0);
            for (int i = 1; i <= n; ++i)
                if (i != j)
                    without.push_back(x[i]);
            const Tunistats want = unistatistics(without);
            for (int s = 0; s < 10; ++s) {
                const double w = want[rows[s]], got = jack[static_cast<size_t>(s)][static_cast<size_t>(j)];
                // Shape statistics of a nearly constant sample are rounding noise either way.
                if ((kind == 4 && j == n) || (kind == 5 && (s == 6 || s == 7)))
                    continue;
                ASSERT_NEAR(got, w, 1e-9 * std::max(1.0, std::fabs(w))) << kind << " j " << j << " stat " << s;
            }
        }
    }
}
