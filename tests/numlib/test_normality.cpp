#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/normality.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

TarrayD vec(std::initializer_list<double> values) {
    TarrayD v{0.0};
    v.insert(v.end(), values);
    return v;
}

// Two samples of the peer comparisons (R 4.2, set.seed(42)): a normal sample with an exponential
// tail, n = 40, and a normal sample, n = 25.
const TarrayD XS =
    vec({12.742, 8.871,  10.726, 11.266, 10.809, 9.788,  13.023, 9.811,  14.037, 9.875,  12.610, 14.573, 7.222, 9.442,
         9.733,  11.272, 9.431,  4.687,  5.119,  12.640, 9.387,  6.437,  9.656,  12.429, 13.790, 9.139,  9.485, 6.474,
         10.920, 8.720,  12.702, 12.785, 15.804, 13.557, 13.313, 12.773, 14.832, 15.046, 12.877, 20.336});
const TarrayD YS =
    vec({-0.317, -2.954, -1.003, 0.374,  0.160, -1.341, -0.509, -3.493, 1.499, 0.625,  0.038, 0.303, -0.782,
         -0.282, 1.782,  0.623,  -2.838, 0.981, -0.119, 0.094,  -0.370, 0.950, -0.226, 0.227, -0.266});

// 5000 values from three quasi-random sequences, bent by a cubic term (the same formula in R).
TarrayD bentsample() {
    TarrayD z(5001);
    for (int i = 1; i <= 5000; ++i) {
        const double u = std::fmod(i * 0.6180339887498949, 1.0) + std::fmod(i * 1.4142135623730951, 1.0) +
                         std::fmod(i * 1.7320508075688772, 1.0) - 1.5;
        z[i] = u + 0.02 * u * u * u;
    }
    return z;
}

struct SwResult {
    double w, pw;
};

SwResult shapirowilk(TarrayD x) {
    const int n = static_cast<int>(x.size()) - 1;
    heapsort(n, x);
    TarrayD a(static_cast<size_t>(n / 2) + 2);
    bool init = false;
    SwResult r{0.0, -1.0};
    swilk(init, x, n, n, n / 2, a, r.w, r.pw, 0);
    return r;
}

} // namespace

// Peer: R 4.2 shapiro.test. R takes the coefficients' normal scores from an exact quantile
// function, this routine from AS 111 (about 1e-7); after the normalisation W agrees to 1e-8, and
// p to 1e-5 relatively (the error is magnified by ln(1 - W) near W = 1 at n = 5000).
TEST(ShapiroWilk, AgreesWithR) {
    const struct {
        TarrayD x;
        double w, p;
    } cases[] = {
        {vec({0.021, 0.084, 0.139, 0.291}), 0.94915671763992726, 0.71085294504621754},
        {vec({0.001, 0.104, 0.267, 0.791, 0.970}), 0.88779337862878338, 0.34612912701919063},
        {vec({0.011, 0.211, 0.483, 1.428, 1.457, 1.700}), 0.86565879491461784, 0.20944199841078504},
        {vec({0.008, 1.069, 1.073, 1.347, 1.392, 1.456, 2.256}), 0.90903831684380798, 0.38925504676245293},
        {vec({0.014, 0.023, 0.135, 0.145, 0.204, 0.275, 0.380, 0.458, 0.534, 1.440, 3.316}), 0.63973335055928515,
         7.993797104887746e-05},
        {vec({0.001, 0.001, 0.114, 0.160, 0.215, 0.226, 0.359, 0.362, 0.651, 0.860, 2.142, 2.940}), 0.71324860282531732,
         0.0011338559974601351},
        {vec({0.001, 0.065, 0.065, 0.096, 0.137, 0.148, 0.219, 0.219, 0.268, 0.322,
              0.557, 0.629, 1.075, 1.086, 1.421, 1.591, 1.658, 1.698, 2.489, 4.038}),
         0.79692871713398428, 0.00077776562937495561},
        {XS, 0.96761798430769863, 0.30171247405105894},
        {YS, 0.89919835359704747, 0.017624286055567016},
        {bentsample(), 0.99742740543480213, 1.746187174753004e-07},
    };
    for (const auto& c : cases) {
        const SwResult r = shapirowilk(c.x);
        EXPECT_NEAR(r.w, c.w, 1e-8) << c.x.size() - 1;
        EXPECT_NEAR(r.pw, c.p, 1e-5 * c.p) << c.x.size() - 1;
    }
}

