#include <gtest/gtest.h>

#include <cmath>

#include "numlib/geomap.h"

namespace {

using Tforward = void (*)(long double&, long double&, int&);
using Tinverse = void (*)(long double&, long double&, int, bool);

struct Tellipsoidcase {
    const char* name;
    Tforward forward;
    Tinverse inverse;
};

const Tellipsoidcase ellipsoids[] = {
    {"intl", geotoutmed50, utmtogeoed50},
    {"clrk66", geotoutmnad27, utmtogeonad27},
    {"WGS84", geotoutmwgs84, utmtogeowgs84},
    {"GRS80", geotoutmnad83, utmtogeonad83},
};

} // namespace

TEST(Clenshaw, MatchesDirectSums) {
    const Tclenshawcoef g = {0.3L, -0.2L, 0.05L, 0.01L};
    for (long double x : {0.0L, 0.4L, 1.3L, -2.2L}) {
        long double direct = 0;
        for (int k = 1; k <= 4; ++k)
            direct += g[k - 1] * std::sin(k * x);
        EXPECT_NEAR(static_cast<double>(clenshawsin(g, x)), static_cast<double>(direct), 1e-15);
        for (long double y : {0.0L, 0.3L, -0.7L}) {
            long double re = 0, im = 0, dre = 0, dim = 0;
            for (int k = 1; k <= 4; ++k) {
                dre += g[k - 1] * std::sin(k * x) * std::cosh(k * y);
                dim += g[k - 1] * std::cos(k * x) * std::sinh(k * y);
            }
            clenshawcomplex(g, x, y, re, im);
            EXPECT_NEAR(static_cast<double>(re), static_cast<double>(dre), 1e-15);
            EXPECT_NEAR(static_cast<double>(im), static_cast<double>(dim), 1e-15);
        }
    }
}

// Expected eastings and northings from PROJ 9 (`proj -f %.4f +proj=utm +zone=Z [+south]
// +ellps=…`), in the zones our routines choose.
TEST(Utm, ForwardAndInverseMatchProj) {
    struct Tpoint {
        long double lat, lon;
        int zone;
        double e[4], n[4]; // intl, clrk66, WGS84, GRS80
    };
    const Tpoint points[] = {
        {60,
         10,
         32,
         {555779.0565, 555778.4352, 555776.2668, 555776.2668},
         {6651988.2711, 6651626.1876, 6651832.7354, 6651832.7353}},
        {-33.9L,
         18.4L,
         34,
         {259572.6992, 259577.8193, 259583.2217, 259583.2217},
         {6245829.7798, 6246082.1054, 6245888.0454, 6245888.0455}},
        {-12.25L,
         -70.5L,
         19,
         {336839.7831, 336844.2587, 336846.3081, 336846.3081},
         {8645332.7785, 8645432.6334, 8645348.3865, 8645348.3865}},
        {45.5L,
         178.2L,
         60,
         {593756.4181, 593754.8493, 593752.0516, 593752.0516},
         {5039291.3542, 5038979.2153, 5039196.8028, 5039196.8027}},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(ellipsoids[k].name);
        for (const Tpoint& p : points) {
            long double a = p.lat, b = p.lon;
            int zone = 0;
            ellipsoids[k].forward(a, b, zone);
            EXPECT_EQ(zone, p.zone);
            EXPECT_NEAR(static_cast<double>(a), p.e[k], 1e-3);
            EXPECT_NEAR(static_cast<double>(b), p.n[k], 1e-3);
            ellipsoids[k].inverse(a, b, zone, p.lat < 0);
            EXPECT_NEAR(static_cast<double>(a), static_cast<double>(p.lat), 1e-9);
            EXPECT_NEAR(static_cast<double>(b), static_cast<double>(p.lon), 1e-9);
        }
    }
}

