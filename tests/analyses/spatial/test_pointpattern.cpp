// Point pattern statistics against R (spatstat 3, vegan 2.6 on Debian) on one hidden pattern of 15
// points, and the cases whose answers follow from the definitions.
#include <cmath>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "analyses/spatial/alignments.h"
#include "analyses/spatial/kerneldensity.h"
#include "analyses/spatial/pointpattern.h"
#include "analyses/spatial/quadratcount.h"
#include "numlib/ran1stream.h"
#include "numlib/random.h"

namespace {

TarrayD pparray(std::initializer_list<double> v) {
    TarrayD a{0.0};
    a.insert(a.end(), v.begin(), v.end());
    return a;
}

// The hidden pattern of the R peers.
const TarrayD ppx = pparray({1.2, 3.7, 2.2, 8.9, 5.5, 6.1, 9.4, 0.3, 4.8, 7.7, 2.9, 6.6, 8.1, 1.9, 5.0});
const TarrayD ppy = pparray({0.8, 2.5, 6.3, 1.1, 4.4, 8.8, 5.6, 3.9, 9.7, 7.2, 4.1, 2.0, 9.3, 8.4, 6.9});
constexpr int ppn = 15;

} // namespace

TEST(NearestNeighbours, DistancesAndRatiosMatchSpatstat) {
    // nndist(X)
    const double nnd[] = {3.02324329156620, 1.78885438199983, 2.12132034355964, 2.46981780704569, 2.54950975679639,
                          1.58113883008419, 2.33452350598575, 2.60768096208106, 1.58113883008419, 2.13775583264320,
                          1.78885438199983, 2.46981780704569, 2.06155281280883, 2.12132034355964, 2.19544984001001};
    const Tneighbours hull = nearestneighbours(ppx, ppy, ppn, Tnnarea::Convexhull, Tnnedge::None);
    for (int i = 1; i <= ppn; ++i)
        EXPECT_NEAR(hull.dists[i], nnd[i - 1], 1e-13) << i;
    // area(convexhull.xy(x, y)); clarkevans(ppp in the hull, correction = "none")
    EXPECT_NEAR(hull.area, 66.015, 1e-12);
    EXPECT_NEAR(hull.R, 2.08670045157745, 1e-12);
    EXPECT_LT(hull.p, 0.05);
    // clarkevans in owin(range(x), range(y)): "none" and "Donnelly"
    const Tneighbours rect = nearestneighbours(ppx, ppy, ppn, Tnnarea::Rectangle, Tnnedge::None);
    EXPECT_NEAR(rect.R, 1.88393417484107, 1e-12);
    const Tneighbours donnelly = nearestneighbours(ppx, ppy, ppn, Tnnarea::Rectangle, Tnnedge::Donnelly);
    EXPECT_NEAR(donnelly.R, 1.66992845523568, 1e-12);
    // Donnelly's perimeter is the bounding rectangle's also with the hull's area.
    const Tneighbours dh = nearestneighbours(ppx, ppy, ppn, Tnnarea::Convexhull, Tnnedge::Donnelly);
    const double P = 2 * (9.1 + 8.9);
    EXPECT_NEAR(dh.delta, std::sqrt(66.015 / 15) / 2 + (0.0514 + 0.0412 / std::sqrt(15.0)) * P / 15, 1e-12);
    EXPECT_NEAR(dh.se, std::sqrt(0.07 * 66.015 / 225 + 0.037 * P * std::sqrt(66.015 / std::pow(15.0, 5))), 1e-12);
    // Wrap-around shortens the distances across the rectangle only.
    const Tneighbours wrap = nearestneighbours(ppx, ppy, ppn, Tnnarea::Convexhull, Tnnedge::Wraparound);
    for (int i = 1; i <= ppn; ++i)
        EXPECT_LE(wrap.dists[i], nnd[i - 1] + 1e-12);
    // (1.2, 0.8) and (8.9, 1.1) are 9.1 - 7.7 apart in x across the torus of width 9.1.
    EXPECT_NEAR(wrap.dists[1], std::hypot(9.1 - 7.7, 0.3), 1e-12);
}

