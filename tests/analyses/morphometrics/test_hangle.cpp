// Hangle tangent-angle coefficients: the fit of an outline, the transform and its normalisation,
// the matching of starting points and the rebuilt outline.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>

#include "analyses/morphometrics/hangle.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// An outline of np points counter-clockwise round r(t) = 1 + a2 cos 2t + a3 sin 3t, starting at
// point `start`; values 1-based as x1, y1, x2, y2, ...
TarrayD outline(int np, int start = 0, double a2 = 0.3, double a3 = 0.1, bool clockwise = false) {
    TarrayD v(1, 0.0);
    for (int p = 0; p < np; ++p) {
        const int q = (p + start) % np;
        double t = 2 * pi * q / np;
        if (clockwise)
            t = -t;
        const double r = 1 + a2 * std::cos(2 * t) + a3 * std::sin(3 * t);
        v.push_back(r * std::cos(t));
        v.push_back(r * std::sin(t));
    }
    return v;
}

struct Tcoefficients {
    TarrayD angle, re, im;
    int winding = 0;
    hangle::Tnotices notices;
};

Tcoefficients coefficients(const TarrayD& values, int smoothing = 0, int h = 0) {
    Tcoefficients c;
    hangle::SUBFIT(values, int(values.size()) - 1, smoothing, c.angle, c.winding, c.notices, "row");
    hangle::SUBPOS(h, c.angle, c.re, c.im, c.notices, "row");
    return c;
}

TEST(HangleFit, TransformIsTheScaledDiscreteTransformOfTheDeviation) {
    const Tcoefficients c = coefficients(outline(200));
    EXPECT_EQ(c.winding, 1);
    EXPECT_TRUE(c.notices.list().empty());
    for (int k : {0, 1, 2, 3, 7, 24}) {
        std::complex<double> sum = 0;
        for (int j = 1; j <= hangle::N; ++j) {
            const double dev = c.angle[size_t(j)] - (j - 1) * 2 * pi / hangle::N;
            sum += dev * std::polar(1.0, -2 * pi * (j - 1) * k / hangle::N);
        }
        sum /= double(hangle::N);
        EXPECT_NEAR(c.re[size_t(k) + 1], sum.real(), 1e-12) << k;
        EXPECT_NEAR(c.im[size_t(k) + 1], sum.imag(), 1e-12) << k;
    }
    // A circle's tangent turns steadily: all coefficients about 0.
    const Tcoefficients circle = coefficients(outline(500, 0, 0, 0));
    for (int i = 3; i <= hangle::NCOEFF; ++i)
        EXPECT_LT(std::hypot(circle.re[size_t(i)], circle.im[size_t(i)]), 1e-4) << i;
}

TEST(HangleFit, RepeatsDirectionAndLoops) {
    const TarrayD base = outline(60);
    const Tcoefficients plain = coefficients(base);
    // The first point repeated at the end: the same coefficients and the duplicate warning.
    TarrayD closed = base;
    closed.push_back(base[1]);
    closed.push_back(base[2]);
    const Tcoefficients repeat = coefficients(closed);
    for (int i = 1; i <= hangle::N; ++i)
        EXPECT_EQ(repeat.angle[size_t(i)], plain.angle[size_t(i)]);
    ASSERT_EQ(repeat.notices.list().size(), 1u);
    EXPECT_EQ(repeat.notices.list()[0].text, hangle::duplicatemessage);
    // Clockwise: winding -1 and the samples negated, no message. The mirror image of a symmetric
    // outline run clockwise so gives the samples of the outline itself.
    const Tcoefficients clockwise = coefficients(outline(60, 0, 0.3, 0, true));
    const Tcoefficients counter = coefficients(outline(60, 0, 0.3, 0));
    EXPECT_EQ(clockwise.winding, -1);
    EXPECT_TRUE(clockwise.notices.list().empty());
    for (int i = 1; i <= hangle::N; i += 31)
        EXPECT_NEAR(clockwise.angle[size_t(i)], counter.angle[size_t(i)], 1e-12) << i;
    // A figure eight turns 0 in all: the loop error, coefficients still computed.
    TarrayD eight(1, 0.0);
    for (int p = 0; p < 80; ++p) {
        const double t = 2 * pi * p / 80;
        eight.push_back(std::sin(t));
        eight.push_back(std::sin(t) * std::cos(t));
    }
    const Tcoefficients e = coefficients(eight);
    ASSERT_FALSE(e.notices.list().empty());
    EXPECT_EQ(e.notices.list().back().text, hangle::loopmessage);
    EXPECT_TRUE(std::isfinite(e.re[3]));
}