// W is a ratio of sums of the values relative to their range: the unit of the data does not matter,
// also where the range is below 1e-19 or beyond the largest number.
TEST(ShapiroWilk, UnitOfTheDataDoesNotMatter) {
    const SwResult r = shapirowilk(XS);
    for (int k : {-90, -1000, 500, 1015}) {
        TarrayD x(XS);
        for (size_t i = 1; i < x.size(); ++i)
            x[i] = std::ldexp(x[i], k);
        const SwResult s = shapirowilk(x);
        EXPECT_EQ(s.w, r.w) << k;
        EXPECT_EQ(s.pw, r.pw) << k;
    }
    // Equal values to the last digit have no range.
    EXPECT_EQ(shapirowilk(vec({1e-30, 1e-30, 1e-30, 1e-30})).w, 1.0);
}

TEST(ShapiroWilk, WorkedCasesAndDomain) {
    // n = 3: W = 1 - w1 and the exact arcsine p value.
    const SwResult r3 = shapirowilk(vec({1.0, 2.0, 4.0}));
    EXPECT_NEAR(r3.w, 27.0 / 28.0, 1e-5); // 0.9643
    EXPECT_NEAR(r3.pw, 1.909859 * (std::asin(std::sqrt(r3.w)) - 1.047198), 1e-12);
    EXPECT_NEAR(r3.pw, 0.64, 5e-3);

    TarrayD a(10, 0.0);
    bool init = false;
    double w = 0.3, pw = 0.5;
    swilk(init, vec({1.0, 2.0}), 2, 2, 1, a, w, pw, 0);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(pw, 1.0);
    EXPECT_FALSE(init);

    // A negative w asks only for the p value of W = -w; x is not read (here: empty).
    TarrayD a10(7);
    init = false;
    w = -0.9;
    swilk(init, TarrayD{}, 10, 10, 5, a10, w, pw, 0);
    EXPECT_DOUBLE_EQ(w, 0.9);
    const TarrayD sample = vec({0.3, 0.5, 0.9, 1.4, 1.5, 2.2, 2.6, 3.9, 4.0, 7.5});
    double wfromx = 0.0, pfromx;
    swilk(init, sample, 10, 10, 5, a10, wfromx, pfromx, 0); // init is true: the same coefficients
    double wagain = -wfromx, pagain;
    swilk(init, sample, 10, 10, 5, a10, wagain, pagain, 0);
    EXPECT_NEAR(pagain, pfromx, 1e-12);

    // Outside the domain: no range, censoring below n = 20.
    init = false;
    w = 0.0;
    swilk(init, vec({2.0, 2.0, 2.0, 2.0}), 4, 4, 2, a10, w, pw, 0);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(pw, 1.0);
    init = false;
    w = 0.0;
    swilk(init, sample, 10, 8, 5, a10, w, pw, 0);
    EXPECT_EQ(w, 1.0);
    EXPECT_EQ(pw, 1.0);
}

