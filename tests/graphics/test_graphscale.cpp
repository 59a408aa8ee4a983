// Scaling, coordinates and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphtestutil.h"

namespace {

// Points at the given x (and y) values, rounded on the axes asked for.
void scalepoints(Tgraphfixture& f, std::initializer_list<double> xs, bool doX, bool doY) {
    for (double x : xs)
        adddot(f.grc, 0, 0xFF000000, x, x);
    autoscale(f.grc, doX, doY);
}

TEST(Autoscale, RoundsRangesOutward) {
    struct Case {
        std::initializer_list<double> xs;
        double lo, hi;
    };
    const Case cases[] = {
        {{0.13, 0.87}, 0.100000001490116, 0.900000013411045}, // single-precision powers of ten
        {{2, 97}, 0, 100},
        {{1001, 1003}, 1000.8, 1003.2}, // rounded span too wide: padded by 10 %
        {{-3.5, 4}, -4, 5},
        // A zero span is widened to v +- 10 % (+- 1 at 0) before the rounding: 0 gives -1 .. 1,
        // rounded to -2 .. 2; 3 gives 2.7 .. 3.3, whose rounding 2 .. 4 is too wide: padded by 10 %.
        {{0, 0}, -2, 2},
        {{3, 3}, 2.64, 3.36},
        {{-50, -50}, -60, -40},
    };
    for (const auto& c : cases) {
        Tgraphfixture f;
        scalepoints(f, c.xs, true, true);
        EXPECT_NEAR(f.grc->xscalestart, c.lo, 1e-12 * std::max(1.0, std::fabs(c.lo)));
        EXPECT_NEAR(f.grc->xscaleend, c.hi, 1e-12 * std::max(1.0, std::fabs(c.hi)));
    }
    Tgraphfixture f;
    scalepoints(f, {0.13, 0.87}, true, true);
    EXPECT_EQ(fmtg(f.grc->xscalestart), "0.100000001490116");
    EXPECT_EQ(fmtg(f.grc->xscaleend), "0.900000013411045");
}

TEST(Autoscale, UnroundedAxisGetsTheExactExtentAndScalesUpdate) {
    Tgraphfixture f;
    adddot(f.grc, 0, 0, 0.13, 3);
    adddot(f.grc, 0, 0, 0.87, 7);
    autoscale(f.grc, true, false);
    EXPECT_EQ(f.grc->yscalestart, 3);
    EXPECT_EQ(f.grc->yscaleend, 7);
    EXPECT_EQ(f.grc->height, 260);
    EXPECT_EQ(f.grc->width, 480);
    EXPECT_DOUBLE_EQ(f.grc->scaley, 65);
}

TEST(Autoscale, WithoutObjectsChangesNothing) {
    Tgraphfixture f;
    f.grc->xscalestart = 5;
    f.grc->scalex = 42;
    autoscale(f.grc, true, true);
    EXPECT_EQ(f.grc->xscalestart, 5);
    EXPECT_EQ(f.grc->scalex, 42); // updatescale was not called
    EXPECT_EQ(f.grc->width, 0);
}

TEST(Autoscale, LogAxesScaleTheLogExtent) {
    Tgraphfixture f;
    f.grc->logy = true;
    adddot(f.grc, 0, 0, 1, 10);
    adddot(f.grc, 0, 0, 2, 1000);
    autoscale(f.grc, false, false);
    EXPECT_DOUBLE_EQ(f.grc->yscalestart, 1);
    EXPECT_DOUBLE_EQ(f.grc->yscaleend, 3);
}

TEST(Autoscale, ConfidenceEllipseUsesTheFQuantile) {
    Tgraphfixture f;
    auto e = std::make_unique<grobject>();
    e->otyp = otype::Ellipse;
    e->x1 = 10;
    e->y1 = 20;
    e->a1 = 12; // sample size
    e->x1r = 4; // variances along the axes
    e->y1r = 1;
    e->r = 0;
    addobject(f.grc, std::move(e));
    autoscale(f.grc, false, false);
    // k = 11 * 2 / 10 * F(2, 10; 0.95), F = 4.1028210151304005 (SciPy f.isf(0.05, 2, 10))
    const double k = 2.2 * 4.1028210151304005;
    EXPECT_NEAR(f.grc->xscaleend - 10, std::sqrt(4 * k), 1e-8);
    EXPECT_NEAR(10 - f.grc->xscalestart, std::sqrt(4 * k), 1e-8);
    EXPECT_NEAR(f.grc->yscaleend - 20, std::sqrt(k), 1e-8);
    // Rotated by 90 degrees the two semi-axes change places.
    f.grc->grobjects[0]->r = M_PI / 2;
    autoscale(f.grc, false, false);
    EXPECT_NEAR(f.grc->xscaleend - 10, std::sqrt(k), 1e-8);
    EXPECT_NEAR(f.grc->yscaleend - 20, std::sqrt(4 * k), 1e-8);
}

TEST(Autoscale, InfiniteDataDoNotHang) {
    Tgraphfixture f;
    adddot(f.grc, 0, 0, 1, 1);
    adddot(f.grc, 0, 0, std::numeric_limits<double>::infinity(), 2);
    autoscale(f.grc, true, false); // returns
    EXPECT_EQ(f.grc->yscalestart, 1);
    EXPECT_EQ(f.grc->yscaleend, 2);
}

TEST(Mantexp, SplitsIntoMantissaAndExponent) {
    double p;
    int e;
    mantexp(0, p, e);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(e, 0);
    mantexp(-350, p, e);
    EXPECT_NEAR(p, -3.5, 1e-14);
    EXPECT_EQ(e, 2);
    mantexp(0.013, p, e);
    EXPECT_NEAR(p, 1.3, 1e-14);
    EXPECT_EQ(e, -2);
    mantexp(std::numeric_limits<double>::infinity(), p, e);
    EXPECT_TRUE(std::isinf(p));
    EXPECT_EQ(e, 0);
    mantexp(-std::numeric_limits<double>::infinity(), p, e);
    EXPECT_EQ(e, 0);
}

TEST(Autoscale, HugeMagnitudesGetAFiniteRange) {
    Tgraphfixture f;
    scalepoints(f, {2e40, 9e40}, true, false);
    EXPECT_TRUE(std::isfinite(f.grc->xscalestart));
    EXPECT_TRUE(std::isfinite(f.grc->xscaleend));
    EXPECT_LT(f.grc->xscalestart, 2e40);
    EXPECT_GT(f.grc->xscaleend, 9e40);
}

TEST(Scale, UpdatescaleAndTopixel) {
    Tgraphfixture f;
    f.range(0, 10, -5, 5);
    double x = 10, y = -5;
    topixel(f.grc, x, y);
    EXPECT_DOUBLE_EQ(x, 540);
    EXPECT_DOUBLE_EQ(y, 330);
    x = 0;
    y = 5;
    topixel(f.grc, x, y);
    EXPECT_DOUBLE_EQ(x, 60);
    EXPECT_DOUBLE_EQ(y, 70);
    // A bitmap smaller than 121 x 141 gives a plot area of one pixel.
    Tgraphfixture small(100, 100);
    small.range(0, 1, 0, 1);
    EXPECT_EQ(small.grc->width, 1);
    EXPECT_EQ(small.grc->height, 1);
    // An empty range keeps the previous pixel scale.
    f.grc->xscaleend = f.grc->xscalestart;
    updatescale(f.grc);
    EXPECT_DOUBLE_EQ(f.grc->scalex, 48);
}

TEST(Scale, SafeLogAndRanges) {
    EXPECT_EQ(safelog10(100), 2);
    EXPECT_EQ(safelog10(0), -10);
    EXPECT_EQ(safelog10(-3), -10);
    Tgraphfixture f;
    f.range(0, 1, 0, 1);
    EXPECT_FALSE(outofrange(f.grc, 1, 1));
    EXPECT_FALSE(outofrange(f.grc, 0, 0));
    EXPECT_TRUE(outofrange(f.grc, 1.0000001, 0.5));
    EXPECT_TRUE(outofrange(f.grc, 0.5, -1e-9));
    EXPECT_FALSE(lineoutofrange(f.grc, -1, 0.5, 0.5, 2));
    EXPECT_TRUE(lineoutofrange(f.grc, -1, 0.5, -0.5, 2));
    EXPECT_TRUE(lineoutofrange(f.grc, 0.2, 1.5, 0.8, 1.1));
    // Passing outside a corner without sharing a side.
    EXPECT_FALSE(lineoutofrange(f.grc, -1, 0.5, 0.5, 2));
}

TEST(Clip, CohenSutherland) {
    const Tclipbounds b{1, 0, 1, 0};
    EXPECT_EQ(cliplinecode(b, 0.5, 0.5), 0);
    EXPECT_EQ(cliplinecode(b, 2, 2), 10);
    EXPECT_EQ(cliplinecode(b, -1, -1), 5);
    // The worked case: the first end moves to (0, 1.5), then both ends lie above and it stops.
    double x1 = -1, y1 = 0.5, x2 = 0.5, y2 = 2;
    clipline(x1, y1, x2, y2, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(y1, 1.5);
    EXPECT_DOUBLE_EQ(x2, 0.5);
    EXPECT_DOUBLE_EQ(y2, 2);
    // A segment crossing the whole rectangle is cut at both edges.
    x1 = -1;
    y1 = 0.5;
    x2 = 2;
    y2 = 0.5;
    clipline(x1, y1, x2, y2, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(x2, 1);
    EXPECT_DOUBLE_EQ(y1, 0.5);
    // A diagonal through a corner region.
    x1 = -0.5;
    y1 = -0.5;
    x2 = 0.5;
    y2 = 0.5;
    clipline(x1, y1, x2, y2, 0, 1, 0, 1);
    EXPECT_DOUBLE_EQ(x1, 0);
    EXPECT_DOUBLE_EQ(y1, 0);
    // Ends near the largest double: the products of the crossing formula overflow, the cut ends
    // do not (they were infinite, and a dashed line to them stalled pdftoppm).
    for (double far : {1e300, 1e308}) {
        x1 = -far;
        y1 = -far;
        x2 = far;
        y2 = far;
        clipline(x1, y1, x2, y2, 0, 1, 0, 1);
        EXPECT_DOUBLE_EQ(x1, 0) << far;
        EXPECT_DOUBLE_EQ(y1, 0) << far;
        EXPECT_DOUBLE_EQ(x2, 1) << far;
        EXPECT_DOUBLE_EQ(y2, 1) << far;
    }
}

} // namespace
