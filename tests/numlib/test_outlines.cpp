#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/outlines.h"

namespace {

constexpr double pi = std::numbers::pi;

class OutlinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        old = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
    }
    void TearDown() override { setnlmessagehandler(old); }
    std::vector<std::string> messages;
    TnlMessageHandler old;
};

// The elliptic Fourier description of one outline.
struct Efa {
    TarrayD a, b, c, d;
    double A0 = -99, C0 = -99, T = -99, cx = 0, cy = 0;
    int err = -1;
};

Efa describe(const TarrayD& x, const TarrayD& y, int N, double fill = -5.0) {
    const int n = static_cast<int>(x.size()) - 1;
    TarrayD dx(n + 1), dy(n + 1), dxdt(n + 1), dydt(n + 1), dt(n + 1);
    Efa e;
    e.a.assign(N + 1, fill);
    e.b.assign(N + 1, fill);
    e.c.assign(N + 1, fill);
    e.d.assign(N + 1, fill);
    double x1 = 0.0;
    double y1 = 0.0;
    efaincrements(n, x, y, dx, dy, e.cx, e.cy, x1, y1);
    efacoeff(0, n, dx, dy, x1, y1, N, e.a, e.b, e.c, e.d, e.A0, e.C0, e.T, dxdt, dydt, dt, e.err);
    return e;
}

// An ellipse with semi-axes 3 and 1.5, centred at (2, -1), turned by 30 degrees, 360 points
// starting at the parameter 0.7.
void rotatedellipse(TarrayD& x, TarrayD& y) {
    const int n = 360;
    x.assign(n + 1, 0.0);
    y.assign(n + 1, 0.0);
    const double al = pi / 6;
    for (int i = 0; i < n; ++i) {
        const double u = i * 2 * pi / n + 0.7;
        const double ex = 3 * std::cos(u);
        const double ey = 1.5 * std::sin(u);
        x[i + 1] = 2 + std::cos(al) * ex - std::sin(al) * ey;
        y[i + 1] = -1 + std::sin(al) * ex + std::cos(al) * ey;
    }
}

} // namespace