// Peers: R 4.2 nortest::lillie.test and nortest::ad.test (statistics; ad.test's p value, which
// uses the same piecewise fit below A* = 10), SciPy 1.10 stats.jarque_bera. alnorm's 2e-8 limits
// D and A^2; p of Anderson-Darling follows A^2 (relative change about 6 dA).
TEST(NormalityStatistics, AgreeWithPeers) {
    const struct {
        TarrayD x;
        double d, a2, pa2;
    } cases[] = {
        {XS, 0.10477567594062176, 0.46367009704561468, 0.24290081723061249},
        {YS, 0.19014592866590063, 0.99582896674902699, 0.010432760521273005},
        {bentsample(), 0.018876228297249775, 1.8366758108186332, 0.0001082905876825049},
    };
    for (const auto& c : cases) {
        TarrayD x = c.x;
        const int n = static_cast<int>(x.size()) - 1;
        double d, p, pmc;
        lilliefors(x, n, 0, d, p, pmc);
        EXPECT_NEAR(d, c.d, 3e-8) << n;
        x = c.x;
        andersondarling(x, n, 0, d, p, pmc);
        EXPECT_NEAR(d, c.a2, 1e-6 * c.a2) << n;
        EXPECT_NEAR(p, c.pa2, 1e-5 * c.pa2) << n;
    }
    const struct {
        TarrayD x;
        double jb, p;
    } jb[] = {{XS, 1.2077761232707163, 0.54668196545490133}, {YS, 5.0009328417617649, 0.082046721393877003}};
    for (const auto& c : jb) {
        double s, p, pmc;
        jarquebera(c.x, static_cast<int>(c.x.size()) - 1, 0, s, p, pmc);
        EXPECT_NEAR(s, c.jb, 1e-12 * c.jb);
        EXPECT_NEAR(p, c.p, 3e-7 * c.p);
    }

    // By design: at n = 5000 the Molin-Abdi fit goes negative and gives 0.0001 (nortest's
    // Dallal-Wilkinson p is 0.00034); far beyond A* = 10 the fit gives 0 (nortest: 3.7e-24).
    TarrayD x = bentsample();
    double d, p, pmc;
    lilliefors(x, 5000, 0, d, p, pmc);
    EXPECT_EQ(p, 0.0001);
    TarrayD spike(1001, 0.0);
    spike[1000] = 1.0;
    andersondarling(spike, 1000, 0, d, p, pmc);
    // R 4.2 nortest::ad.test gives 385.997 from exact log tails. Here the value 31.59 standard
    // deviations out is beyond alnorm's 18.66, its upper tail is 0 and is replaced by 1e-300 (by
    // design): its term (weight 1) is ln 1e-300 instead of ln Q(31.59) = -503.373 (SciPy 1.10
    // norm.logsf), which adds 0.187.
    EXPECT_NEAR(d, 385.99699918875308 - (std::log(1e-300) + 503.3733151776608) / 1000.0, 1e-6 * d);
    EXPECT_EQ(p, 0.0);
}

// The Molin-Abdi polynomial is fitted for p up to about 0.96 and explodes beyond: a very normal
// sample (normal quantiles at ppoints(2000): D = 0.00026860, R 4.2 nortest::lillie.test p = 1)
// and samples of three gave p = 1.6e32 and 3.574. p stays in [0, 1]; values inside the fitted
// range are untouched.
TEST(NormalityStatistics, LillieforsPInUnitRange) {
    TarrayD quantiles(2001);
    for (int i = 1; i <= 2000; ++i)
        quantiles[static_cast<size_t>(i)] = gauinv((i - 0.5) / 2000.0);
    const struct {
        TarrayD x;
        double d, p;
    } cases[] = {
        {quantiles, 0.00026859546233190534, 1.0},
        {vec({1, 2, 3}), 0.1746780794018763, 1.0},
        // Inside the fit (A = 3.31 and 1.56): the polynomial's own values (SciPy 1.10 norm.cdf for
        // D; alnorm's 1e-8 accuracy in D moves p by a few 1e-9).
        {vec({1, 2, 4}), 0.25303699338531105, 0.6519783892242639},
        {vec({1, 1.1, 3}), 0.3694469885559567, 0.12071956458207271},
    };
    for (const auto& c : cases) {
        TarrayD x = c.x;
        const int n = static_cast<int>(x.size()) - 1;
        double d, p, pmc;
        lilliefors(x, n, 0, d, p, pmc);
        EXPECT_NEAR(d, c.d, 3e-8) << n;
        EXPECT_NEAR(p, c.p, 1e-8) << n;
    }
}

// A value 7.27 standard deviations out: alnorm's lower tail is exactly 1 there, but the upper
// tail (about 2e-13) still counts in full. Peer: R 4.2 nortest::ad.test (log tails), 60 values.
// Taking 1 - P from the lower tail gave 21.25 (1e-300 in place of 2e-13).
TEST(NormalityStatistics, AndersonDarlingFarUpperValue) {
    const TarrayD sample =
        vec({0.43,  -0.57, 2.65,  -1.61, 0.66, -0.14, -0.35, 1.07,  -1.82, -0.98, -0.11, 1.74,  0.09,  0.9,   -1.86,
             -1.24, 0.97,  -0.63, -0.06, 0.73, -2.21, -1.2,  -0.09, -1.55, -0.71, -0.04, -0.67, -0.27, 0.04,  1.33,
             1.58,  -0.39, -0.83, 0.89,  0.51, 0.25,  -0.91, 0.64,  0.87,  -1.78, 1.02,  -0.07, -0.74, -1.58, -0.34,
             -0.06, -0.37, -1.2,  -1.2,  0.71, 0.05,  0.28,  0.63,  0.72,  1.74,  -0.07, -0.26, -0.96, 0.25,  25.0});
    TarrayD x = sample;
    double a2, p, pmc;
    andersondarling(x, 60, 0, a2, p, pmc);
    EXPECT_NEAR(a2, 10.227799546404327, 1e-7 * a2);
}

