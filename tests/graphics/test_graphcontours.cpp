// Contour tracing: rings around regions above a level, open lines at the grid's edge and at
// missing samples, levels, clipping polygons and repeated points.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

using Tline = std::vector<std::pair<double, double>>;

// A matrix from rows of values (row 1 first).
TarrayDD contourmatrix(const std::vector<std::vector<double>>& rows) {
    TarrayDD m(1, TarrayD(rows[0].size() + 1, 0.0));
    for (const auto& r : rows) {
        TarrayD row(1, 0.0);
        row.insert(row.end(), r.begin(), r.end());
        m.push_back(row);
    }
    return m;
}

// The polylines added, over the rectangle (0, 0)-(cols, rows) so that sample (i, j) stands at
// (j - 0.5, rows - i + 0.5).
std::vector<Tline> contourlines(const std::vector<std::vector<double>>& rows, int nlevels, double lo, double hi,
                                const TarrayD& px = {0}, const TarrayD& py = {0}) {
    Tgraphfixture f;
    const TarrayDD m = contourmatrix(rows);
    addcontours(f.grc, m, px.size() > 1, px, py, nlevels, 0, 0, static_cast<double>(rows[0].size()),
                static_cast<double>(rows.size()), lo, hi, 0xFF0000FF);
    std::vector<Tline> lines;
    for (const auto& o : f.grc->grobjects) {
        EXPECT_EQ(o->otyp, otype::Polyline);
        EXPECT_EQ(o->tag, 2);
        EXPECT_EQ(o->Color, 0xFF0000FFu);
        Tline l;
        for (size_t i = 0; i < o->pointlistx.size(); ++i)
            l.emplace_back(o->pointlistx[i], o->pointlisty[i]);
        lines.push_back(l);
    }
    return lines;
}

TEST(Contours, OneSampleGivesAClosedRingOfFivePoints) {
    const auto lines = contourlines({{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 1, MISSING, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (Tline{{1.5, 1}, {1, 1.5}, {1.5, 2}, {2, 1.5}, {1.5, 1}}));
    // Equal to the level is not above it; nlevels 0 adds nothing; one level over 0..2 is 1.
    EXPECT_TRUE(contourlines({{0, 0, 0}, {0, 1, 0}, {0, 0, 0}}, 1, 0, 2).empty());
    EXPECT_TRUE(contourlines({{0, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 0, MISSING, 0).empty());
    EXPECT_EQ(contourlines({{0, 0, 0}, {0, 4, 0}, {0, 0, 0}}, 1, 0, 2)[0][0], (std::pair<double, double>{1.5, 0.75}));
    // Fewer than 2 rows or columns: nothing.
    EXPECT_TRUE(contourlines({{0, 2, 0}}, 1, MISSING, 0).empty());
}

TEST(Contours, CornersEdgesAndMinima) {
    // Two samples touching at a corner: one ring round both.
    EXPECT_EQ(contourlines({{0, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 0}}, 1, 0, 2).size(), 1u);
    // A region at the top edge: open lines on the centre line of the outer samples, none along the
    // edge.
    const auto edge = contourlines({{2, 2, 2}, {0, 0, 0}, {0, 0, 0}}, 1, 0, 2);
    ASSERT_FALSE(edge.empty());
    for (const auto& l : edge)
        for (const auto& [x, y] : l) {
            EXPECT_EQ(y, 2);
            EXPECT_TRUE(x >= 0.5 && x <= 2.5) << x;
        }
    // A local minimum gets its own ring; two low samples touching at a corner get two.
    const auto pit =
        contourlines({{2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 0, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}}, 1, 0, 2);
    ASSERT_EQ(pit.size(), 1u);
    EXPECT_EQ(pit[0].size(), 5u);
    EXPECT_EQ(pit[0].front(), pit[0].back());
    const auto pits =
        contourlines({{2, 2, 2, 2, 2}, {2, 0, 2, 2, 2}, {2, 2, 0, 2, 2}, {2, 2, 2, 2, 2}, {2, 2, 2, 2, 2}}, 1, 0, 2);
    EXPECT_EQ(pits.size(), 2u);
}

TEST(Contours, PolygonSplitsLinesAndRepeatedPointsAreDropped) {
    const std::vector<std::vector<double>> one = {{0, 0, 0}, {0, 2, 0}, {0, 0, 0}};
    // Counterclockwise polygon over x <= 1.6: the right-hand point falls out.
    const auto lines = contourlines(one, 1, MISSING, 0, {0, 0, 1.6, 1.6, 0}, {0, 0, 0, 3, 3});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (Tline{{1.5, 1}, {1, 1.5}, {1.5, 2}}));
    // An empty polygon keeps every point.
    Tgraphfixture f;
    addcontours(f.grc, contourmatrix(one), true, {0}, {0}, 1, 0, 0, 3, 3, MISSING, 0, 0xFF000000);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    EXPECT_EQ(f.grc->grobjects[0]->pointlistx.size(), 5u);
    // The same ring at two levels that place it alike: the second level's first point equals the
    // last point of the first and is dropped.
    cleargraph(f.grc);
    addcontours(f.grc, contourmatrix({{0, 0, 0}, {0, 1e300, 0}, {0, 0, 0}}), false, {0}, {0}, 2, 0, 0, 3, 3, 0, 3,
                0xFF000000);
    ASSERT_EQ(f.grc->grobjects.size(), 2u);
    EXPECT_EQ(f.grc->grobjects[0]->pointlistx.size(), 5u);
    EXPECT_EQ(f.grc->grobjects[1]->pointlistx.size(), 4u);
}

TEST(Contours, MissingSamplesActLikeTheBorder) {
    const double M = MISSING;
    // The levels come from the present values (0..2, level 1), not from the missing value.
    const auto corner = contourlines({{M, 0, 0}, {0, 2, 0}, {0, 0, 0}}, 1, MISSING, 0);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0], (Tline{{1.5, 1}, {1, 1.5}, {1.5, 2}, {2, 1.5}, {1.5, 1}}));
    // A missing neighbour ends the line: no point towards it.
    const auto side = contourlines({{0, 0, 0}, {M, 2, 0}, {0, 0, 0}}, 1, MISSING, 0);
    ASSERT_FALSE(side.empty());
    for (const auto& l : side)
        for (const auto& [x, y] : l)
            EXPECT_GE(x, 1.5) << y;
    // All missing: nothing.
    EXPECT_TRUE(contourlines({{M, M}, {M, M}}, 3, MISSING, 0).empty());
}

TEST(Contours, TracedRecords) {
    // One sample above: the ring's records, starting with the crossing from below.
    TDataMatrix g(3, std::vector<double>(3, 0.0));
    g[1][1] = 4;
    std::unique_ptr<TContour> c;
    tracecontour(g, c, 1);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Height, 1);
    ASSERT_EQ(c->NumOf(), 1);
    const TContourRing& r = c->Get(1);
    const TMoveRecord& first = r.Get(1);
    EXPECT_EQ(first.MoveDir, 1);
    EXPECT_EQ(first.MovePosX, 1);
    EXPECT_EQ(first.MovePosY, 0);
    EXPECT_EQ(first.DestHeight, 4);
    EXPECT_DOUBLE_EQ(first.CorrectY(1), 0.25);
    EXPECT_EQ(r.NumOf(), 8); // two records per edge touched, the start's edge once more
}

} // namespace
