/*
 * Tests the convex hull and the point-in-polygon check on coordinate arrays whose points start at
 * index 1. A small adapter turns lists of pairs into such arrays and back, so expected hulls can
 * be written as plain lists. The scattered-point test joins the two routines: the hull comes out
 * counter-clockwise, the direction insidepolygon needs to accept interior points.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "numlib/geometry.h"

namespace {

using Points = std::vector<std::pair<double, double>>;

Points hullof(const Points& pts) {
    TarrayD x(1, 0.0), y(1, 0.0);
    for (const auto& p : pts) {
        x.push_back(p.first);
        y.push_back(p.second);
    }
    // The output arrays start with stale values and unequal lengths, so a correct result shows
    // that convexhull replaces their contents itself.
    TarrayD hx = {5, 5}, hy = {5};
    convexhull(x, y, hx, hy);
    EXPECT_EQ(hx.size(), hy.size());
    Points h;
    for (size_t i = 1; i < hx.size(); ++i)
        h.emplace_back(hx[i], hy[i]);
    return h;
}

} // namespace

// A hull starts at its lowest point, the earlier input point winning a tie, and runs
// counter-clockwise. A point on an edge stays if it comes before the edge's far end in the input
// and drops out if it comes after, so the order of the input matters.
TEST(Convexhull, Cases) {
    struct Case {
        const char* name;
        Points in, hull;
    };
    const Case cases[] = {
        {"inner point dropped", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"collinear point first", {{0, 0}, {1, 0}, {2, 0}, {1, 1}}, {{0, 0}, {1, 0}, {2, 0}, {1, 1}}},
        {"collinear point after the edge's far end", {{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 0}, {2, 0}, {1, 1}}},
        {"two points", {{3, 4}, {1, 2}}, {{1, 2}, {3, 4}}},
        {"first lowest point starts", {{1, 0}, {0, 0}, {1, 1}}, {{1, 0}, {1, 1}, {0, 0}}},
        {"missing and repeated points ignored",
         {{0, 0}, {2, 0}, {MISSING, 5}, {2, 2}, {9, MISSING}, {2, 0}, {0, 2}, {0, 0}},
         {{0, 0}, {2, 0}, {2, 2}, {0, 2}}},
        {"one point", {{1, 1}, {1, 1}}, {{1, 1}}},
        {"no complete point", {{MISSING, 1}, {2, MISSING}}, {}},
        {"no point", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hullof(c.in), c.hull) << c.name;
}

TEST(Convexhull, MatchesScipyOnScatteredPoints) {
    Points pts;
    for (int i = 1; i <= 40; ++i)
        pts.emplace_back(std::sin(1.7 * i), std::cos(2.3 * i) * 0.8 + 0.1 * std::sin(i));
    // SciPy 1.10 ConvexHull(...).vertices, counter-clockwise, rotated to start at the lowest point.
    const int expected[] = {4, 23, 12, 38, 8, 33, 14, 25, 36, 10, 29, 18, 37};
    const Points h = hullof(pts);
    ASSERT_EQ(h.size(), std::size(expected));
    // The expected numbers count from 1, so vertex 4 is pts[3]. Exact equality holds because hull
    // points are unchanged input points.
    for (size_t i = 0; i < h.size(); ++i)
        EXPECT_EQ(h[i], pts[expected[i] - 1]) << i;

    TarrayD hx(1, 0.0), hy(1, 0.0);
    for (const auto& p : h) {
        hx.push_back(p.first);
        hy.push_back(p.second);
    }
    // The hull's own vertices are among these points, so the border has to count as inside.
    for (const auto& p : pts)
        EXPECT_TRUE(insidepolygon(hx, hy, p.first, p.second));
}

TEST(Insidepolygon, Square) {
    const TarrayD x = {0, 0, 2, 2, 0}, y = {0, 0, 0, 2, 2};
    EXPECT_TRUE(insidepolygon(x, y, 1, 1));
    EXPECT_TRUE(insidepolygon(x, y, 2, 1));
    EXPECT_TRUE(insidepolygon(x, y, 0, 0));
    EXPECT_FALSE(insidepolygon(x, y, 3, 1));
    EXPECT_FALSE(insidepolygon(x, y, 1, -0.001));

    // The same square and the same point as above, but with the direction reversed, gives false:
    // the answer depends on the orientation of the polygon.
    const TarrayD xc = {0, 0, 0, 2, 2}, yc = {0, 0, 2, 2, 0}; // clockwise
    EXPECT_FALSE(insidepolygon(xc, yc, 1, 1));

    // With only the unused cell 0 there is no edge to reject a point, so any point counts as
    // inside.
    EXPECT_TRUE(insidepolygon(TarrayD{0}, TarrayD{0}, 5, 5));
}
