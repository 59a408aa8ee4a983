#include <gtest/gtest.h>

#include <cmath>

#include "analyses/model/deboor.h"
#include "numlib/random.h"

namespace {

// Ten points with unequal spacing and standard errors.
const TarrayD splx{0, 0.5, 1.3, 2.1, 3.0, 4.2, 5.1, 6.3, 7.0, 8.4, 9.2};
const TarrayD sply{0, 1.2, 1.9, 2.4, 3.9, 3.1, 4.8, 5.6, 5.1, 7.3, 6.8};
const TarrayD spldy{0, 0.3, 0.4, 0.35, 0.5, 0.3, 0.45, 0.4, 0.3, 0.5, 0.35};

struct Splinefixture {
    Tsplinecore core;
    TarrayDD a = makesplinea(10), coef = makesplinecoef(10);
    double W = 0;
    void fit(double s, const TarrayD& x = splx, const TarrayD& y = sply, const TarrayD& dy = spldy, int n = 10) {
        W = core.smooth(x, y, dy, n, a, s);
        transposecoef(a, n, coef);
        core.ilo = 1;
    }
    double value(double t, const TarrayD& x = splx, int n = 10) { return core.ppvalu(x, coef, n - 1, 4, 0, t); }
    double residualsum() const {
        double s = 0;
        for (int i = 1; i <= 10; ++i)
            s += std::pow((sply[i] - a[i][1]) / spldy[i], 2);
        return s;
    }
};

TEST(SmoothingSpline, InterpolatesWithoutSmoothingAndExtrapolatesTheEndCubics) {
    Splinefixture f;
    f.fit(0);
    EXPECT_EQ(f.W, 0);
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(f.a[i][1], sply[i], 1e-12);
    // SciPy 1.10 CubicSpline(x, y, bc_type='natural') at points inside and outside the data.
    const double t[] = {0.0, 2.5, 6.0, 9.2, 10.0};
    const double peer[] = {0.7059171929461704, 3.1533566944723534, 5.719529884904911, 6.8, 6.300000000000001};
    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR(f.value(t[k]), peer[k], 1e-12) << t[k];
}

TEST(SmoothingSpline, LargeBoundGivesTheWeightedLine) {
    Splinefixture f;
    f.fit(40);
    EXPECT_EQ(f.core.err, 0);
    // R 4.2 lm(y ~ x, weights = 1/dy^2): 0.97233573831382325 + 0.65164459433058208 x, weighted
    // residual sum 16.282546759319793.
    EXPECT_NEAR(f.W, 16.282546759319793, 1e-9);
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(f.a[i][1], 0.97233573831382325 + 0.65164459433058208 * splx[i], 1e-12);
    for (int i = 1; i <= 9; ++i) {
        EXPECT_NEAR(f.a[i][2], 0.65164459433058208, 1e-12);
        EXPECT_EQ(f.a[i][3], 0);
        EXPECT_EQ(f.a[i][4], 0);
    }
}

TEST(SmoothingSpline, BetweenMatchesThePenalisedSplineAtTheSameResidualSum) {
    // The penalised natural spline at the residual sum the fit reached (W), from the Reinsch form
    // f = (D⁻² + L·Q R⁻¹ Q')⁻¹ D⁻² y solved with NumPy 1.24, L by SciPy 1.10 brentq so that
    // sum(((y - f)/dy)^2) = W. (R 4.2 smooth.spline(x, y, w = 1/dy^2, all.knots = TRUE, lambda)
    // at the same residual sum agrees to 1e-4 only.)
    const double s[] = {6.4, 10};
    const double peer[][10] = {
        {1.2014099757982348, 1.8670644813320771, 2.5516704457576322, 3.244850251358576, 3.395162801812806,
         4.454949743522574, 5.28302824302181, 5.389259121911727, 6.740473739325582, 6.922770354810212},
        {1.20774837801371, 1.8836879876225885, 2.5305032504280245, 3.116567123237586, 3.494110660796753,
         4.344327520304931, 5.187506078153874, 5.466270147539887, 6.604929964142714, 6.952412272119982},
    };
    for (int k = 0; k < 2; ++k) {
        Splinefixture f;
        f.fit(s[k]);
        EXPECT_EQ(f.core.err, 0);
        EXPECT_NEAR(f.residualsum(), f.W, 1e-9);
        EXPECT_LE(std::fabs(f.W - s[k]), 0.01 * s[k]);
        for (int i = 1; i <= 10; ++i)
            EXPECT_NEAR(f.a[i][1], peer[k][i - 1], 1e-9) << k << " " << i;
    }
}

TEST(SmoothingSpline, ThreeAndTwoPoints) {
    Splinefixture f;
    const TarrayD x{0, 1, 2, 4}, y{0, 1, 3, 2}, dy{0, 1, 1, 1};
    // Three points take the short path; interpolation and a line both remain possible.
    f.fit(0, x, y, dy, 3);
    EXPECT_NEAR(f.value(2, x, 3), 3, 1e-12);
    EXPECT_NEAR(f.value(3, x, 3), 3.1249999999999996, 1e-12); // SciPy 1.10 CubicSpline natural
    f.fit(1, x, y, dy, 3);
    EXPECT_EQ(f.core.err, 0);
    EXPECT_NEAR(f.W, 1, 0.01);
    f.fit(5, x, y, dy, 2);
    EXPECT_NEAR(f.value(3, x, 2), 5, 1e-12);
    EXPECT_NEAR(f.value(-1, x, 2), -3, 1e-12);
}

TEST(SmoothingSpline, IntervalSearchFromAnyStart) {
    Tsplinecore core;
    const TarrayD z{0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        double x;
        int pos, flag;
    };
    const Case cases[] = {{0.5, 1, -1}, {1, 1, 0}, {3.5, 3, 0}, {7.99, 7, 0}, {8, 7, 0}, {9, 7, 1}, {5, 5, 0}};
    for (int start : {1, 4, 8, 20})
        for (const Case& c : cases) {
            core.ilo = start;
            int pos = 0, flag = 0;
            core.interv(z, 8, c.x, pos, flag);
            EXPECT_EQ(pos, c.pos) << start << " " << c.x;
            EXPECT_EQ(flag, c.flag) << start << " " << c.x;
        }
}

TEST(SmoothingSpline, MonotoneTest) {
    // Two pieces on [0, 1] and [1, 2]; rows are the coefficients 1..4 of each piece.
    auto coef = [](std::initializer_list<double> p1, std::initializer_list<double> p2) {
        TarrayDD c(5, TarrayD(3, 0));
        int j = 1;
        for (double v : p1)
            c[j++][1] = v;
        j = 1;
        for (double v : p2)
            c[j++][2] = v;
        return c;
    };
    const TarrayD bp{0, 0, 1, 2};
    EXPECT_TRUE(monotone(bp, coef({0, 1, 0, 0}, {1, 2, 0, 0}), 2));
    EXPECT_FALSE(monotone(bp, coef({0, 1, 0, 0}, {1, -1, 0, 0}), 2)); // slopes change sign
    EXPECT_FALSE(monotone(bp, coef({0, 1, -4, 0}, {1, 1, 0, 0}), 2)); // derivative 1 - 4t: root 0.25
    EXPECT_FALSE(monotone(bp, coef({0, 1, 0, 0}, {1, 0, 1, 0}), 2));  // root exactly at t = 0
    EXPECT_TRUE(monotone(bp, coef({0, 1, 2, 0}, {1, 1, 0, 0}), 2));   // root at t = -0.5
    EXPECT_TRUE(monotone(bp, coef({0, 0, 0, 0}, {1, -1, 0, 0}), 2));  // a zero first slope skips the sign test
    EXPECT_FALSE(monotone(bp, coef({0, 1, -3, 4}, {1, 1, 0, 0}), 2)); // 1 - 3t + 2t²: roots 0.5 and 1
}

TEST(SmoothingSpline, CrossValidation) {
    Tsplinecore core;
    // With two points nothing is left out: every candidate scores 0 and the first wins.
    EXPECT_EQ(core.crossvalidate(splx, sply, spldy, 2), 0);
    // Serial and parallel search agree; the value is one of the candidates.
    const double sf = core.crossvalidate(splx, sply, spldy, 10, 1);
    EXPECT_EQ(core.crossvalidate(splx, sply, spldy, 10, 4), sf);
    EXPECT_NEAR(sf / 0.025, std::round(sf / 0.025), 1e-9);
    EXPECT_GT(sf, 0);
    // A zigzag has no monotone fit at any factor.
    const TarrayD zx{0, 1, 2, 3, 4, 5, 6}, zy{0, 0, 5, 0, 5, 0, 5}, zdy{0, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01};
    core.monotoneoption = true;
    EXPECT_EQ(core.crossvalidate(zx, zy, zdy, 6), -1);
    core.monotoneoption = false;
    EXPECT_GE(core.crossvalidate(zx, zy, zdy, 6), 0);
    // Equal abscissae give no number at any factor.
    const TarrayD tx{0, 1, 2, 2, 3, 4}, ty{0, 1, 2, 3, 2, 1}, tdy{0, 1, 1, 1, 1, 1};
    EXPECT_EQ(core.crossvalidate(tx, ty, tdy, 5), -1);
}

// Badly scaled points on which the secant iteration for the smoothing parameter fails.
const TarrayD stallx{0, 7.0137777870903382e-08, 3456.2570880530457, 3456.2571136450979, 3592.5062703447716};
const TarrayD stally{0, -4.7917963867623989e-05, -2.7004413651099106e-05, -3.3836495256544602e-05, 29.2656920841894};
const TarrayD stalldy{0, 2.0095726398277707e-06, 4.6484753832932462e-05, 65.459439660941371, 7.6562979770533808};

TEST(SmoothingSpline, FailedIterationIsReported) {
    Tsplinecore core;
    TarrayDD a = makesplinea(6);
    // Here the iteration would go on forever: it stops after 1000 steps.
    core.smooth(stallx, stally, stalldy, 4, a, 0.5 * 0.5 * 4);
    EXPECT_EQ(core.err, 1);
    core.smooth(stallx, stally, stalldy, 4, a, 1 * 1 * 4);
    EXPECT_EQ(core.err, 0);
    // Here the weighted sum does not move at the first step.
    const TarrayD x{0,
                    0.00023201744362188423,
                    2537.5502124347618,
                    2537.5547260010953,
                    73128.92955996262,
                    73129.038899968349,
                    73129.038899985229};
    const TarrayD y{0,
                    -3.400613435087984e-05,
                    37.294879692709799,
                    1.596714280965593,
                    1.5036977685307443e-05,
                    -1.6894104442696378,
                    -5.337011021929726};
    const TarrayD dy{0,
                     2.2245920576459631e-05,
                     3.9958112906260173e-05,
                     0.29662204186335034,
                     4619.3144813823428,
                     4.0232168702677449e-05,
                     2.7923006040190281};
    core.smooth(x, y, dy, 6, a, 5.6204413834840388);
    EXPECT_EQ(core.err, 1);
}

std::vector<TarrayD> splinecolumns(std::initializer_list<std::initializer_list<double>> cols) {
    std::vector<TarrayD> out;
    for (const auto& c : cols) {
        TarrayD v{0};
        v.insert(v.end(), c.begin(), c.end());
        out.push_back(v);
    }
    return out;
}

TEST(SmoothingSplineData, MergesTiesAndFillsErrors) {
    constexpr double M = MISSING;
    Tsplinedata d;
    // Two columns: 0.1 sd(y) for every point; ties merge by inverse variance (equal weights: mean).
    ASSERT_EQ(buildsplinedata(splinecolumns({{1, 2, 2, M, 3}, {1, 2, 4, 7, 5}}), d), "");
    EXPECT_EQ(d.npoints, 4);
    EXPECT_EQ(d.npointsred, 3);
    EXPECT_NEAR(d.dy[1], 0.1 * 1.8257418583505538, 1e-12); // R 4.2 sd(c(1, 2, 4, 5))
    EXPECT_DOUBLE_EQ(d.yred[2], 3);
    EXPECT_NEAR(d.dyred[2], d.dy[1] / std::sqrt(2.0), 1e-15);
    EXPECT_EQ(d.rows, (std::vector<int>{1, 2, 3, 5}));
    // Errors: a missing one takes the column mean; weights 1/dy².
    ASSERT_EQ(buildsplinedata(splinecolumns({{1, 1, 2}, {2, 4, 3}, {1, 2, M}}), d), "");
    EXPECT_DOUBLE_EQ(d.dy[3], 1.5);
    EXPECT_DOUBLE_EQ(d.yred[1], (2 + 4 / 4.0) / 1.25);
    EXPECT_DOUBLE_EQ(d.dyred[1], 1 / std::sqrt(1.25));
    // A flat y gets unit errors; refusals.
    ASSERT_EQ(buildsplinedata(splinecolumns({{1, 2}, {3, 3}}), d), "");
    EXPECT_EQ(d.dy[1], 1);
    EXPECT_EQ(buildsplinedata(splinecolumns({{1, 2}, {3, 3}, {1, 0}}), d), "Standard errors must be positive");
    EXPECT_EQ(buildsplinedata(splinecolumns({{2, 2, M}, {3, 4, 1}}), d), "At least two distinct x values required");
    // Bounds: missing ones take x; the second error column defaults to 0; interpolation x skip missing.
    ASSERT_EQ(
        buildsplinedata(
            splinecolumns({{1, 2, 3}, {1, 2, 3}, {1, 1, 1}, {M, 2.5}, {0.5, M, 2.9}, {1.5, 0, M}, {M, 0.2, 0.3}}), d),
        "");
    EXPECT_EQ(d.interpx, (TarrayD{0, 2.5}));
    EXPECT_EQ(d.dx1, (TarrayD{0, 0.5, 2, 2.9}));
    EXPECT_EQ(d.dx2, (TarrayD{0, 1.5, 0, 3}));
    EXPECT_EQ(d.dy2, (TarrayD{0, 0, 0.2, 0.3}));
}

TEST(SmoothingSplineData, BootstrapFailsWithUnperturbedTies) {
    Tsplinedata d;
    ASSERT_EQ(buildsplinedata(splinecolumns({{1, 2, 2, 3, 4, 5}, {1, 3, 2, 4, 3, 5}}), d), "");
    setplatformseed(7);
    Tnormalstate st;
    int calls = 0;
    const Tsplineboot b = splinebootstrap(d, false, st, [&](int) { ++calls; });
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.attempts, 2000);
    EXPECT_EQ(b.succeeded, 0);
    EXPECT_EQ(calls, 10);
    // The same ties with a standard error of x (upper bound 0) are perturbed: every attempt succeeds.
    constexpr double M = MISSING;
    ASSERT_EQ(buildsplinedata(splinecolumns({{1, 2, 2, 3, 4, 5},
                                             {1, 3, 2, 4, 3, 5},
                                             {1, 1, 1, 1, 1, 1},
                                             {M},
                                             {0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
                                             {0, 0, 0, 0, 0, 0}}),
                              d),
              "");
    const Tsplineboot p = splinebootstrap(d, false, st, nullptr);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.attempts, 1000);
}