TEST(NormalityStatistics, ConstantSamplesAndSideEffects) {
    const TarrayD constant = vec({3.0, 3.0, 3.0, 3.0});
    double s = 0.0, p = -7.0, pmc = -8.0;
    jarquebera(constant, 4, 99, s, p, pmc);
    EXPECT_EQ(s, MISSING);
    EXPECT_EQ(p, -7.0);
    EXPECT_EQ(pmc, -8.0);
    TarrayD x = constant;
    lilliefors(x, 4, 99, s, p, pmc);
    EXPECT_EQ(s, MISSING);
    EXPECT_EQ(p, -7.0);
    EXPECT_EQ(pmc, -8.0);
    andersondarling(x, 4, 99, s, p, pmc);
    EXPECT_EQ(s, MISSING);
    EXPECT_EQ(pmc, -8.0);

    const TarrayD unsorted = vec({3.0, -1.0, 2.0, 8.0, 0.5});
    const TarrayD sorted = vec({-1.0, 0.5, 2.0, 3.0, 8.0});
    jarquebera(unsorted, 5, 0, s, p, pmc);
    EXPECT_EQ(pmc, 1.0);
    x = unsorted;
    lilliefors(x, 5, 1, s, p, pmc);
    EXPECT_EQ(x, sorted);
    EXPECT_EQ(pmc, 1.0);
    x = unsorted;
    andersondarling(x, 5, 0, s, p, pmc);
    EXPECT_EQ(x, sorted);
    EXPECT_EQ(pmc, 1.0);
}

// The Monte Carlo p values estimate what the approximations give: within four binomial standard
// errors of 9999 replicates plus 0.005 for the fits (Molin and Abdi; the Anderson-Darling pieces).
TEST(NormalityMonteCarlo, AgreesWithApproximations) {
    for (const TarrayD& sample : {XS, YS}) {
        const int n = static_cast<int>(sample.size()) - 1;
        setseed(-2);
        resetgasdev(0);
        double s, p, pmc;
        TarrayD x = sample;
        lilliefors(x, n, 9999, s, p, pmc);
        EXPECT_NEAR(pmc, p, 4.0 * std::sqrt(p * (1.0 - p) / 9999.0) + 0.005);
        andersondarling(x, n, 9999, s, p, pmc);
        EXPECT_NEAR(pmc, p, 4.0 * std::sqrt(p * (1.0 - p) / 9999.0) + 0.005);
    }
}

TEST(NormalityMonteCarlo, CountsAndGeneratorUse) {
    // An extreme sample beats every replicate: pmc = 1/(nsim + 1).
    TarrayD spike(41, 0.0);
    spike[40] = 10.0;
    spike[39] = 0.001;
    double s, p, pmc;
    jarquebera(spike, 40, 199, s, p, pmc);
    EXPECT_EQ(pmc, 1.0 / 200.0);
    TarrayD x = spike;
    lilliefors(x, 40, 199, s, p, pmc);
    EXPECT_EQ(pmc, 1.0 / 200.0);
    andersondarling(x, 40, 199, s, p, pmc);
    EXPECT_EQ(pmc, 1.0 / 200.0);

    // Each replicate draws n normal deviates from the library generator, nothing else.
    setseed(-2);
    resetgasdev(0);
    x = XS;
    lilliefors(x, 40, 50, s, p, pmc);
    const double after = gasdev();
    setseed(-2);
    resetgasdev(0);
    for (int i = 0; i < 50 * 40; ++i)
        gasdev();
    EXPECT_EQ(gasdev(), after);

    // Replaying the generator replays the p value; another state gives another one.
    setseed(-2);
    resetgasdev(0);
    x = XS;
    andersondarling(x, 40, 999, s, p, pmc);
    const double first = pmc;
    setseed(-2);
    resetgasdev(0);
    andersondarling(x, 40, 999, s, p, pmc);
    EXPECT_EQ(pmc, first);
    jarquebera(XS, 40, 999, s, p, pmc);
    const double jbfirst = pmc;
    jarquebera(XS, 40, 999, s, p, pmc);
    EXPECT_NE(pmc, jbfirst);
}