TEST(HangleFit, SmoothingPassesGrowWithThePointCount) {
    // Count 5 with 2000 points: max(5, floor(2 (2000/1024)^2)) = 7 passes.
    const TarrayD raw = outline(2000);
    TarrayD x(1), y(1);
    for (int p = 1; p <= 2000; ++p) {
        x.push_back(raw[size_t(2 * p - 1)]);
        y.push_back(raw[size_t(2 * p)]);
    }
    x.push_back(x[1]);
    y.push_back(y[1]);
    hangle::SUBADJ(7, 2000, x, y);
    TarrayD smoothed(1, 0.0);
    for (int p = 1; p <= 2000; ++p) {
        smoothed.push_back(x[size_t(p)]);
        smoothed.push_back(y[size_t(p)]);
    }
    const Tcoefficients bycount = coefficients(raw, 5), byhand = coefficients(smoothed, 0);
    for (int i = 1; i <= hangle::N; i += 97)
        EXPECT_EQ(bycount.angle[size_t(i)], byhand.angle[size_t(i)]) << i;
    hangle::SUBADJ(1, 2000, x, y);
    EXPECT_NE(coefficients(raw, 5).angle[5], coefficients(TarrayD(smoothed), 1).angle[5]);
}

TEST(HanglePosition, NormalisationTurnsOneFrequencyOntoTheNegativeImaginaryAxis) {
    for (int h : {2, 3}) {
        const Tcoefficients c = coefficients(outline(150, 17), 0, h);
        const Tcoefficients none = coefficients(outline(150, 17), 0, 0);
        EXPECT_NEAR(c.re[size_t(h) + 1], 0, 1e-12) << h;
        EXPECT_NEAR(c.im[size_t(h) + 1], -std::hypot(none.re[size_t(h) + 1], none.im[size_t(h) + 1]), 1e-12) << h;
        // Magnitudes do not change.
        for (int i = 3; i <= hangle::NCOEFF; ++i)
            EXPECT_NEAR(std::hypot(c.re[size_t(i)], c.im[size_t(i)]),
                        std::hypot(none.re[size_t(i)], none.im[size_t(i)]), 1e-12);
    }
    // A coefficient that is exactly zero keeps the start, with the warning.
    TarrayD circle(size_t(hangle::N) + 1);
    for (int i = 1; i <= hangle::N; ++i)
        circle[size_t(i)] = (i - 1) * 2 * pi / hangle::N;
    TarrayD re, im;
    hangle::Tnotices notices;
    hangle::SUBPOS(2, circle, re, im, notices, "flat");
    ASSERT_EQ(notices.list().size(), 1u);
    EXPECT_EQ(hangle::Tnotices::dialogtext(notices.list()[0]), std::string(hangle::zeromessage) + "\nRows: flat");
}