TEST(NearestNeighbours, EdgeCases) {
    // Two points, rectangle and wrap-around: the torus is their own rectangle, distances 0.
    const Tneighbours two =
        nearestneighbours(pparray({0, 3}), pparray({0, 4}), 2, Tnnarea::Rectangle, Tnnedge::Wraparound);
    ASSERT_FALSE(two.zeroarea);
    EXPECT_EQ(two.dists[1], 0);
    EXPECT_EQ(two.dists[2], 0);
    // Points on a sloping line: no hull area, but a rectangle; on a horizontal line neither.
    const TarrayD lx = pparray({0, 1, 2, 3}), ly = pparray({0, 2, 4, 6});
    EXPECT_TRUE(nearestneighbours(lx, ly, 4, Tnnarea::Convexhull, Tnnedge::None).zeroarea);
    EXPECT_FALSE(nearestneighbours(lx, ly, 4, Tnnarea::Rectangle, Tnnedge::None).zeroarea);
    EXPECT_TRUE(nearestneighbours(lx, pparray({1, 1, 1, 1}), 4, Tnnarea::Rectangle, Tnnedge::None).zeroarea);
    // Directions: neighbour to the right 180, to the left 0, above 90.
    struct Case {
        TarrayD x, y;
        double direction; // of point 1
    };
    const Case cases[] = {{pparray({0, 1, 50}), pparray({0, 0, 40}), 180},
                          {pparray({1, 0, 50}), pparray({0, 0, 40}), 0},
                          {pparray({0, 0, 50}), pparray({0, 1, 40}), 90}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(nearestneighbours(c.x, c.y, 3, Tnnarea::Rectangle, Tnnedge::None).directions[1], c.direction);
}

TEST(NearestNeighbours, ConvexAreaKeepsCollinearCorners) {
    // Points along the hull's edges in every order: the farthest point in a direction is the vertex.
    const TarrayD x = pparray({0, 1, 2, 3, 4, 4, 4, 2, 0, 0, 1});
    const TarrayD y = pparray({0, 0, 0, 0, 0, 2, 4, 4, 4, 2, 1});
    EXPECT_DOUBLE_EQ(convexarea(x, y, 11), 16);
    // A triangle with a point inside and duplicates of its vertices.
    EXPECT_DOUBLE_EQ(convexarea(pparray({0, 6, 0, 1, 6, 0}), pparray({0, 0, 3, 1, 0, 0}), 6), 9);
    EXPECT_EQ(convexarea(pparray({0, 1, 2}), pparray({0, 1, 2}), 3), 0);
}

TEST(RipleyK, MatchesSpatstatIsotropicCorrection) {
    const Tpointrect r = studyrectangle(boundingrect(ppx, ppy, ppn));
    const double area = r.width() * r.height();
    const int bins = 100;
    const double dmax = std::min(r.width(), r.height()) / 2;
    TarrayD d(bins + 1, 0.0), K(bins + 1, 0.0);
    for (int i = 1; i <= bins; ++i)
        d[i] = i * dmax / bins;
    computeripley(ppx, ppy, K, d, bins, ppn, area, r);
    // Kest(X, r, correction = "isotropic")$iso * (n - 1) / n in the study rectangle; no pair
    // distance falls on these distances.
    const std::pair<int, double> peer[] = {
        {10, 0}, {25, 0}, {50, 6.95917830325005}, {75, 28.56767650876705}, {100, 52.42486657475197}};
    for (const auto& [i, k] : peer)
        EXPECT_NEAR(K[i], k, 1e-10 * std::max(1.0, k)) << "d = " << d[i];
    // K scales with the area typed in.
    TarrayD K2(bins + 1, 0.0);
    computeripley(ppx, ppy, K2, d, bins, ppn, 2 * area, r);
    EXPECT_NEAR(K2[100], 2 * K[100], 1e-12);
}

TEST(RipleyK, PairsBeyondHalfTheShorterSideNeverCount) {
    // Two points: their distance is the diagonal, beyond the largest distance: K stays 0.
    const TarrayD x = pparray({0, 1}), y = pparray({0, 1});
    Tpointrect r = studyrectangle(boundingrect(x, y, 2));
    TarrayD d = pparray({0.1, 0.3, 0.5}), K(4, 1.0);
    computeripley(x, y, K, d, 3, 2, 1.0, r);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(K[i], 0);
    // Two close points far from the edges: weight 1 each way, counted from the first distance above
    // their distance 0.5 on (strictly: not at 0.5 itself).
    const TarrayD x4 = pparray({0, 10, 5, 5}), y4 = pparray({0, 10, 5, 5.5});
    r = studyrectangle(boundingrect(x4, y4, 4));
    const double area = r.width() * r.height();
    d = pparray({0.25, 0.5, 0.75});
    computeripley(x4, y4, K, d, 3, 4, area, r);
    EXPECT_EQ(K[1], 0);
    EXPECT_EQ(K[2], 0);
    EXPECT_DOUBLE_EQ(K[3], area / 16 * 2);
}

TEST(CorrelationLength, CountsAndMeanMatchR) {
    const Tpointrect b = boundingrect(ppx, ppy, ppn);
    TarrayD counts(11, 0.0), centres(11, 0.0);
    const double mean = computecorr(ppx, ppy, ppn, 10, b.width(), b.height(), counts, centres);
    // hist(dist(xy)[d < dmax], breaks = seq(0, dmax, length.out = 11), right = FALSE)$counts
    const double peer[] = {0, 0, 2, 8, 12, 8, 10, 8, 14, 8};
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(counts[i], peer[i - 1]) << i;
    EXPECT_NEAR(mean, 5.41475300877535, 1e-13); // mean(dist(xy))
    const double dmax = std::hypot(b.width(), b.height()) / 2;
    EXPECT_DOUBLE_EQ(centres[1], 0.05 * dmax);
    // Two points: their distance is the diagonal, beyond dmax; one class holds everything below dmax.
    TarrayD c1(2, 0.0), m1(2, 0.0);
    EXPECT_DOUBLE_EQ(computecorr(pparray({0, 3}), pparray({0, 4}), 2, 1, 3, 4, c1, m1), 5);
    EXPECT_EQ(c1[1], 0);
    computecorr(ppx, ppy, ppn, 1, b.width(), b.height(), c1, m1);
    EXPECT_EQ(c1[1], 70);
}

TEST(SpanningTree, LengthsMatchVeganAndClassesCount) {
    const std::vector<double> L = mstlengths(ppx, ppy, ppn);
    ASSERT_EQ(L.size(), 14u);
    double sum = 0;
    for (double v : L)
        sum += v;
    EXPECT_NEAR(sum, 32.4368528628531, 1e-12); // sum(spantree(dist(xy))$dist)
    const Tpointrect b = boundingrect(ppx, ppy, ppn);
    TarrayD counts(11, 0.0), centres(11, 0.0);
    EXPECT_NEAR(computemst(ppx, ppy, ppn, 10, b.width(), b.height(), counts, centres), 32.4368528628531 / 14, 1e-13);
    EXPECT_EQ(counts[10], 1); // the one edge below a eighth of the diagonal: 1.5811 of dmax 1.5949
    // Two points: one edge longer than dmax; coincident points: edges of length 0 in class 1.
    TarrayD c(11, 0.0), m(11, 0.0);
    EXPECT_DOUBLE_EQ(computemst(pparray({0, 3}), pparray({0, 4}), 2, 10, 3, 4, c, m), 5);
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(c[i], 0);
    computemst(pparray({0, 0, 0, 10}), pparray({0, 0, 0, 10}), 4, 10, 10, 10, c, m);
    EXPECT_EQ(c[1], 2);
}

TEST(MonteCarlo, RunsRepeatAndFollowTheDrawOrder) {
    const Tpointrect r{0, 2, 10, 11};
    const int n = 7, runs = 45;
    std::vector<TarrayD> first(runs + 1), second(runs + 1);
    auto keep = [](std::vector<TarrayD>& out) {
        return [&out](int run, const TarrayD& x, const TarrayD& y) {
            TarrayD v(x);
            v.insert(v.end(), y.begin() + 1, y.end());
            out[static_cast<size_t>(run)] = v;
        };
    };
    std::vector<int> progress;
    Tran1stream g1(4711), g2(4711), ref(4711);
    ASSERT_TRUE(simulatepatterns(n, runs, r, g1, keep(first), [&](int p) { progress.push_back(p); }, {}));
    ASSERT_TRUE(simulatepatterns(n, runs, r, g2, keep(second), {}, {}));
    EXPECT_EQ(progress, (std::vector<int>{22, 44, 66, 88}));
    for (int run = 1; run <= runs; ++run) {
        ASSERT_EQ(first[run], second[run]);
        for (int j = 1; j <= n; ++j) {
            EXPECT_EQ(first[run][j], 0 + 2 * ref.next());
            EXPECT_EQ(first[run][n + j], 10 + 1 * ref.next());
        }
    }
    // Cancelled: stops and says so.
    Tran1stream g3(1);
    int made = 0;
    EXPECT_FALSE(simulatepatterns(
        n, 400, r, g3, [&](int, const TarrayD&, const TarrayD&) { ++made; }, {}, [&] { return made > 0; }));
    EXPECT_LT(made, 400);
    // A run that fails raises its exception on the calling thread.
    Tran1stream g4(1);
    EXPECT_THROW(simulatepatterns(n, 40, r, g4,
                                  [](int run, const TarrayD&, const TarrayD&) {
                                      if (run == 7)
                                          throw std::bad_alloc();
                                  },
                                  {}, {}),
                 std::bad_alloc);
}

TEST(MonteCarlo, EnvelopeRanksAndPValue) {
    // Run k holds k at every class: the 10th and 390th of 400 are 10 and 390.
    std::vector<TarrayD> table(401, TarrayD(3, 0.0));
    for (int k = 1; k <= 400; ++k)
        table[static_cast<size_t>(401 - k)] = TarrayD{0, double(k), double(2 * k)};
    TarrayD lo(3, 0.0), hi(3, 0.0), mean(3, 0.0);
    envelopes(table, 400, 2, 10, 390, lo, hi, &mean);
    EXPECT_EQ(lo[1], 10);
    EXPECT_EQ(hi[1], 390);
    EXPECT_EQ(hi[2], 780);
    EXPECT_DOUBLE_EQ(mean[1], 200.5);
    TarrayD m(1000, 5.0);
    EXPECT_DOUBLE_EQ(montecarlop(m, 999, 9, 5), 0.001); // none as extreme: never 0
    EXPECT_DOUBLE_EQ(montecarlop(m, 999, 5, 5), 1.0);   // ties count
}

TEST(KernelDensity, KernelsAtKnownNodes) {
    // Points at the square's centre and two nodes: the uniform kernel counts points closer than r.
    const TarrayD x = pparray({0, 10, 5, 5.2}), y = pparray({0, 10, 5, 5});
    const Tpointrect s = densitysquare(x, y, 4);
    EXPECT_DOUBLE_EQ(s.maxx - s.minx, 10.5);
    EXPECT_DOUBLE_EQ(s.maxy - s.miny, 10.5);
    const int rows = 11, cols = 11;
    TarrayDD grid(rows + 1, TarrayD(cols + 1, 0.0));
    struct Case {
        Tdensitykernel kernel;
        double radius, centre; // value at the centre node (row 6, column 6)
    };
    const double r2 = 0.25 * 0.25, g = 0.4 * 0.4;
    const Case cases[] = {
        {Tdensitykernel::Uniform, 0.25, 2 / (M_PI * r2)},
        {Tdensitykernel::Uniform, 0.2, 1 / (M_PI * 0.04)}, // the point at exactly r does not count
        {Tdensitykernel::Paraboloid, 0.25, 1.5 * (2 - 0.04 / r2) / (M_PI * r2)},
        {Tdensitykernel::Triangular, 0.25, 2 * (2 - 0.2 / 0.25) / (M_PI * r2)},
        {Tdensitykernel::Gaussian, 0.4, (1 + std::exp(-0.04 / (2 * g)) + 2 * std::exp(-50 / (2 * g))) / (M_PI * g)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(kerneldens(x, y, 4, s, c.radius, c.kernel, rows, cols, grid));
        EXPECT_NEAR(grid[6][6], c.centre, 1e-12 * c.centre) << int(c.kernel) << " r " << c.radius;
    }
    // Row 1 is the top: the point (10, 10) lies near the top right node with the Gaussian.
    EXPECT_GT(grid[1][11], grid[11][11]);
    EXPECT_NEAR(grid[1][11], grid[11][1], 1e-15); // symmetric points (0, 0) and (10, 10)
}

TEST(KernelDensity, ParallelRowsEqualOneByOneAndReportProgress) {
    std::vector<double> px, py;
    setseed(-3);
    TarrayD x{0}, y{0};
    for (int i = 0; i < 300; ++i) {
        x.push_back(1e6 + 1000 * ran1()); // seven-digit coordinates
        y.push_back(7e6 + 800 * ran1());
    }
    const Tpointrect s = densitysquare(x, y, 300);
    EXPECT_NEAR((s.minx + s.maxx) / 2, 1e6 + 500, 10);
    const int rows = 45, cols = 30;
    for (const auto kernel : {Tdensitykernel::Gaussian, Tdensitykernel::Triangular}) {
        TarrayDD grid(rows + 1, TarrayD(cols + 1, 0.0));
        std::vector<int> progress;
        ASSERT_TRUE(kerneldens(x, y, 300, s, 60, kernel, rows, cols, grid, [&](int p) { progress.push_back(p); }));
        EXPECT_EQ(progress, (std::vector<int>{44, 88}));
        for (int row : {1, 17, 45})
            for (int col : {1, 13, 30}) {
                const double nx = s.minx + (s.maxx - s.minx) * (col - 1) / (cols - 1);
                const double ny = s.miny + (s.maxy - s.miny) * double(rows - row) / (rows - 1);
                double sum = 0;
                for (int j = 1; j <= 300; ++j) {
                    const double q = (nx - x[j]) * (nx - x[j]) + (ny - y[j]) * (ny - y[j]);
                    if (kernel == Tdensitykernel::Gaussian)
                        sum += std::exp(-q / (2 * 3600.0));
                    else if (q < 3600)
                        sum += 2 * (1 - std::sqrt(q / 3600));
                }
                EXPECT_NEAR(grid[row][col], sum / (M_PI * 3600), 1e-12 * sum / 3600 + 1e-300);
            }
    }
}

TEST(Alignments, NeighbourhoodTestCases) {
    // Point 1 at the centre with neighbours as given (radius 1).
    struct Case {
        std::vector<double> x, y;
        double p;
        double degrees;
    };
    const Case cases[] = {
        {{0, 0.5, -0.5}, {0, 0, 0}, 0, 0},                // opposite along x: R = 1, axis 0
        {{0, 0, 0}, {0, 0.5, -0.5}, 0, 90},               // along y: axis 90
        {{0, 0.5, 0}, {0, 0, 0.5}, 1, -1},                // right angle: R = 0
        {{0, 0.5, -0.5, 0.4}, {0, 0, 0, 0.13}, 0.03, -1}, // m = 3, R 0.9566: between the 0.05 and 0.01 values
    };
    for (const Case& c : cases) {
        TarrayD x{0}, y{0};
        x.insert(x.end(), c.x.begin(), c.x.end());
        y.insert(y.end(), c.y.begin(), c.y.end());
        const Tneighbourhood t = insidecircle(x, y, int(c.x.size()), 1, 1.0);
        EXPECT_NEAR(t.p, c.p, 1e-12) << c.x.size();
        if (c.degrees >= 0) {
            EXPECT_NEAR(axisdegrees(t.phi), c.degrees, 1e-12);
        }
    }
    EXPECT_EQ(axisdegrees(-1e-17), 0);
    // Eight and more neighbours: the chi-square value e^(-Z/2).
    TarrayD x{0, 0}, y{0, 0};
    for (int k = 0; k < 8; ++k) {
        x.push_back(0.1 * (k + 1));
        y.push_back(0.01 * (k % 2 ? 1 : -1));
    }
    const Tneighbourhood t = insidecircle(x, y, 9, 1, 1.0);
    const double r2 = t.Rbar * t.Rbar, Z = 15 * r2 + 8 * r2 * r2 / 2;
    EXPECT_NEAR(t.p, std::exp(-Z / 2), 1e-14);
}

TEST(Alignments, BandAndDispersionFilter) {
    // A line of points through the middle of a square frame; the frame's band of width R is excluded.
    TarrayD x{0}, y{0};
    auto add = [&](double a, double b) {
        x.push_back(a);
        y.push_back(b);
    };
    for (double v : {0.0, 10.0})
        for (double w : {0.0, 10.0})
            add(v, w);
    add(5, 5);
    add(4.5, 5);
    add(5.5, 5);
    add(0.5, 5); // inside the band: never tested
    add(1.0, 5);
    const int n = int(x.size()) - 1;
    const Tpointrect b = boundingrect(x, y, n);
    const Talignments a = pointalignments(x, y, n, b, 1.0, 0.1, false);
    ASSERT_EQ(a.count, 1);
    EXPECT_EQ(a.index[1], 5);
    // With the filter the neighbours at 0.5 R (mean distance 0.5) fail the band 0.6 < D < 0.74.
    EXPECT_EQ(pointalignments(x, y, n, b, 1.0, 0.1, true).count, 0);
    x[6] = 4.35;
    x[7] = 5.65; // D = 0.65
    EXPECT_EQ(pointalignments(x, y, n, b, 1.0, 0.1, true).count, 1);
}

TEST(QuadratCounts, StandardizedIndexCases) {
    struct Case {
        double I, expected;
    };
    // Mu = 0.8, Mc = 1.5 of n = 10 quadrats.
    const Case cases[] = {{1.5, 0},                               // at Mc: no case holds
                          {1.0, 0},                               // random
                          {1.25, 0.5 * 0.25 / 0.5},               // between 1 and Mc
                          {1.4999999, 0.5 * 0.4999999 / 0.5},     // towards 0.5 below Mc
                          {3.0, 0.5 + 0.5 * 1.5 / 8.5},           // above Mc
                          {0.9, -0.5 * -0.1 / -0.2},              // between Mu and 1
                          {0.4, -0.5 + 0.5 * (0.4 - 0.8) / 0.8}}; // below Mu
    for (const Case& c : cases)
        EXPECT_NEAR(standardizedmorisita(c.I, 0.8, 1.5, 10), c.expected, 1e-15) << c.I;
}

TEST(QuadratCounts, MatchVeganAndEdgeCases) {
    setplatformseed(11);
    const Tquadratcounts q = quadratcounts({3, 0, 7, 2, 12, 1, 0, 5, 4, 9}, 999);
    // vegan::dispindmorisita: imor, mclu, muni, imst
    EXPECT_NEAR(q.IM, 1.58361018826135, 1e-12);
    // (the chi-square quantiles come from an iterative inverse good to about 1e-4)
    EXPECT_NEAR(q.Mc, 1.23863732853909, 1e-4);
    EXPECT_NEAR(q.Mu, 0.850009273809056, 1e-4);
    EXPECT_NEAR(q.Ip, 0.519687169259981, 1e-4);
    // F is the variance-to-mean ratio var(x) / mean(x)
    EXPECT_NEAR(q.F, 144.1 / 9 / 4.3, 1e-12);
    EXPECT_GE(q.ppermut, 1.0 / 1000);
    EXPECT_LT(q.ppermut, 0.05);
    // The same platform seed repeats the permutations.
    setplatformseed(11);
    EXPECT_EQ(quadratcounts({3, 0, 7, 2, 12, 1, 0, 5, 4, 9}, 999).ppermut, q.ppermut);

    const Tquadratcounts equal = quadratcounts({5, 5, 5, 5, 5}, 99);
    EXPECT_EQ(equal.F, 0);
    EXPECT_LT(equal.IM, 1);
    const Tquadratcounts one = quadratcounts({0, 0, 9, 0}, 99);
    EXPECT_DOUBLE_EQ(one.IM, 4);
    EXPECT_DOUBLE_EQ(one.ppermut, 0.01); // nothing as clumped: the smallest p
}
