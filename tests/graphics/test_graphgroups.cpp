// Group decorations: convex hulls, group ellipses, group labels and minimal spanning trees.
#include <gtest/gtest.h>

#include <cmath>

#include "graphtestutil.h"
#include "tests/support/numlibtesting.h"

namespace {

using Tpoints = std::vector<std::pair<double, double>>;

// Series from index 1.
void groupseries(const Tpoints& p, TarrayD& x, TarrayD& y) {
    // Index 0 is a filler, so point k of p (from 0) lands at index k + 1. The groups and colours
    // that set builds carry the same filler, which keeps the four series aligned.
    x.assign(1, 0.0);
    y.assign(1, 0.0);
    for (const auto& [a, b] : p) {
        x.push_back(a);
        y.push_back(b);
    }
}

// Keeps the stored order, so a comparison checks the start vertex and the direction of the walk as
// well as the set of vertices.
Tpoints hullpoints(const grobject& o) {
    Tpoints v;
    for (size_t i = 0; i < o.pointlistx.size(); ++i)
        v.emplace_back(o.pointlistx[i], o.pointlisty[i]);
    return v;
}

// The hull by the plain rule: from each vertex the first point in collected order with no other
// point right of the line to it.
Tpoints referencehull(Tpoints p) {
    // Repeated points keep only their first occurrence, so an index into q still follows the
    // collected order. Reading q[0] below needs at least one point in p.
    Tpoints q;
    for (const auto& a : p)
        if (std::find(q.begin(), q.end(), a) == q.end())
            q.push_back(a);
    size_t S = 0;
    double ymax = q[0].second;
    for (size_t i = 0; i < q.size(); ++i) {
        // The strict comparison leaves a tie in y to the earlier point, which fixes the start
        // vertex.
        if (q[i].second < q[S].second)
            S = i;
        ymax = std::max(ymax, q[i].second);
    }
    // The height of the set scales the cross products, so the tolerance of 1e-12 does not depend
    // on the size of the coordinates in y.
    const double dy = ymax - q[S].second;
    Tpoints h{q[S]};
    size_t C = S;
    // At most one step a point, so the walk ends even if it never comes back to S.
    for (size_t step = 0; step < q.size(); ++step) {
        // q.size() stands for "none found" and also keeps the search loop going until the first
        // point passes.
        size_t O = q.size();
        for (size_t o = 0; o < q.size() && O == q.size(); ++o) {
            if (o == C)
                continue;
            bool ok = true;
            for (size_t e = 0; e < q.size() && ok; ++e)
                if (e != o && e != C) {
                    // Negative when e lies right of the line from C to o. In the unit square with
                    // C = (0,0), o = (1,1) and e = (1,0) it is 1*0 - 1*1 = -1, so o is refused;
                    // with o = (1,0) and e = (1,1) it is 1 and e does not object. Collinear points
                    // give 0 and pass, which leaves the choice among them to the collected order.
                    const double cr = (q[o].first - q[C].first) * (q[e].second - q[C].second) -
                                      (q[o].second - q[C].second) * (q[e].first - q[C].first);
                    ok = !(cr / dy < -1e-12);
                }
            if (ok)
                O = o;
        }
        if (O == q.size() || O == S)
            break;
        h.push_back(q[O]);
        C = O;
    }
    // One or two vertices enclose no area; the empty list tells the caller to expect no polygon.
    return h.size() < 3 ? Tpoints{} : h;
}

// Holds the parallel series the group functions take. A test calls set before each new data set;
// it replaces all four series but leaves the objects already in the graph alone.
struct Tgroupfixture : Tgraphfixture {
    TarrayD x, y;
    TarrayI groups;
    TarrayCol colours;
    // All points in group 1 unless given.
    void set(const Tpoints& p, TarrayI g = {}) {
        groupseries(p, x, y);
        // A given g must bring its own filler at index 0, so it has one entry more than p.
        groups = g.empty() ? TarrayI(p.size() + 1, 1) : g;
        colours.assign(p.size() + 1, 0xFF00FF00);
        // The first point gets a colour of its own, so a test can tell that a decoration takes the
        // colour of its group's first point. Without points only the filler exists and there is no
        // index 1.
        if (colours.size() > 1)
            colours[1] = 0xFFFF0000;
    }
};

TEST(ConvexHulls, SpecifiedWalkInBothRowOrders) {
    Tgroupfixture f;
    f.set({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.5}});
    addconvexhulls(f.grc, f.x, f.y, f.groups, 1, f.colours, false);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    const grobject& h = *f.grc->grobjects[0];
    EXPECT_EQ(hullpoints(h), (Tpoints{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(h.otyp, otype::Polygon);
    EXPECT_EQ(h.tag, 0);
    EXPECT_EQ(h.Color, 0xFFFF0000u); // the first point's colour
    EXPECT_EQ(h.fillColor, 0u);
    EXPECT_FALSE(h.nostroke || h.colormapped || h.force_nofill);
    cleargraph(f.grc);
    f.set({{0.5, 0.5}, {0, 1}, {1, 1}, {1, 0}, {0, 0}});
    addconvexhulls(f.grc, f.x, f.y, f.groups, 1, f.colours, false);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    // With the rows reversed, (1,0) comes before (0,0) among the two lowest points, so the walk
    // starts there; the direction stays the same.
    EXPECT_EQ(hullpoints(*f.grc->grobjects[0]), (Tpoints{{1, 0}, {1, 1}, {0, 1}, {0, 0}}));
    // Flip mirrors, and a repeated point counts once either way.
    cleargraph(f.grc);
    f.set({{0, 0}, {2, 0}, {2, 0}, {2, 1}, {0, 1}, {7, 7}}, {0, 1, 1, 1, 1, 1, 2});
    addconvexhulls(f.grc, f.x, f.y, f.groups, 2, f.colours, true);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    // The walk runs on the mirrored points: (2,1) has become (1,2), and the path still starts at
    // the lowest point and turns the same way. Mirroring a finished hull would give (0,0), (0,2),
    // (1,2), (1,0) instead. Group 2 has a single point and adds nothing.
    EXPECT_EQ(hullpoints(*f.grc->grobjects[0]), (Tpoints{{0, 0}, {1, 0}, {1, 2}, {0, 2}}));
}

TEST(ConvexHulls, DegenerateGroupsGetNone) {
    Tgroupfixture f;
    const double Mv = MISSING;
    // Group 1: two points; 2: three equal ones; 3: collinear; 4: a triangle with a missing row.
    f.set({{0, 0}, {1, 1}, {5, 5}, {5, 5}, {5, 5}, {0, 0}, {1, 1}, {2, 2}, {0, 0}, {1, 0}, {Mv, 3}, {0, 1}},
          {0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 4});
    addconvexhulls(f.grc, f.x, f.y, f.groups, 4, f.colours, false);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    // A row with one missing coordinate drops out as a whole; the three points left are just
    // enough for a hull.
    EXPECT_EQ(hullpoints(*f.grc->grobjects[0]), (Tpoints{{0, 0}, {1, 0}, {0, 1}}));
}

TEST(ConvexHulls, SameVerticesAsThePlainRule) {
    // Clouds, points on a circle (all on the hull), collinear points on the edges, and ties in y.
    std::vector<Tpoints> cases;
    for (int n : {7, 60, 300}) {
        Tpoints cloud, circle, box;
        for (int i = 0; i < n; ++i) {
            // Fractional parts of multiples of i scatter the points over 4 by 3 without a random
            // generator, so each run sees the same cloud.
            cloud.emplace_back(std::fmod(i * 0.6180339887, 1.0) * 4, std::fmod(i * 0.4142135623, 1.0) * 3);
            circle.emplace_back(std::cos(2 * M_PI * i / n), std::sin(2 * M_PI * i / n));
            // Only 20 different positions: from n = 60 on each one repeats, and the edges hold
            // collinear points.
            box.emplace_back(i % 5, (i / 5) % 4);
        }
        cases.push_back(cloud);
        cases.push_back(circle);
        cases.push_back(box);
    }
    for (const Tpoints& p : cases) {
        Tgroupfixture f;
        f.set(p);
        addconvexhulls(f.grc, f.x, f.y, f.groups, 1, f.colours, false);
        const Tpoints expected = referencehull(p);
        ASSERT_EQ(f.grc->grobjects.size(), expected.empty() ? 0u : 1u);
        if (!expected.empty()) {
            EXPECT_EQ(hullpoints(*f.grc->grobjects[0]), expected) << p.size();
        }
    }
}

// Records the library's messages (jacobi's refusal).
class GroupEllipses : public NumlibTest {};

TEST_F(GroupEllipses, CovarianceAxesAndDegenerateGroups) {
    Tgroupfixture f;
    // Group 1: four points in general position; group 2: three points on y = x + 1;
    // group 3: two points; group 4: three equal points; group 5: on a line of slope 2.
    f.set({{0, 0},
           {2, 1},
           {4, 2},
           {1, 0},
           {0, 1},
           {1, 2},
           {2, 3},
           {5, 5},
           {6, 6},
           {3, 3},
           {3, 3},
           {3, 3},
           {0, 0},
           {1, 2},
           {2, 4}},
          {0, 1, 1, 1, 1, 2, 2, 2, 3, 3, 4, 4, 4, 5, 5, 5});
    addgroupellipses(f.grc, f.x, f.y, f.groups, f.colours, false);
    // Groups 1, 2 and 5 in that order; two points or three equal ones give no ellipse.
    ASSERT_EQ(f.grc->grobjects.size(), 3u);
    const grobject& e1 = *f.grc->grobjects[0];
    EXPECT_EQ(e1.otyp, otype::Ellipse);
    EXPECT_EQ(e1.a1, 4);
    EXPECT_TRUE(e1.transparent);
    EXPECT_FALSE(e1.force_nofill);
    EXPECT_EQ(e1.Color, 0xFFFF0000u);
    EXPECT_DOUBLE_EQ(e1.x1, 7.0 / 4);
    EXPECT_DOUBLE_EQ(e1.y1, 3.0 / 4);
    // R 4.2: eigen(cov(cbind(x, y))) gives 3.78935042119 and 0.04398291215, the first vector
    // (-0.8757833612, -0.4827043653).
    EXPECT_NEAR(e1.x1r, 3.78935042119, 1e-9);
    // The radii fields hold the eigenvalues themselves, not their square roots. Their sum is the
    // trace of the covariance matrix with divisor n - 1: 8.75/3 + 2.75/3 = 3.8333.
    EXPECT_NEAR(e1.y1r, 0.04398291215, 1e-9);
    // An eigenvector's sign is arbitrary, so the angle may differ by pi; the tangent is the same
    // for both.
    EXPECT_NEAR(std::tan(e1.r), 0.4827043653 / 0.8757833612, 1e-9);
    // Slope 1: jacobi refuses; the ellipse shrinks to the mean, angle -pi/2.
    const grobject& e2 = *f.grc->grobjects[1];
    // For (0,1), (1,2), (2,3) both variances and the covariance are 1, a matrix of four equal
    // entries.
    EXPECT_EQ(e2.x1r, 0);
    EXPECT_EQ(e2.y1r, 0);
    EXPECT_DOUBLE_EQ(e2.r, -M_PI / 2);
    EXPECT_DOUBLE_EQ(e2.x1, 1);
    EXPECT_DOUBLE_EQ(e2.y1, 2);
    EXPECT_EQ(messages, std::vector<std::string>{"Degenerate input matrix for eigenanalysis - aborting"});
    // Slope 2: a segment along the line.
    const grobject& e5 = *f.grc->grobjects[2];
    // The covariance matrix here is 1, 2, 2, 4, with eigenvalues 5 and 0.
    EXPECT_NEAR(e5.y1r, 0, 1e-12);
    EXPECT_NEAR(e5.x1r, 5, 1e-12);
    EXPECT_NEAR(std::tan(e5.r), 2, 1e-9);
    // Flip mirrors the ellipse.
    const double y1 = e1.y1, x1r = e1.x1r, r = e1.r;
    cleargraph(f.grc);
    addgroupellipses(f.grc, f.x, f.y, f.groups, f.colours, true);
    const grobject& m1 = *f.grc->grobjects[0];
    EXPECT_DOUBLE_EQ(m1.x1, y1);
    EXPECT_NEAR(m1.x1r, x1r, 1e-9);
    // Mirroring swaps rise and run, so the slope of about 0.551 becomes its reciprocal, about
    // 1.814.
    EXPECT_NEAR(std::tan(m1.r), 1 / std::tan(r), 1e-6);
}

TEST(GroupLabels, NameAtCentroid) {
    Tgroupfixture f;
    f.set({{0, 0}, {2, 4}, {9, 9}, {MISSING, 1}}, {0, 1, 1, 3, 2});
    addgrouplabels(f.grc, f.x, f.y, f.groups, QStringList{"a", "b", "c"}, true);
    ASSERT_EQ(f.grc->grobjects.size(), 2u); // group 2 has no point
    const grobject& a = *f.grc->grobjects[0];
    EXPECT_EQ(a.otyp, otype::TxtCenter);
    EXPECT_EQ(a.text, "a");
    EXPECT_EQ(a.tag, 3);
    EXPECT_EQ(a.Color, 0xFFFF0000u);
    // The mean of (0,0) and (2,4) is (1,2), drawn as (2,1).
    EXPECT_EQ(a.x1, 2); // flipped
    EXPECT_EQ(a.y1, 1);
    // The second object carries the third name: names go by group number, not by the position
    // among the drawn labels.
    EXPECT_EQ(f.grc->grobjects[1]->text, "c");
}

// Each returned row is an edge: two point indices from 0 and the length. p must not be empty,
// since n - 1 sizes the tree.
std::vector<std::vector<double>> treerows(const Tpoints& p) {
    const int n = static_cast<int>(p.size());
    TarrayDD dist(static_cast<size_t>(n), TarrayD(static_cast<size_t>(n)));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            dist[i][j] = std::sqrt((p[i].first - p[j].first) * (p[i].first - p[j].first) +
                                   (p[i].second - p[j].second) * (p[i].second - p[j].second));
    // One edge for each pair of points, so 4 points give 6.
    const int m = n * (n - 1) / 2;
    std::vector<double> parent(static_cast<size_t>(n));
    TarrayDD edges(static_cast<size_t>(m), TarrayD(3)), tree(static_cast<size_t>(n - 1), TarrayD(3));
    spanningtree(n, m, parent, dist, edges, tree);
    return tree;
}

TEST(SpanningTrees, UnitSquareTieOrder) {
    const auto t1 = treerows({{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // All four sides have length 1, so any three of them make a minimal tree. The expected rows
    // pin which three are taken and in what order: here side 1-3 is left out, in the other
    // numbering side 0-1.
    EXPECT_EQ(t1, (TarrayDD{{0, 1, 1}, {2, 3, 1}, {0, 2, 1}}));
    const auto t2 = treerows({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(t2, (TarrayDD{{2, 3, 1}, {0, 3, 1}, {1, 2, 1}}));
    // addmst draws the same edges as grey lines in layer 1.
    Tgraphfixture f;
    TarrayD x, y;
    groupseries({{0, 0}, {1, 0}, {MISSING, 5}, {1, 1}, {0, 1}}, x, y);
    addmst(f.grc, x, y, 5, false);
    ASSERT_EQ(f.grc->grobjects.size(), 3u);
    const grobject& l = *f.grc->grobjects[0];
    EXPECT_EQ(l.otyp, otype::Line);
    EXPECT_EQ(l.tag, 1);
    EXPECT_EQ(l.Color, 0xFF808080u);
    EXPECT_EQ(l.width, -1);
    // Without the missing row the points are numbered as for t2, whose first edge 2-3 runs from
    // (1,1) to (0,1).
    EXPECT_EQ((std::vector<double>{l.x1, l.y1, l.x2, l.y2}), (std::vector<double>{1, 1, 0, 1}));
    // One point, or none: nothing.
    cleargraph(f.grc);
    // x and y still hold five rows; the count alone limits what addmst reads.
    addmst(f.grc, x, y, 1, false);
    addmst(f.grc, x, y, 0, false);
    EXPECT_TRUE(f.grc->grobjects.empty());
}

Tpoints mstset(int n, double a, double b, double w, double h) {
    Tpoints p;
    for (int i = 1; i <= n; ++i) {
        const double u = i * a, v = i * b;
        p.emplace_back((u - std::floor(u)) * w, (v - std::floor(v)) * h);
    }
    return p;
}

TEST(SpanningTrees, SameTreeAsKruskalAndPeerLength) {
    // Unique trees (Prim's), ties on a grid and repeated points (Kruskal's): the tree of
    // spanningtree, ascending by length; non-unique trees also in its order.
    std::vector<Tpoints> cases = {mstset(40, 0.6180339887, 0.4142135623, 10, 7),
                                  mstset(120, 0.7548776662, 0.5698402910, 3, 5)};
    Tpoints grid, repeats = mstset(30, 0.3819660113, 0.7071067812, 2, 2);
    for (int i = 0; i < 48; ++i)
        grid.emplace_back(i % 8, i / 8);
    // Copies of two points add edges of length 0 and ties between a point and its copy.
    repeats.push_back(repeats[3]);
    repeats.push_back(repeats[7]);
    // Positions count below: 0 and 1 have peer lengths, 2 and 3 are compared in order as well. New
    // cases belong at the end.
    cases.push_back(grid);
    cases.push_back(repeats);
    // A unique tree with two edges of length 1, so its edges are compared only after sorting.
    cases.push_back({{0, 0}, {1, 0}, {2, 0}, {5, 0}});
    for (size_t c = 0; c < cases.size(); ++c) {
        const Tpoints& p = cases[c];
        std::vector<double> px, py;
        for (const auto& [a, b] : p) {
            px.push_back(a);
            py.push_back(b);
        }
        const auto edges = mstedges(px, py);
        const auto tree = treerows(p);
        ASSERT_EQ(edges.size(), tree.size());
        std::vector<std::pair<int, int>> expected, got = edges;
        for (size_t i = 0; i < tree.size(); ++i) {
            expected.emplace_back(static_cast<int>(tree[i][0]), static_cast<int>(tree[i][1]));
            const auto [a, b] = edges[i];
            const double len = std::hypot(px[a] - px[b], py[a] - py[b]);
            EXPECT_NEAR(len, tree[i][2], 1e-12) << c << " " << i; // ascending as Kruskal takes them
        }
        if (c == 2 || c == 3) { // not unique: Kruskal's own order
            EXPECT_EQ(got, expected) << c;
        }
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        // Sorting drops the order of the edges but not that within a pair: (1,0) would not match
        // (0,1), so both functions must name the ends of an edge the same way round.
        EXPECT_EQ(got, expected) << c;
    }
    // Total lengths: R 4.2, vegan 2.6: sum(spantree(dist(cbind(x, y)))$dist).
    const double peer[2] = {37.6614678408671, 36.0213806240353};
    for (int c = 0; c < 2; ++c) {
        double total = 0;
        for (const auto& row : treerows(cases[static_cast<size_t>(c)]))
            total += row[2];
        EXPECT_NEAR(total, peer[c], 1e-10);
    }
}

} // namespace
