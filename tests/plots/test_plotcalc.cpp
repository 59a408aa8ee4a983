/*
 * Checks the calculations behind the plots with small inputs whose results can be worked out by
 * hand or are quoted from R. Samples are built with from1 in the 1-based layout the functions
 * expect, passed to one function, and the returned arrays or structures are compared by index.
 * Missing cells travel through as an ordinary number, so tests can both feed them in and look for
 * them in results. The only state outside a test's own variables is the platform random generator,
 * which the jitter test seeds itself before reading.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "numlib/random.h"
#include "plots/plotcalc.h"

namespace {

// Index 0 holds a filler 0, so the first listed value lands at index 1 and the array is one longer
// than the list. Counts passed beside such an array, like the 4 for {1, 2, 3, 4}, leave the filler
// out.
TarrayD from1(std::initializer_list<double> v) {
    TarrayD a(1, 0.0);
    a.insert(a.end(), v);
    return a;
}
// EXPECT_EQ against this works only because MISSING equals itself, which a NaN would not.
constexpr double NA = MISSING;

TEST(PlotSeries, LogThenThreePointAverage) {
    TarrayD y = from1({3, 6, 9});
    prepareseries(y, false, true);
    // At the ends the value itself stands in for the absent neighbour: (3 + 3 + 6) / 3 = 4. The
    // middle result of 6 needs the original 3, not the 4 just computed, so averages must not feed
    // into later ones.
    EXPECT_DOUBLE_EQ(y[1], 4);
    EXPECT_DOUBLE_EQ(y[2], 6);
    EXPECT_DOUBLE_EQ(y[3], 8);
    // A missing neighbour is replaced by the value itself; the missing value stays missing.
    TarrayD z = from1({3, NA, 9, 12});
    prepareseries(z, false, true);
    EXPECT_DOUBLE_EQ(z[1], 3);
    EXPECT_EQ(z[2], NA);
    EXPECT_DOUBLE_EQ(z[3], (9 + 9 + 12) / 3.0);
    // Log Y first: values <= 0 become 0.
    TarrayD w = from1({100, -5, 0.01});
    prepareseries(w, true, false);
    EXPECT_DOUBLE_EQ(w[1], 2);
    EXPECT_DOUBLE_EQ(w[2], 0);
    EXPECT_DOUBLE_EQ(w[3], -2);
}

TEST(PlotPercentiles, BothMethodsOnOneToFour) {
    const TarrayD v = from1({1, 2, 3, 4});
    // Results are indexed by percent. Interpolation takes position p(n + 1): 70% gives 0.7 * 5 =
    // 3.5, halfway between 3 and 4. Positions outside 1 .. n are held at the ends, so 10% (0.5)
    // gives 1 and 100% (5) gives 4.
    const TarrayD ip = percentiles(v, 4, true);
    // R 4.2 quantile(1:4, c(.1, .2, .5, .7, 1), type = 6): 1, 1, 2.5, 3.5, 4
    EXPECT_DOUBLE_EQ(ip[10], 1);
    EXPECT_DOUBLE_EQ(ip[20], 1);
    EXPECT_DOUBLE_EQ(ip[50], 2.5);
    EXPECT_DOUBLE_EQ(ip[70], 3.5);
    EXPECT_DOUBLE_EQ(ip[100], 4);
    const TarrayD rp = percentiles(v, 4, false);
    EXPECT_DOUBLE_EQ(rp[50], 2); // p = 2.5 rounds to 2 (halves to even)
    EXPECT_DOUBLE_EQ(rp[70], 4); // p = 3.5 rounds to 4
    EXPECT_DOUBLE_EQ(rp[10], 1); // p = 0.5 rounds to 0: the smallest value
    EXPECT_DOUBLE_EQ(rp[100], 4);
}

TEST(PlotPercentiles, InterpolationMatchesRType6) {
    const TarrayD v = from1({0.7, 2.3, 3.3, 4.4, 5.1, 6.0, 8.8});
    const TarrayD p = percentiles(v, 7, true);
    // R 4.2 quantile(c(2.3, 5.1, .7, 8.8, 4.4, 6, 3.3), c(.05, .25, .33, .5, .9), type = 6)
    EXPECT_NEAR(p[5], 0.70, 1e-12);
    EXPECT_NEAR(p[25], 2.30, 1e-12);
    // Position 0.33 * 8 = 2.64 lies between 2.3 and 3.3: 2.3 + 0.64 * 1.0 = 2.94.
    EXPECT_NEAR(p[33], 2.94, 1e-12);
    EXPECT_NEAR(p[50], 4.40, 1e-12);
    EXPECT_NEAR(p[90], 8.80, 1e-12);
}

TEST(PlotNormprob, FillibenMediansAndCorrelation) {
    // The input is unsorted and has a gap: the missing value is dropped, leaving n = 7, and y
    // comes back in ascending order.
    const Tnormprob p = normprob(from1({2.3, 5.1, 0.7, NA, 8.8, 4.4, 6.0, 3.3}));
    ASSERT_EQ(p.n, 7);
    ASSERT_TRUE(p.fitted);
    // R 4.2: qnorm of the Filliben medians and cor(q, sort(y))
    const double q[] = {-1.314872752547375, -0.743976488451931, -0.347194304172848, 0.0,
                        0.347194304172848,  0.743976488451931,  1.314872752547375};
    for (int i = 1; i <= 7; ++i)
        EXPECT_NEAR(p.x[static_cast<size_t>(i)], q[i - 1], 1e-6) << i;
    EXPECT_NEAR(p.r, 0.990766713086837, 1e-6);
    EXPECT_DOUBLE_EQ(p.y[1], 0.7);
    EXPECT_DOUBLE_EQ(p.y[7], 8.8);
}

TEST(PlotNormprob, RefusedFits) {
    const Tnormprob one = normprob(from1({5}));
    EXPECT_EQ(one.n, 1);
    EXPECT_FALSE(one.fitted);
    EXPECT_NEAR(one.x[1], 0, 1e-8); // filliben(1, 1) = 0.5; norminv is good to about 1e-9
    const Tnormprob three = normprob(from1({1, 2, 3}));
    EXPECT_NEAR(three.x[1], -0.81932861983361, 1e-6); // R: qnorm(1 - 0.5^(1/3))
    EXPECT_NEAR(three.x[2], 0, 1e-8);
    // Equal values leave y without spread while the normal quantiles still differ, so only zeroy
    // is set and no line is fitted.
    const Tnormprob constant = normprob(from1({4, 4, 4}));
    EXPECT_TRUE(constant.zeroy);
    EXPECT_FALSE(constant.zerox);
    EXPECT_FALSE(constant.fitted);
}

TEST(PlotHistogram, BinsAndEdges) {
    // Each bin is (4 - 1) / 2 = 1.5 wide with the boundary at 2.5, so 1 and 2 fall in the first
    // and 3 and 4 in the second.
    const auto c = histogramcounts(from1({1, 2, 3, 4}), 2, 1, 4);
    EXPECT_EQ(c[1], 2);
    EXPECT_EQ(c[2], 2);
    EXPECT_EQ(binindex(4, 2, 1, 4), 2);   // the end goes into the last bin
    EXPECT_EQ(binindex(4.1, 2, 1, 4), 0); // above the end: not counted
    // (0.5 - 1) / 1.5 is about -0.33, which plain truncation towards zero would put in bin 1.
    EXPECT_EQ(binindex(0.5, 2, 1, 4), 0); // below the start: not counted, however close
    EXPECT_EQ(binindex(-1, 2, 1, 4), 0);  // more than a bin below
    EXPECT_EQ(binindex(3, 2, 3, 3), 0);   // start = end counts nothing
    // The width is -1.5 here, and (2 - 4) / -1.5 = 1.33 lies in the second bin.
    EXPECT_EQ(binindex(2, 2, 4, 1), 2);   // bins run downwards when start > end
    EXPECT_EQ(histogramcounts(from1({3, 3, 3}), 5, 3, 3)[1], 0);
}

TEST(PlotHistogram, ClopperPearsonLimitsMatchR) {
    // R 4.2 binom.test(c, N)$conf.int * N
    const struct {
        int c, N;
        double lo, hi;
    } cases[] = {{2, 10, 0.252107263268334, 5.560954623076414},
                 {0, 10, 0.0, 3.08497107818761},
                 {10, 10, 6.91502892181239, 10.0},
                 {3, 7, 0.692917949097555, 5.711639026519419}};
    for (const auto& t : cases) {
        // Neither limit can be -1, so an output left unset fails the comparison.
        double lo = -1, hi = -1;
        binomiallimits(t.c, t.N, lo, hi);
        EXPECT_NEAR(lo, t.lo, 1e-6) << t.c << "/" << t.N;
        EXPECT_NEAR(hi, t.hi, 1e-6) << t.c << "/" << t.N;
    }
}

TEST(PlotViolin, DensityShapeAndConstantSample) {
    EXPECT_FALSE(violindensity(from1({2, 2, 2}), 0).drawn);
    const Tviolin v = violindensity(from1({1, 2, 3}), 0.5);
    ASSERT_TRUE(v.drawn);
    EXPECT_DOUBLE_EQ(v.y[1], 1);
    EXPECT_DOUBLE_EQ(v.y[200], 3);
    double widest = 0;
    for (int t = 1; t <= 200; ++t)
        widest = std::max(widest, v.d[static_cast<size_t>(t)]);
    // Densities are scaled so that the largest of the 200 is 0.4, whatever the sample.
    EXPECT_DOUBLE_EQ(widest, 0.4);
    EXPECT_NEAR(v.d[1], v.d[200], 1e-12); // symmetric sample
}

TEST(PlotStacked, HeightsTopsAndPercentages) {
    TarrayDD a = makematrix(2, 3, 0);
    a[1] = from1({2, NA, 3});
    a[2] = from1({1, 3, 0});
    const TarrayDD h = stackheights(a, 2, 3, false);
    EXPECT_EQ(h[1][2], NA);
    const TarrayDD c = stacktops(h, 2, 3);
    // Tops accumulate along the second index within one row: 2, 2 + 0, 2 + 0 + 3.
    EXPECT_DOUBLE_EQ(c[1][1], 2);
    EXPECT_DOUBLE_EQ(c[1][2], 2); // a missing value adds 0
    EXPECT_DOUBLE_EQ(c[1][3], 5);
    const TarrayDD p = stackheights(a, 2, 3, true);
    EXPECT_DOUBLE_EQ(p[2][1], 25);
    EXPECT_DOUBLE_EQ(p[2][2], 75);
    TarrayDD zero = makematrix(1, 2, 0);
    EXPECT_DOUBLE_EQ(stackheights(zero, 1, 2, true)[1][1], 0); // a zero total divides by 1
}

TEST(PlotPie, SlicesClockwiseFromTheTop) {
    // The valid values total 4, so the slices span 90, 90 and 180 degrees. The missing row yields
    // no slice, but row keeps the input position, hence 3 for the second. a1 and a2 are degrees
    // with the top at 90 and a1 the smaller; mid is in radians.
    const auto s = pieslices(from1({1, NA, 1, 2}), 4);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].row, 1);
    EXPECT_DOUBLE_EQ(s[0].a1, 0);
    EXPECT_DOUBLE_EQ(s[0].a2, 90);
    EXPECT_NEAR(s[0].mid, M_PI / 4, 1e-12);
    EXPECT_EQ(s[1].row, 3);
    EXPECT_DOUBLE_EQ(s[1].a1, -90);
    EXPECT_DOUBLE_EQ(s[1].a2, 0);
    EXPECT_NEAR(s[1].mid, 7 * M_PI / 4, 1e-12); // brought into 0 .. 2 pi
    EXPECT_DOUBLE_EQ(s[2].a1, -270);
    EXPECT_DOUBLE_EQ(s[2].a2, -90);
    EXPECT_TRUE(pieslices(from1({0, -1}), 2).empty());
}

TEST(PlotVanKrevelen, FieldLineIIIPeaks) {
    const auto lines = vankrevelenlines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lines[0].x[25], 90);
    EXPECT_DOUBLE_EQ(lines[0].y[25], 75);
    EXPECT_EQ(lines[1].x.size(), 41u);
}

TEST(PlotJitter, OwnGeneratorLeavesTheSharedOneAlone) {
    setplatformseed(7);
    // The first shared draw after seed 7 is recorded, then the seed is set again. If any jitter
    // call drew from or reseeded the shared generator, the final draw would no longer match this
    // value.
    const double expected = platformrandom();
    setplatformseed(7);
    Tjitter j;
    j.reseed(100);
    const double first = j.next();
    for (int i = 0; i < 10; ++i)
        j.next();
    j.reseed(100);
    EXPECT_EQ(j.next(), first);
    EXPECT_EQ(platformrandom(), expected);
}

} // namespace