TEST(HangleMatch, RotatedCopiesBecomeEqual) {
    // Outline 2 is outline 1 moved by 10 sample steps; outline 3 by a continuous angle.
    const Tcoefficients c = coefficients(outline(120));
    const int M = 3;
    TarrayDD re(M + 1, TarrayD(511, 0.0)), im = re;
    const double step = 2 * pi / hangle::N;
    const double turns[] = {0, 0, 10 * step, 0.3};
    for (int m = 1; m <= M; ++m)
        for (int k = 2; k <= 24; ++k) {
            const std::complex<double> v =
                std::complex<double>(c.re[size_t(k) + 1], c.im[size_t(k) + 1]) * std::polar(1.0, k * turns[m]);
            re[size_t(m)][size_t(k - 1)] = v.real();
            im[size_t(m)][size_t(k - 1)] = v.imag();
        }
    TarrayDD re2 = re, im2 = im;
    // One outline is left as it is.
    TarrayDD one = re, onei = im;
    hangle::HMATCH(1, one, onei, {});
    hangle::HTREE(1, one, onei, {});
    EXPECT_EQ(one, re);
    hangle::HMATCH(2, re, im, {});
    for (int k = 2; k <= 24; ++k) {
        EXPECT_NEAR(re[1][size_t(k - 1)], re[2][size_t(k - 1)], 1e-12) << k;
        EXPECT_NEAR(im[1][size_t(k - 1)], im[2][size_t(k - 1)], 1e-12) << k;
    }
    // Each copy turned by half the angle between them (5 steps), in opposite senses.
    const std::complex<double> f2(c.re[3], c.im[3]), matched(re[1][1], im[1][1]);
    EXPECT_NEAR(std::abs(matched - f2 * std::polar(1.0, 2 * 5 * step)), 0, 1e-12);
    hangle::HTREE(3, re2, im2, {});
    for (int m = 2; m <= 3; ++m)
        for (int k = 2; k <= 24; ++k)
            EXPECT_LT(std::abs(std::complex<double>(re2[size_t(m)][size_t(k - 1)] - re2[1][size_t(k - 1)],
                                                    im2[size_t(m)][size_t(k - 1)] - im2[1][size_t(k - 1)])),
                      1e-6)
                << m << " " << k;
}

TEST(HangleMatch, DistanceIsTheBestRotation) {
    const Tcoefficients a = coefficients(outline(90, 0, 0.3, 0.1)), b = coefficients(outline(90, 31, 0.25, 0.15));
    TarrayDD re(3, TarrayD(511, 0.0)), im = re;
    for (int k = 2; k <= 24; ++k) {
        re[1][size_t(k - 1)] = a.re[size_t(k) + 1];
        im[1][size_t(k - 1)] = a.im[size_t(k) + 1];
        re[2][size_t(k - 1)] = b.re[size_t(k) + 1];
        im[2][size_t(k - 1)] = b.im[size_t(k) + 1];
    }
    double dist = 0, angle = 0;
    hangle::DIST(1, 2, re, im, dist, angle);
    // A dense search over the rotation angle finds nothing better.
    double best = 1e300, besth = 0;
    for (int i = 0; i < 20000; ++i) {
        const double h = -pi + 2 * pi * i / 20000;
        double D = 0;
        for (int k = 2; k <= 24; ++k) {
            const std::complex<double> d =
                std::complex<double>(re[1][size_t(k - 1)], im[1][size_t(k - 1)]) -
                std::complex<double>(re[2][size_t(k - 1)], im[2][size_t(k - 1)]) * std::polar(1.0, k * h);
            D += std::norm(d);
        }
        if (D < best) {
            best = D;
            besth = h;
        }
    }
    EXPECT_NEAR(dist, std::sqrt(best), 1e-6);
    EXPECT_NEAR(angle, besth, 1e-3);
    EXPECT_LE(std::fabs(angle), pi);
}

TEST(HangleShape, RebuiltOutlinesAreClosedAndCentred) {
    const Tcoefficients c = coefficients(outline(100));
    TarrayD re(511, 0.0), im(511, 0.0);
    for (int k = 2; k <= 24; ++k) {
        re[size_t(k - 1)] = c.re[size_t(k) + 1];
        im[size_t(k - 1)] = c.im[size_t(k) + 1];
    }
    for (int modes : {1, 5, 23}) {
        std::vector<double> x, y;
        ASSERT_TRUE(hangle::drawshapepoints(re, im, modes, x, y)) << modes;
        ASSERT_EQ(x.size(), 1025u);
        EXPECT_EQ(x.front(), x.back());
        EXPECT_EQ(y.front(), y.back());
        double mx = 0, my = 0, step = 0;
        for (size_t j = 0; j < 1024; ++j) {
            mx += x[j];
            my += y[j];
            step = std::max(step, std::hypot(x[j + 1] - x[j], y[j + 1] - y[j]));
        }
        EXPECT_NEAR(mx / 1024, 0, 1e-12);
        EXPECT_NEAR(my / 1024, 0, 1e-12);
        // Closed by the correction: the last traced step is no longer than the others.
        EXPECT_LT(step, 2 * 2 * pi / 1024) << modes;
    }
}

} // namespace