// Zone choice: the Norway rule (all but Clarke 1866), the Svalbard rule (International 1924 and
// WGS84), boundaries falling to the general rule, and longitudes at and beyond 180.
TEST(Utm, Zones) {
    struct Tzonecase {
        long double lat, lon;
        int zone[4]; // intl, clrk66, WGS84, GRS80
    };
    const Tzonecase cases[] = {
        {60, 5, {32, 31, 32, 32}},  {80, 8, {31, 32, 31, 32}}, {80, 9, {32, 32, 32, 32}},   {75, 25, {35, 35, 35, 35}},
        {75, 15, {33, 33, 33, 33}}, {64, 5, {31, 31, 31, 31}}, {10, 180, {60, 60, 60, 60}}, {10, -180, {1, 1, 1, 1}},
        {10, 190, {2, 2, 2, 2}},    {10, -177, {1, 1, 1, 1}},  {10, 540, {1, 1, 1, 1}},
    };
    for (const Tzonecase& c : cases)
        for (int k = 0; k < 4; ++k) {
            long double a = c.lat, b = c.lon;
            int zone = 0;
            ellipsoids[k].forward(a, b, zone);
            EXPECT_EQ(zone, c.zone[k]) << ellipsoids[k].name << " " << static_cast<double>(c.lat) << " "
                                       << static_cast<double>(c.lon);
        }
}

// The Norway and Svalbard zones lie outside the standard 6° strip: still close to PROJ in the
// zone chosen (PROJ 9, same command).
TEST(Utm, ExceptionZonesMatchProj) {
    long double a = 60, b = 5;
    int zone = 0;
    geotoutmwgs84(a, b, zone);
    EXPECT_EQ(zone, 32);
    EXPECT_NEAR(static_cast<double>(a), 276979.9264, 1e-3);
    EXPECT_NEAR(static_cast<double>(b), 6658157.2024, 1e-3);
    a = 80;
    b = 8;
    geotoutmed50(a, b, zone);
    EXPECT_EQ(zone, 31);
    EXPECT_NEAR(static_cast<double>(a), 596818.2016, 1e-3);
    EXPECT_NEAR(static_cast<double>(b), 8886012.0225, 1e-3);
}

// PROJ 9: `proj +proj=tmerc +lon_0=15.808277777777778 +k=1 +x_0=1500000 +ellps=bessel`; the
// Gauss–Krüger series here is shorter, so far from the central meridian it drifts.
TEST(Rt90, MatchesProjAndRoundTrips) {
    struct Trt90case {
        long double lat, lon;
        double y, x, tol, backtol;
    };
    const Trt90case cases[] = {
        {59.3L, 18.05L, 1627689.7603, 6577549.2223, 0.01, 1e-7},
        {55.5L, 11, 1196301.8826, 6162768.6975, 0.01, 1e-6},
        {68, 20, 1675169.8717, 7551023.2297, 0.01, 1e-6},
        {66, 24, 1871046.9657, 7346349.0362, 0.2, 3e-5},
    };
    for (const Trt90case& c : cases) {
        long double a = c.lat, b = c.lon;
        geotort90(a, b);
        EXPECT_NEAR(static_cast<double>(a), c.y, c.tol);
        EXPECT_NEAR(static_cast<double>(b), c.x, c.tol);
        // The inverse series stops at q^4: near the central meridian the round trip is exact to
        // 1e-7 degrees, some 5 degrees away to 1e-6, 8 degrees away to 3e-5.
        rt90togeo(a, b);
        EXPECT_NEAR(static_cast<double>(a), static_cast<double>(c.lat), c.backtol);
        EXPECT_NEAR(static_cast<double>(b), static_cast<double>(c.lon), c.backtol);
    }
}

TEST(Rt90, OutsideItsAreaGivesZero) {
    const long double outside[][2] = {{54.9L, 15}, {70.1L, 15}, {60, 9.9L}, {60, 25.1L}};
    for (const auto& p : outside) {
        long double a = p[0], b = p[1];
        geotort90(a, b);
        EXPECT_EQ(a, 0.0L);
        EXPECT_EQ(b, 0.0L);
    }
    long double a = 55, b = 25; // bounds are inside
    geotort90(a, b);
    EXPECT_GT(a, 0.0L);
    EXPECT_GT(b, 0.0L);
}
