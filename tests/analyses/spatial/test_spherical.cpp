// Spherical statistics and the stereonet geometry; peers from R 4.2 (eigen of the orientation
// tensor, the mean vector by colSums).
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/spatial/spherical.h"
#include "numlib/distributions.h"

namespace {

// Rows (colatitude, azimuth) in radians of lines given as trend and plunge in degrees.
TarrayDD sphrows(const std::vector<std::pair<double, double>>& lines) {
    TarrayDD a = makematrix(static_cast<int>(lines.size()), 2);
    for (size_t i = 0; i < lines.size(); ++i) {
        a[i + 1][1] = (lines[i].second + 90) * M_PI / 180;
        a[i + 1][2] = lines[i].first * M_PI / 180;
    }
    return a;
}

TEST(Spherical, MeanAndBinghamMatchR) {
    const TarrayDD a = sphrows({{30, 20}, {45, 35}, {60, 10}, {20, 50}, {300, 5}});
    TarrayD p(13, 0.0), t(7, 0.0);
    int ifault = 0;
    sph::sphstat(a, 5, false, p, t, ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_NEAR(p[3] * 180 / M_PI, 22.852280454763, 1e-9);       // trend
    EXPECT_NEAR(p[2] * 180 / M_PI - 90, 30.9277986530565, 1e-9); // plunge
    EXPECT_EQ(sph::meantext(p[3] * 180 / M_PI), "22.9");
    EXPECT_EQ(sph::meantext(123.456), "123.0");
    // eigen(T): 0.712126715777599 0.249788395738603 0.0380848884837982
    const sph::Tbingham b = sph::bingham(t, 5);
    EXPECT_NEAR(b.S, 8.91134352627539, 1e-9);
    EXPECT_NEAR(b.Sstar, 9.2758567637124, 1e-9);
    EXPECT_NEAR(b.p, 0.0985542552693803, 1e-7);
}

TEST(Spherical, LimitingData) {
    // Two opposite directions: no mean (ifault 1).
    TarrayD p(13, 0.0), t(7, 0.0);
    int ifault = 0;
    sph::sphstat(sphrows({{10, 20}, {190, -20}}), 2, false, p, t, ifault);
    EXPECT_EQ(ifault, 1);
    // One direction: eigenvalues 1, 0, 0 and S = 5n; S* is used up to 50 data, S from 51 on.
    TarrayD one{0, 0, 0, 0, 0, 0, 1};
    EXPECT_NEAR(sph::bingham(one, 12).S, 60, 1e-9);
    const sph::Tbingham b50 = sph::bingham({0, 0.5, 0.1, 0, 0.4, 0, 0.1}, 50),
                        b51 = sph::bingham({0, 0.5, 0.1, 0, 0.4, 0, 0.1}, 51);
    EXPECT_NEAR(b50.p, gammq(2.5, b50.Sstar / 2), 1e-15);
    EXPECT_NEAR(b51.p, gammq(2.5, b51.S / 2), 1e-15);
    EXPECT_NE(b51.S, b51.Sstar);
}

TEST(Spherical, Projections) {
    for (const int proj : {1, 2}) {
        double e, n, u, x, y;
        sph::linevector(123, 90, e, n, u); // vertical: the centre
        ASSERT_TRUE(sph::SphereProject2(e, n, u, x, y, proj));
        EXPECT_NEAR(std::hypot(x, y), 0, 1e-12);
        sph::linevector(30, 0, e, n, u); // horizontal: the primitive circle, east of north
        sph::SphereProject2(e, n, u, x, y, proj);
        EXPECT_NEAR(std::hypot(x, y), 1, 1e-12);
        EXPECT_NEAR(std::atan2(x, y) * 180 / M_PI, 30, 1e-9);
        sph::linevector(200, -40, e, n, u); // upward: replaced by its opposite (trend 20, plunge 40)
        double x2, y2;
        sph::SphereProject2(e, n, u, x, y, proj);
        sph::linevector(20, 40, e, n, u);
        sph::SphereProject2(e, n, u, x2, y2, proj);
        EXPECT_NEAR(x, x2, 1e-12);
        EXPECT_NEAR(y, y2, 1e-12);
        // Back projection returns the vector.
        double b0, b1, b2;
        sph::SphereBProject(x2, y2, b0, b1, b2, proj);
        EXPECT_NEAR(b0, e, 1e-12);
        EXPECT_NEAR(b1, n, 1e-12);
        EXPECT_NEAR(b2, u, 1e-12);
    }
    // Equal area: plunge 0 → 1, plunge 90 → 0; at 45° the radius is sqrt(2) sin(22.5°).
    double e, n, u, x, y;
    sph::linevector(0, 45, e, n, u);
    sph::SphereProject2(e, n, u, x, y, 1);
    EXPECT_NEAR(y, std::sqrt(2.0) * std::sin(M_PI / 8), 1e-12);
    sph::SphereProject2(e, n, u, x, y, 2);
    EXPECT_NEAR(y, std::tan(M_PI / 8), 1e-12);
}

TEST(Spherical, GreatCircles) {
    TarrayD x, y;
    // A vertical plane (pole horizontal, c = 90) is the diameter along the strike.
    sph::greatcircle(90, 0, 1, x, y);
    for (int j = 1; j <= 61; ++j)
        EXPECT_NEAR(x[j], 0, 1e-12);
    EXPECT_NEAR(y[1], -90, 1e-12);
    EXPECT_NEAR(y[61], 90, 1e-12);
    // A horizontal plane (pole vertical) is the primitive circle; every point at radius 90.
    sph::greatcircle(0, 40, 2, x, y);
    for (int j = 1; j <= 61; ++j)
        EXPECT_NEAR(std::hypot(x[j], y[j]), 90, 1e-9);
    // The ends of the curve lie on the strike diameter, turned by -beta.
    sph::greatcircle(60, 30, 1, x, y);
    EXPECT_NEAR(std::hypot(x[1], y[1]), 90, 1e-9);
    EXPECT_NEAR(std::atan2(y[61], x[61]) * 180 / M_PI, 60, 1e-9);
}

TEST(Spherical, KambGridAndContoursStayInTheNet) {
    // Twenty lines near trend 0, plunge 60: the density peaks there.
    TarrayDD data(20, TarrayD(3, 0.0));
    for (int i = 0; i < 20; ++i)
        sph::linevector(10.0 * (i % 5) - 20, 55 + i % 4 * 3, data[i][0], data[i][1], data[i][2]);
    TarrayDD grid = makematrix(69, 69);
    for (const int smooth : {1, 2, 3}) {
        double zmin = 0, zmax = 0;
        sph::GridKamb(data, 20, 3, 1, smooth, 70, grid, zmin, zmax);
        EXPECT_GT(zmax, 2) << smooth;
        EXPECT_LT(zmin, zmax);
        const auto segs = sph::ContourGrid(grid, 70, -90, -90, 90, 90, 2, 90);
        EXPECT_FALSE(segs.empty());
        for (const auto& s : segs) {
            EXPECT_LE(std::hypot(s.x1, s.y1), 90 + 1e-9);
            EXPECT_LE(std::hypot(s.x2, s.y2), 90 + 1e-9);
        }
    }
    // A segment crossing the circle is cut at it; one outside is dropped.
    double x1 = 0, y1 = 0, x2 = 200, y2 = 0;
    ASSERT_TRUE(sph::ClipLineCircle(x1, y1, x2, y2, 90));
    EXPECT_NEAR(x2, 90, 1e-12);
    double a1 = 95, b1 = 95, a2 = 100, b2 = 100;
    EXPECT_FALSE(sph::ClipLineCircle(a1, b1, a2, b2, 90));
}

} // namespace