TEST(SmoothingSplineData, BootstrapLimitsAndGeneratorSequence) {
    Tsplinedata d;
    ASSERT_EQ(buildsplinedata(splinecolumns({{0.5, 1.3, 2.1, 3.0, 4.2, 5.1, 6.3, 7.0},
                                             {1.2, 1.9, 2.4, 3.9, 3.1, 4.8, 5.6, 5.1},
                                             {0.3, 0.4, 0.35, 0.5, 0.3, 0.45, 0.4, 0.3},
                                             {2, 4, 6}}),
                              d),
              "");
    Tnormalstate st1, st2;
    setplatformseed(11);
    const Tsplineboot serial = splinebootstrap(d, false, st1, nullptr, 1);
    const double after1 = platformrandom();
    setplatformseed(11);
    const Tsplineboot parallel = splinebootstrap(d, false, st2, nullptr, 4);
    ASSERT_TRUE(serial.ok);
    // The same replicates in the same order, and the generator in the same place afterwards.
    EXPECT_EQ(serial.interplo, parallel.interplo);
    EXPECT_EQ(serial.confhi, parallel.confhi);
    EXPECT_EQ(serial.diffhi, parallel.diffhi);
    EXPECT_EQ(platformrandom(), after1);
    EXPECT_EQ(serial.attempts, 1000);
    // 1000 noise pairs drawn point by point: 8000 deviates, an even count, nothing cached.
    EXPECT_EQ(st1.iset, 0);
    // The limits bracket the fit, and the band spans the merged data.
    EXPECT_EQ(serial.confx[1], 0.5);
    EXPECT_EQ(serial.confx[50], 7.0);
    for (int k = 1; k <= 3; ++k)
        EXPECT_LT(serial.interplo[k], serial.interphi[k]);
    EXPECT_LT(serial.interplo[2], 3.5);
    EXPECT_GT(serial.interphi[2], 3.5);
    EXPECT_EQ(serial.difflo.size(), 3u);
}

} // namespace
