// The ratio-of-counts intervals against the same simulation in R, and the combination of errors.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/univariate/combineerrors.h"
#include "analyses/univariate/countratio.h"
#include "numlib/random.h"

namespace {

// R 4.2, the same simulation with 10^6 replicates (rnorm, rbinom; quantile type 1): r, parametric,
// simple and percentile bounds. 0.006 is about five Monte Carlo standard errors of 99999 replicates.
TEST(CountRatio, IntervalsMatchRSimulation) {
    const struct {
        long long a, b, c;
        double r, bounds[6];
    } cases[] = {
        {50, 50, 50, 1.0, {0.7764081375, 1.2890268145, 0.7816091954, 1.1792452830, 0.8207547170, 1.2183908046}},
        {30,
         60,
         10,
         0.5714285714,
         {0.3867979174, 0.8330883527, 0.3395784543, 0.7504520796, 0.3924050633, 0.8032786885}},
    };
    setseed(-11);
    for (const auto& c : cases) {
        const Tcountratioresult r = countratiointervals(c.a, c.b, c.c);
        EXPECT_NEAR(r.r, c.r, 1e-9);
        EXPECT_EQ(r.N, c.a + c.b + c.c);
        const double got[6] = {r.paramlow, r.paramhigh, r.simplelow, r.simplehigh, r.percentlow, r.percenthigh};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(got[k], c.bounds[k], 0.006) << c.a << " " << c.b << " " << c.c << " bound " << k;
    }
    // a = c = 0: r = 0, both bootstrap intervals [0; 0], the parametric bounds small and positive.
    const Tcountratioresult zero = countratiointervals(0, 20, 0);
    EXPECT_EQ(zero.r, 0.0);
    EXPECT_EQ(zero.simplelow, 0.0);
    EXPECT_EQ(zero.simplehigh, 0.0);
    EXPECT_EQ(zero.percentlow, 0.0);
    EXPECT_EQ(zero.percenthigh, 0.0);
    EXPECT_GT(zero.paramlow, 0.0);
    EXPECT_LT(zero.paramhigh, 0.2);
}

TEST(CountRatio, TypedCountsAreChecked) {
    const struct {
        const char *a, *b, *c, *error;
    } cases[] = {
        {"1.5", "x", "2", "Invalid value for a<br>"}, {"", "2", "2", "Invalid value for a<br>"},
        {"3", "2.0", "x", "Invalid value for b<br>"}, {"3", "2", "", "Invalid value for c<br>"},
        {"-1", "2", "2", "Invalid value for a<br>"},  {"1", "2", "-3", "Invalid value for c<br>"},
        {"5", "0", "0", "b+c must be > 0<br>"},       {"1", "99999999999", "1", "Invalid value for b<br>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(countratio(c.a, c.b, c.c).error, c.error) << c.a << "," << c.b << "," << c.c;
    // b = 0 with c > 0 is accepted; every bootstrap draw then has b* = 0.
    const Tcountratioresult r = countratio("+4", "0", "6");
    EXPECT_TRUE(r.error.empty());
    EXPECT_DOUBLE_EQ(r.r, 10.0 / 6.0);
    EXPECT_GE(r.percentlow, 1.0);
}

TarrayD evec(std::initializer_list<double> v) {
    TarrayD x(1, 0.0);
    x.insert(x.end(), v);
    return x;
}

TEST(CombineErrors, WeightedMeanAndRefusals) {
    // 10 +- 1, 12 +- 1, 14 +- 2: (10 + 12 + 3.5)/2.25 and sqrt(1/2.25); R 4.2 weighted.mean(x, 1/s^2).
    const Tcombineerrors m = combineerrors(evec({10, MISSING, 12, 14, 3}), evec({1, 5, 1, 2, MISSING}), 5);
    ASSERT_TRUE(m.error.empty());
    EXPECT_EQ(m.n, 3);
    EXPECT_NEAR(m.mean, 11.333333333333334, 1e-12);
    EXPECT_NEAR(m.se, 0.66666666666666663, 1e-12);
    EXPECT_EQ(combineerrors(evec({1, 2}), evec({1, 0}), 2).error, "Standard deviations must be positive");
    EXPECT_EQ(combineerrors(evec({1, MISSING}), evec({MISSING, 1}), 2).error, "More than one value must be given");
    const Tcombineerrors one = combineerrors(evec({4, MISSING}), evec({0.5, 1}), 2);
    EXPECT_TRUE(one.error.empty());
    EXPECT_EQ(one.mean, 4.0);
    EXPECT_EQ(one.se, 0.5);
}

TEST(CombineErrors, HistogramAreaAndCurve) {
    const TarrayD x = evec({1.0, 2.0, 2.5, 4.0, 0.2});
    // Bins of width 1 from 1 to 4: 0.2 is less than one width below the start (first bin by the
    // truncation toward zero), 4 is the end (last bin).
    EXPECT_DOUBLE_EQ(histogramarea(x, 5, 1.0, 4.0, 3), 5.0);
    EXPECT_DOUBLE_EQ(histogramarea(x, 5, 2.0, 4.0, 2), 3.0); // 1.0 lies a whole bin below the start
    EXPECT_EQ(histogramarea(x, 5, 4.0, 4.0, 3), 0.0);
    EXPECT_EQ(histogramarea(x, 5, 5.0, 4.0, 3), 0.0);
    Tcombineerrors m = combineerrors(evec({2, 3}), evec({0.5, 1}), 2);
    TarrayD cx, cy;
    errorcurve(m, 1.0, 4.0, 6.0, cx, cy);
    EXPECT_DOUBLE_EQ(cx[1], 0.7);
    EXPECT_DOUBLE_EQ(cx[101], 4.3);
    const double x51 = cx[51]; // 2.5
    const double expect =
        6.0 / 2 * (std::exp(-0.5 * 1.0) / (std::sqrt(2 * M_PI) * 0.5) + std::exp(-0.5 * 0.25) / std::sqrt(2 * M_PI));
    EXPECT_NEAR(x51, 2.5, 1e-12);
    EXPECT_NEAR(cy[51], expect, 1e-12);
}

} // namespace
