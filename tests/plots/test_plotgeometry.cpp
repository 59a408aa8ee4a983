#include <gtest/gtest.h>

#include <cmath>

#include "numlib/random.h"
#include "plots/networklayout.h"
#include "plots/plotgeometry.h"
#include "tests/support/numlibtesting.h"

namespace {

TEST(PlotGeometry, PolarPointsInBothConventions) {
    struct Case {
        double angle, radius;
        bool geographic;
        double x, y;
    };
    const Case cases[] = {
        {0, 1, false, 1, 0},
        {0, 1, true, 0, 1},
        {90, -2, false, 0, -2},
        {90, 1, true, 1, 0},
        {30, 2, true, 1, std::sqrt(3.0)},
    };
    for (const Case& c : cases) {
        double x = 0, y = 0;
        polarpoint(c.angle, c.radius, c.geographic, x, y);
        EXPECT_NEAR(x, c.x, 1e-12) << c.angle << " " << c.geographic;
        EXPECT_NEAR(y, c.y, 1e-12) << c.angle << " " << c.geographic;
    }
}

TEST(PlotGeometry, TernaryPointsAndRowsWithoutPosition) {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ASSERT_TRUE(ternarypoint(30, 30, 40, x1, y1));
    ASSERT_TRUE(ternarypoint(0.3, 0.3, 0.4, x2, y2));
    EXPECT_NEAR(x1, 0.55, 1e-15);
    EXPECT_NEAR(y1, std::sqrt(3.0) / 2 * 0.3, 1e-15);
    EXPECT_NEAR(x2, x1, 1e-15);
    EXPECT_NEAR(y2, y1, 1e-15);
    // The corners: column 1 at the top, 2 bottom left, 3 bottom right.
    ASSERT_TRUE(ternarypoint(5, 0, 0, x1, y1));
    EXPECT_DOUBLE_EQ(x1, 0.5);
    EXPECT_DOUBLE_EQ(y1, std::sqrt(3.0) / 2);
    ASSERT_TRUE(ternarypoint(0, 0, 2, x1, y1));
    EXPECT_DOUBLE_EQ(x1, 1);
    EXPECT_DOUBLE_EQ(y1, 0);
    // A missing component, or values that cancel, give no position and leave x, y alone.
    x1 = y1 = 7;
    EXPECT_FALSE(ternarypoint(MISSING, 1, 1, x1, y1));
    EXPECT_FALSE(ternarypoint(1, -2, 1, x1, y1));
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(y1, 7);
}

TEST(PlotGeometry, CoincidentTernaryPointsMergeIntoTheirMean) {
    // Rows 1, 3 and 4 at one position; row 2 and 5 on their own.
    const TarrayD x{0, 0.5, 0.2, 0.5, 0.5, 0.9}, y{0, 0.3, 0.1, 0.3, 0.3, 0.05}, z{0, 1, 10, 2, 6, -4};
    const Tternarypoints p = mergeternarypoints(x, y, z, 5);
    ASSERT_EQ(p.n, 3);
    EXPECT_EQ(p.x, (TarrayD{0, 0.5, 0.2, 0.9}));
    EXPECT_EQ(p.y, (TarrayD{0, 0.3, 0.1, 0.05}));
    EXPECT_DOUBLE_EQ(p.z[1], 3);
    EXPECT_DOUBLE_EQ(p.z[2], 10);
    EXPECT_DOUBLE_EQ(p.z[3], -4);
    EXPECT_EQ(p.zmin, -4);
    EXPECT_EQ(p.zmax, 10);
}

class TernarySpline : public NumlibTest {};

TEST_F(TernarySpline, MatchesTheLinearRadialBasisWithLinearTrend) {
    // Rows (a, b, c, z) of a four-column ternary selection.
    const double rows[5][4] = {{60, 20, 20, 5}, {10, 70, 20, 1}, {20, 10, 70, 3}, {33, 33, 34, 4}, {50, 40, 10, 2.5}};
    TarrayD x{0}, y{0}, z{0};
    for (const auto& r : rows) {
        double px = 0, py = 0;
        ASSERT_TRUE(ternarypoint(r[0], r[1], r[2], px, py));
        x.push_back(px);
        y.push_back(py);
        z.push_back(r[3]);
    }
    TarrayDD grid(TERNARYROWS + 1, TarrayD(TERNARYCOLS + 1, 0.0));
    int err = 0;
    gridspline(grid, x, y, z, 5, TERNARYROWS, TERNARYCOLS, err);
    ASSERT_EQ(err, 0);
    // SciPy 1.10 RBFInterpolator(points, z, kernel="linear", degree=1) at the grid nodes.
    struct Node {
        int row, col;
        double value;
    };
    const Node nodes[] = {{69, 1, -0.8021795483711283},
                          {40, 30, 2.7088141125491636},
                          {20, 40, 5.326901938639512},
                          {60, 70, 2.9632340855914006},
                          {50, 41, 3.5463772945947194}};
    for (const Node& n : nodes)
        EXPECT_NEAR(grid[static_cast<size_t>(n.row)][static_cast<size_t>(n.col)], n.value, 1e-9)
            << n.row << "," << n.col;
    EXPECT_EQ(grid[1][1], 0); // the top-left corner lies outside the triangle
    EXPECT_TRUE(messages.empty());
}

TEST_F(TernarySpline, SingularSystemLeavesTheGridAlone) {
    // Three distinct points on one straight line: the trend columns are dependent.
    const TarrayD x{0, 0.1, 0.2, 0.3}, y{0, 0.1, 0.2, 0.3}, z{0, 1, 2, 3};
    TarrayDD grid(TERNARYROWS + 1, TarrayD(TERNARYCOLS + 1, 7.0));
    int err = 0;
    gridspline(grid, x, y, z, 3, TERNARYROWS, TERNARYCOLS, err);
    EXPECT_EQ(err, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in Gauss", 0), 0u);
    for (int r = 1; r <= TERNARYROWS; ++r)
        for (int c = 1; c <= TERNARYCOLS; ++c)
            ASSERT_EQ(grid[static_cast<size_t>(r)][static_cast<size_t>(c)], 7.0);
}

TEST(PlotGeometry, TernaryDensityIsNotDividedByTheNumberOfPoints) {
    // One point on the bottom-left node and one far away at the top.
    const TarrayD x{0, 0, 0.5}, y{0, 0, std::sqrt(3.0) / 2};
    const TarrayDD grid = tridensity(x, y, 2);
    const double peak = 1 / (M_PI * 0.08 * 0.08);
    EXPECT_NEAR(grid[TERNARYROWS][1], peak, 1e-9 * peak);
    EXPECT_NEAR(grid[1][41], peak * std::exp(-std::pow(40 / 79.0 - 0.5, 2) / (2 * 0.0064)), 1e-9 * peak);
    EXPECT_NEAR(ternarygridy(1), std::sqrt(3.0) / 2, 1e-15);
    EXPECT_EQ(ternarygridy(TERNARYROWS), 0);
    EXPECT_EQ(ternarygridx(TERNARYCOLS), 1);
}

// A two-way table in table mode: rows (a, b), (c, d).
Tmosaictable twobytwo(double a, double b, double c, double d) {
    Tmosaictable t(1, 2, 2);
    const double v[2][2] = {{a, b}, {c, d}};
    for (int s = 1; s <= 2; ++s)
        for (int r = 1; r <= 2; ++r) {
            t.count[1][static_cast<size_t>(s)][static_cast<size_t>(r)] = v[r - 1][s - 1];
            t.present[1][static_cast<size_t>(s)][static_cast<size_t>(r)] = 1;
        }
    return t;
}

TEST(PlotGeometry, MosaicTwoWayWidthsHeightsAndGaps) {
    // Spacing 0: the left strip (1 + 3)/10 of 100 wide, its upper tile 1/(1 + 3) of 100 high, and
    // the strips touch and span exactly 100 across and up.
    Tmosaic m = mosaictwoway(twobytwo(1, 3, 3, 3), 0, false, true);
    ASSERT_EQ(m.tiles.size(), 4u);
    EXPECT_DOUBLE_EQ(m.total, 10);
    EXPECT_DOUBLE_EQ(m.tiles[0].right - m.tiles[0].left, 40);
    EXPECT_DOUBLE_EQ(m.tiles[0].top, 100);
    EXPECT_DOUBLE_EQ(m.tiles[0].bottom, 75);
    EXPECT_DOUBLE_EQ(m.tiles[1].bottom, 0);
    EXPECT_DOUBLE_EQ(m.tiles[2].left, 40);
    EXPECT_DOUBLE_EQ(m.tiles[3].right, 100);
    EXPECT_DOUBLE_EQ(m.tiles[3].bottom, 0);
    EXPECT_EQ(m.xmax, 100);
    EXPECT_EQ(m.ymax, 115);

    // Gap 2: a zero tile hidden keeps its gap, so the tile below stays where it was.
    const Tmosaic shown = mosaictwoway(twobytwo(0, 3, 3, 3), 2, false, true);
    m = mosaictwoway(twobytwo(0, 3, 3, 3), 2, true, true);
    EXPECT_TRUE(shown.tiles[0].drawn);
    EXPECT_FALSE(m.tiles[0].drawn);
    EXPECT_DOUBLE_EQ(m.tiles[1].top, 102);
    EXPECT_DOUBLE_EQ(m.tiles[1].top, shown.tiles[1].top);
    // The first strip's level names stand at drawn tiles only.
    int levellabels = 0;
    for (const Tmosaiclabel& l : m.labels)
        levellabels += l.kind == 1;
    EXPECT_EQ(levellabels, 1);

    // A strip summing to 0 is 0 wide; a zero total gives the strip names only.
    m = mosaictwoway(twobytwo(1, 0, 3, 0), 0, false, true);
    EXPECT_DOUBLE_EQ(m.tiles[2].right - m.tiles[2].left, 0);
    EXPECT_DOUBLE_EQ(m.tiles[2].top - m.tiles[2].bottom, 0);
    m = mosaictwoway(twobytwo(0, 0, 0, 0), 2, false, true);
    EXPECT_TRUE(m.tiles.empty());
    EXPECT_EQ(m.labels.size(), 2u);
}

TEST(PlotGeometry, MosaicThreeWayBands) {
    // Two bands of one strip and one level, one count each: bands of height 50 apart by 2 gaps.
    Tmosaictable t(2, 1, 1);
    for (int a = 1; a <= 2; ++a) {
        t.count[static_cast<size_t>(a)][1][1] = 1;
        t.present[static_cast<size_t>(a)][1][1] = 1;
    }
    const Tmosaic m = mosaicthreeway(t, 1, false);
    ASSERT_EQ(m.tiles.size(), 2u);
    EXPECT_DOUBLE_EQ(m.tiles[0].top, 102);
    EXPECT_DOUBLE_EQ(m.tiles[0].bottom, 52);
    EXPECT_DOUBLE_EQ(m.tiles[1].top, 50);
    EXPECT_DOUBLE_EQ(m.tiles[1].bottom, 0);
    EXPECT_EQ(m.xmin, -16);
    EXPECT_EQ(m.ymax, 117);
    // Band names at the left, rotated; the strip's name once, above the first band.
    int bandlabels = 0, striplabels = 0;
    for (const Tmosaiclabel& l : m.labels) {
        bandlabels += l.kind == 2;
        striplabels += l.kind == 0;
    }
    EXPECT_EQ(bandlabels, 2);
    EXPECT_EQ(striplabels, 1);
}

TEST(PlotGeometry, RadarVerticesAndRings) {
    // One column of five rows: one polygon of five spokes; a missing value at the centre, a
    // negative value across the centre.
    TarrayDD arr{{0, 0}, {0, 10}, {0, MISSING}, {0, 4}, {0, 2}, {0, -3}};
    Tradar r = radargeometry(arr, 5, 1, false);
    EXPECT_EQ(r.S, 5);
    EXPECT_EQ(r.P, 1);
    EXPECT_EQ(r.vmax, 10);
    EXPECT_DOUBLE_EQ(r.px[1][0], 10);
    EXPECT_EQ(r.px[1][1], 0);
    EXPECT_EQ(r.py[1][1], 0);
    EXPECT_NEAR(r.px[1][4], -3 * std::cos(2 * M_PI * 4 / 5), 1e-12);
    // Coarse with vmax 10: rings stop before 11.5.
    EXPECT_EQ(r.rings, (std::vector<double>{2.5, 5, 7.5, 10}));
    r = radargeometry(arr, 5, 1, true);
    EXPECT_GT(r.rings.size(), 4u);
    EXPECT_LT(r.rings.back(), 11.5);

    // Three rows of three columns: three polygons of three spokes.
    const TarrayDD block{{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 2, 2}, {0, 3, 1, 1}};
    r = radargeometry(block, 3, 3, false);
    EXPECT_EQ(r.S, 3);
    EXPECT_EQ(r.P, 3);
    EXPECT_NEAR(r.py[3][1], std::sin(2 * M_PI / 3), 1e-12);

    // No value above 0: the largest absolute value; nothing present: 1.
    EXPECT_EQ(radargeometry(TarrayDD{{0, 0}, {0, -4}, {0, -1}, {0, -2}}, 3, 1, false).vmax, 4);
    EXPECT_EQ(radargeometry(TarrayDD{{0, 0}, {0, MISSING}, {0, MISSING}, {0, MISSING}}, 3, 1, false).vmax, 1);
}

TEST(NetworkLayout, RescalingEdgeCountsAndWidths) {
    // A negated distance: the diagonal (distance 0) is the largest value and becomes 100.
    TarrayDD c{{0, 0, 0, 0}, {0, 0, -3, -1}, {0, -3, 0, -2}, {0, -1, -2, 0}};
    rescalesimilarity(c, 3);
    EXPECT_EQ(c[1][1], 100);
    EXPECT_EQ(c[1][2], 0);
    EXPECT_DOUBLE_EQ(c[1][3], 200.0 / 3);
    TarrayI card;
    int maxcard = 0;
    edgecounts(c, 3, 50, card, maxcard);
    EXPECT_EQ(card, (TarrayI{0, 1, 0, 1}));
    EXPECT_EQ(maxcard, 1);
    edgecounts(c, 3, 100.0 / 3, card, maxcard); // at the cutoff exactly: joined
    EXPECT_EQ(card, (TarrayI{0, 1, 1, 2}));
    EXPECT_EQ(maxcard, 2);
    edgecounts(c, 3, 100.5, card, maxcard); // above 100: no edge at all
    EXPECT_EQ(card, (TarrayI{0, 0, 0, 0}));
    EXPECT_EQ(maxcard, 1);
    // All entries equal: every entry 100.
    TarrayDD same{{0, 0, 0}, {0, 4, 4}, {0, 4, 4}};
    rescalesimilarity(same, 2);
    EXPECT_EQ(same[1][2], 100);
    EXPECT_EQ(same[2][2], 100);
    EXPECT_DOUBLE_EQ(edgewidth(50, 50), 0.25);
    EXPECT_DOUBLE_EQ(edgewidth(100, 50), 2.75);
    EXPECT_DOUBLE_EQ(edgewidth(100, 100), 0.25);
    EXPECT_DOUBLE_EQ(fa(2, 4), 0.5);
    EXPECT_DOUBLE_EQ(fr(2, 4, 4), 4);
    EXPECT_EQ(fr(5.1, 4, 4), 0);
}

TEST(NetworkLayout, AttractionSkippedInEveryFifthIteration) {
    // Two joined nodes 8 apart: beyond the reach of repulsion (10 / sqrt 2), so only attraction
    // moves them, by the temperature 0.5 towards each other.
    const TarrayDD c{{0, 0, 0}, {0, 100, 100}, {0, 100, 100}};
    for (int iteration : {4, 5}) {
        Tfrlayout layout(c, 2, 50);
        layout.px = {4, -4};
        layout.py = {0, 0};
        layout.iterate(iteration);
        EXPECT_NEAR(layout.px[0], iteration == 5 ? 4 : 3.5, 1e-12) << iteration;
        EXPECT_NEAR(layout.px[1], iteration == 5 ? -4 : -3.5, 1e-12) << iteration;
        EXPECT_DOUBLE_EQ(layout.t, 0.495);
    }
    // Two nodes on one spot are pushed apart along x.
    Tfrlayout layout(c, 2, 50);
    layout.iterate(5);
    EXPECT_DOUBLE_EQ(layout.px[0], 0.5);
    EXPECT_DOUBLE_EQ(layout.px[1], -0.5);
    EXPECT_EQ(layout.py[0], 0);
}

TEST(NetworkLayout, ForceLayoutStartsFromThePlatformGenerator) {
    const int M = 12;
    TarrayDD c(M + 1, TarrayD(M + 1, 0.0));
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j)
            c[static_cast<size_t>(i)][static_cast<size_t>(j)] = (i + j) % 3 == 0 ? 80 : 10;
    TarrayD x1, y1, x2, y2, x3, y3;
    setplatformseed(11);
    fruchtermanreingold(c, M, 50, x1, y1);
    setplatformseed(11);
    fruchtermanreingold(c, M, 50, x2, y2);
    fruchtermanreingold(c, M, 50, x3, y3);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    EXPECT_NE(x1, x3);
    // Each axis fills -1 .. 1.
    EXPECT_EQ(*std::min_element(x1.begin() + 1, x1.end()), -1);
    EXPECT_EQ(*std::max_element(y1.begin() + 1, y1.end()), 1);
    TarrayD cx, cy;
    circularlayout(4, cx, cy);
    EXPECT_NEAR(cx[2], 0, 1e-15);
    EXPECT_EQ(cy[2], 1);
    EXPECT_EQ(cx[3], -1);
}

} // namespace