TEST_F(OutlinesTest, UnitSquareCoefficients) {
    const Efa e = describe({0, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, 3);
    EXPECT_EQ(e.err, 0);
    EXPECT_DOUBLE_EQ(e.T, 4.0);
    EXPECT_NEAR(e.A0, 0.5, 1e-15);
    EXPECT_NEAR(e.C0, 0.5, 1e-15);
    EXPECT_DOUBLE_EQ(e.cx, 0.5);
    EXPECT_DOUBLE_EQ(e.cy, 0.5);
    const double q = 4 / (pi * pi);
    const double q3 = q / 9; // third harmonic, as NumPy 1.24 gives it from the same formula
    const double expected[3][4] = {{-q, q, -q, -q}, {0, 0, 0, 0}, {-q3, -q3, -q3, q3}};
    for (int h = 1; h <= 3; ++h) {
        EXPECT_NEAR(e.a[h], expected[h - 1][0], 1e-14) << h;
        EXPECT_NEAR(e.b[h], expected[h - 1][1], 1e-14) << h;
        EXPECT_NEAR(e.c[h], expected[h - 1][2], 1e-14) << h;
        EXPECT_NEAR(e.d[h], expected[h - 1][3], 1e-14) << h;
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(OutlinesTest, RotatedEllipseMatchesReferenceAndNormalises) {
    TarrayD x, y;
    rotatedellipse(x, y);
    Efa e = describe(x, y, 4);
    EXPECT_EQ(e.err, 0);
    // Kuhl-Giardina coefficients of the same polygon written with NumPy 1.24.
    EXPECT_NEAR(e.T, 14.532487877142708, 1e-12);
    const double ref[4][4] = {{1.6215919325528576, -1.9129246272120801, 1.8932570073286421, 0.48868066121846754},
                              {0, 0, 0, 0},
                              {-0.075584985532128807, -0.16376190762628948, 0.11078514040837212, -0.1025969753068388},
                              {0, 0, 0, 0}};
    for (int h = 1; h <= 4; ++h) {
        EXPECT_NEAR(e.a[h], ref[h - 1][0], 1e-12) << h;
        EXPECT_NEAR(e.b[h], ref[h - 1][1], 1e-12) << h;
        EXPECT_NEAR(e.c[h], ref[h - 1][2], 1e-12) << h;
        EXPECT_NEAR(e.d[h], ref[h - 1][3], 1e-12) << h;
    }
    // With x1, y1 the first point, A0, C0 are the mean position along the outline: the centre
    // (2, -1) of this centrally symmetric polygon.
    EXPECT_NEAR(e.A0, 2.0, 1e-12);
    EXPECT_NEAR(e.C0, -1.0, 1e-12);

    double scale = 0.0;
    double psi = 0.0;
    double theta = 0.0;
    efanormalize(4, e.a, e.b, e.c, e.d, 1, 1, 1, scale, psi, theta, e.A0, e.C0);
    // Normalised first harmonic: [1 0; 0 ±minor/major] exactly (by construction of θ and ψ).
    EXPECT_NEAR(e.a[1], 1.0, 1e-13);
    EXPECT_NEAR(e.b[1], 0.0, 1e-13);
    EXPECT_NEAR(e.c[1], 0.0, 1e-13);
    // The first harmonic's ellipse: semi-axes and orientation from the singular value
    // decomposition of [a1 b1; c1 d1] (NumPy 1.24 numpy.linalg.svd of the reference values);
    // the harmonic is not the sampled ellipse itself, as the outline is traced by arc length.
    EXPECT_NEAR(std::fabs(e.d[1]), 0.58685273366667867, 1e-12);
    EXPECT_NEAR(scale, 2.7425619583609264, 1e-12);
    // Its major axis lies at 30 degrees (or opposite).
    EXPECT_NEAR(std::remainder(psi - pi / 6, pi), 0.0, 1e-12);
    // Centre turned by -ψ and divided by the size.
    const double cx = (std::cos(psi) * 2 + std::sin(psi) * -1) / scale;
    EXPECT_NEAR(e.A0, cx, 1e-12);
}

TEST_F(OutlinesTest, NormaliseWithNoFlagsChangesNothing) {
    TarrayD x, y;
    rotatedellipse(x, y);
    Efa e = describe(x, y, 4);
    const Efa before = e;
    double scale = 0.0;
    double psi = 9.0;
    double theta = 9.0;
    efanormalize(4, e.a, e.b, e.c, e.d, 0, 0, 0, scale, psi, theta, e.A0, e.C0);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(psi, 0.0);
    EXPECT_EQ(theta, 0.0);
    EXPECT_EQ(e.a, before.a);
    EXPECT_EQ(e.b, before.b);
    EXPECT_EQ(e.c, before.c);
    EXPECT_EQ(e.d, before.d);
    EXPECT_EQ(e.A0, before.A0);
    EXPECT_EQ(e.C0, before.C0);
}

TEST_F(OutlinesTest, IdenticalConsecutivePointsAreRefused) {
    struct Case {
        const char* name;
        TarrayD x, y;
    };
    const std::vector<Case> cases = {
        {"closing point repeats the first", {0, 0, 1, 1, 0, 0}, {0, 0, 0, 1, 1, 0}},
        {"repeated middle point", {0, 0, 1, 1, 1, 0}, {0, 0, 0, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        messages.clear();
        const Efa e = describe(c.x, c.y, 2, -5.0);
        EXPECT_EQ(e.err, 1) << c.name;
        ASSERT_EQ(messages.size(), 1u) << c.name;
        EXPECT_EQ(messages[0], "Consecutive points identical - can not compute");
        for (int h = 1; h <= 2; ++h) {
            EXPECT_EQ(e.a[h], -5.0) << c.name;
            EXPECT_EQ(e.d[h], -5.0) << c.name;
        }
        EXPECT_EQ(e.A0, -99.0) << c.name;
        EXPECT_EQ(e.T, -99.0) << c.name;
    }
}

TEST_F(OutlinesTest, InverseRebuildsTheEllipse) {
    const TarrayD a = {0, 3, 0}, b = {0, 0, 0}, c = {0, 0, 0}, d = {0, 1.5, 0};
    TarrayD x(9), y(9);
    efainverse(2, a, b, c, d, 8, 2.0, -1.0, x, y);
    for (int i = 1; i <= 8; ++i) {
        const double tau = 2 * pi * (i - 1) / 8;
        EXPECT_NEAR(x[i], 2 + 3 * std::cos(tau), 1e-14) << i;
        EXPECT_NEAR(y[i], -1 + 1.5 * std::sin(tau), 1e-14) << i;
    }
    // The unit square rebuilt from 3 harmonics starts near its first corner, (0, 0).
    const Efa e = describe({0, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, 3);
    TarrayD sx(101), sy(101);
    efainverse(3, e.a, e.b, e.c, e.d, 100, e.A0, e.C0, sx, sy);
    const double fx = 0.5 - 4 / (pi * pi) * (1 + 1.0 / 9);
    EXPECT_NEAR(sx[1], fx, 1e-14);
    EXPECT_NEAR(sy[1], fx, 1e-14);
}

TEST_F(OutlinesTest, HangleTransform) {
    // numpy 1.24: 4·ifft and fft of (1, i, -1, 2+2i).
    const TarrayD z = {0, 1, 0, 0, 1, -1, 0, 2, 2};
    TarrayD plus = z;
    four1hangle(plus, 4, 1);
    const double eplus[8] = {2, 3, 3, -2, -2, -3, 1, 2};
    TarrayD minus = z;
    four1hangle(minus, 4, -1);
    const double eminus[8] = {2, 3, 1, 2, -2, -3, 3, -2};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(plus[i + 1], eplus[i], 1e-14) << i;
        EXPECT_NEAR(minus[i + 1], eminus[i], 1e-14) << i;
    }
    // Back with the opposite sign: the data times nn.
    four1hangle(plus, 4, -1);
    for (int i = 1; i <= 8; ++i)
        EXPECT_NEAR(plus[i], 4 * z[i], 1e-14) << i;
}
