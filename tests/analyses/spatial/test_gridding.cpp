// Gridding: trend plane, inverse distance, splines, kriging and their leave-one-out estimates
// against R (lm, gstat) and SciPy, the semivariogram bins and the model search.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analyses/spatial/gridding.h"
#include "analyses/spatial/semivariogram.h"
#include "numlib/messages.h"
#include "tests/support/shiftscale.h"

namespace {

TarrayD gvec(std::initializer_list<double> v) {
    TarrayD a{0.0};
    a.insert(a.end(), v);
    return a;
}

TarrayDD grid(int rows, int columns) {
    return TarrayDD(static_cast<size_t>(rows) + 1, TarrayD(static_cast<size_t>(columns) + 1, 0.0));
}

// Fifteen scattered points; the peers' nodes are (row, column) of a 5 × 5 grid, none on a point.
class GriddingPeers : public ::testing::Test {
protected:
    void SetUp() override {
        const TarrayD x = gvec({12, 45, 78, 23, 56, 89, 34, 67, 10, 50, 90, 28, 72, 41, 60});
        const TarrayD y = gvec({15, 22, 10, 48, 51, 40, 80, 75, 62, 95, 70, 33, 28, 60, 5});
        const TarrayD z = gvec({5.1, 6.3, 7.9, 5.8, 8.2, 9.4, 7.0, 9.9, 4.4, 8.8, 11.2, 6.1, 8.0, 7.7, 6.6});
        std::string message;
        ASSERT_TRUE(griddingprepare(x, y, z, 15, p, message));
    }
    // Checks the picked nodes of a 5 × 5 grid and the leave-one-out estimates of all points.
    void expectnodes(const TarrayDD& g, const double (&want)[6], double tol) const {
        for (size_t t = 0; t < 6; ++t)
            EXPECT_NEAR(g[picks[t][0]][picks[t][1]], want[t], tol) << "node " << picks[t][0] << "," << picks[t][1];
    }
    template <class F> void expectjack(F estimate, const double (&want)[15], double tol) const {
        for (int k = 1; k <= 15; ++k)
            EXPECT_NEAR(estimate(k), want[k - 1], tol) << "point " << k;
    }
    static constexpr size_t picks[6][2] = {{1, 1}, {2, 3}, {3, 2}, {3, 4}, {4, 4}, {5, 2}};
    Tgridpoints p;
};

TEST_F(GriddingPeers, TrendAndExtent) {
    // R 4.2 lm(z ~ x + y).
    EXPECT_NEAR(p.b0, 2.9819855861341726, 1e-12);
    EXPECT_NEAR(p.b1, 0.0630298353226890, 1e-14);
    EXPECT_NEAR(p.b2, 0.0289375944371141, 1e-14);
    // Spreads 80 and 90: a square of side 94.5 centred on (50, 50).
    const Tgridextent e = boundgridding(p);
    EXPECT_DOUBLE_EQ(e.minx, 2.75);
    EXPECT_DOUBLE_EQ(e.maxx, 97.25);
    EXPECT_DOUBLE_EQ(e.miny, 2.75);
    EXPECT_DOUBLE_EQ(e.maxy, 97.25);
    EXPECT_DOUBLE_EQ(e.nodey(1, 5), 97.25);
    EXPECT_DOUBLE_EQ(e.nodex(5, 5), 97.25);
}

TEST_F(GriddingPeers, InverseDistanceMatchesGstat) {
    // R gstat 2.1 idw(r ~ 1, idp = 1, nmax = 5) and with all points; krige.cv(nmax = 5, idp = 1).
    const double nmax5[6] = {-0.30563216511765479, 0.13004652654475041,  -0.00423283628997932,
                             0.07876289540943919,  -0.31655841178666466, 0.26779962558849640};
    const double all[6] = {-0.0671973145835770, 0.0429294748809212,  -0.0014736876874674,
                           0.0165075069623484,  -0.1927496892975374, 0.0917296202446670};
    const double cv5[15] = {-0.1154000214236568, 0.1486201371139201, -0.2383830131517271, -0.0708884803000245,
                            0.1304024742342851,  0.0678402824109569, -0.0185351385102581, 0.1488182780546348,
                            0.1688238835801545,  0.1723619092075601, 0.0493686326642497,  0.2261666522575690,
                            -0.1981895427999463, 0.0975648654227940, -0.1831865228878091};
    TarrayDD g = grid(5, 5);
    int rowsdone = 0;
    movingaverage(p, 5, g, 5, 5, [&](int i) { EXPECT_EQ(i, ++rowsdone); });
    EXPECT_EQ(rowsdone, 5);
    expectnodes(g, nmax5, 1e-12);
    movingaverage(p, 15, g, 5, 5);
    expectnodes(g, all, 1e-12);
    expectjack([&](int k) { return movingaverage_jack(p, 5, k); }, cv5, 1e-12);
    // The whole neighbourhood in the jackknife is the 14 other points.
    EXPECT_EQ(movingaverage_jack(p, 15, 3), movingaverage_jack(p, 14, 3));
}

TEST_F(GriddingPeers, SplinesMatchScipy) {
    // SciPy 1.10 RBFInterpolator(kernel = "thin_plate_spline" / "linear", degree = 1) on the
    // residuals; the leave-one-out values from 15 fits without the point.
    const struct {
        bool multiquadric;
        double nodes[6];
        double loo[15];
    } cases[] = {
        {false,
         {-1.785723964007895, 0.306290578376954, 0.029893407619836, 0.020913352993938, -0.345183022443418,
          0.656053362565803},
         {-0.058269954004988, 0.137513638048117, -0.48118072177925, 0.032125342772187, 0.334755278507921,
          0.00961975275075, -0.258440366714573, 0.458637070790706, -0.413738868169231, -0.142922136220631,
          0.226381509208311, 0.252114437155671, -0.37752564369759, 0.048986786559615, -0.152934950666307}},
        {true,
         {-0.908035528141517, 0.206793739654069, 0.006319069477336, 0.06450132910853, -0.340383467856129,
          0.504984489532044},
         {-0.285819259795478, 0.156724655300412, -0.336681272030536, -0.044622856464686, 0.238552329497714,
          0.065589724395248, -0.180180090291144, 0.275516794692217, -0.011540901261606, -0.098338142270654,
          0.097269864306116, 0.215257461147901, -0.256126330100788, -0.031560166364652, -0.096956197412505}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.multiquadric ? "multiquadric" : "thin-plate");
        Tsplinesystem sys;
        ASSERT_TRUE(splinesolve(p, c.multiquadric, sys));
        TarrayDD g = grid(5, 5);
        gridspline(p, sys, g, 5, 5);
        expectnodes(g, c.nodes, 1e-9);
        expectjack([&](int k) { return gridspline_jack(p, sys, k); }, c.loo, 1e-9);
    }
}

TEST_F(GriddingPeers, KrigingMatchesGstat) {
    // R gstat 2.1 krige(r ~ 1, model = vgm(scale, model, range, nugget)): estimate and variance at
    // the nodes; krige.cv: the leave-one-out estimates.
    const struct {
        Tvariogram m;
        double est[6], var[6], cv[15];
        double tol;
    } cases[] = {
        {{0, 0.2, 1.5, 60},
         {-0.3195690857136682, 0.2121923483984222, -0.0133448594045781, 0.1021450545237966, -0.3449127674840905,
          0.3516835544051819},
         {1.751211013054035, 0.786620691327707, 0.539461549468378, 0.868817609018671, 0.475538912509757,
          1.200961717524804},
         {0.0327130367408197, 0.1688289167762443, -0.2995998439320717, -0.0543780150230797, 0.2533016592637304,
          0.0071472128304795, -0.1051605639888537, 0.3078666317756241, -0.0719180190833108, 0.0154047216313518,
          0.0875051609933269, 0.2310608137403252, -0.3059862348316584, -0.0616232558957083, -0.2311008205437333},
         1e-10},
        {{1, 0.1, 1.2, 30},
         {-0.31886423804782177, 0.15304250441203743, -0.00398698969975299, 0.06162178209323023, -0.31459821839181457,
          0.32097499424219206},
         {1.241237871685340, 0.643047540684813, 0.398035588751147, 0.704028945768276, 0.323588559182901,
          0.905587495139087},
         {-0.04861662626295316, 0.11765238576452132, -0.26803224446090790, -0.04529754921891760, 0.17882247666366885,
          0.02035950614754198, -0.06641533411100767, 0.17567448569576549, 0.01648216430961724, 0.00521551409997925,
          0.07695218442654866, 0.16402030267041903, -0.18990547208095879, -0.04922426800625547, -0.13410290330178387},
         1e-10},
        // Gaussian without nugget: a badly conditioned system, so a looser tolerance.
        {{2, 0, 1.0, 40},
         {-1.1049767293063848, 0.4261672426246003, 0.0443569761081004, -0.1349838818672968, -0.3247954236175558,
          0.4473795059550967},
         {0.555849428646020050, 0.011672254488267704, 0.001169288169487863, 0.016738425236543644, 0.000200532109896974,
          0.148540502579082995},
         {0.9529797682103925, 0.1589369617096814, 0.1090629050760713, 0.1771811967849817, 0.6178245312121782,
          0.2525191944924772, 0.0544930967236844, 0.7212988136529016, -1.3028607401447920, -0.4240945741614903,
          -0.1568205873921388, 0.2056595742827241, -0.7369853902011279, 0.0519969588923258, -0.6396113794421229},
         1e-6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m.model);
        Tkrigesystem sys;
        ASSERT_TRUE(krigesolve(p, c.m, sys));
        TarrayDD g = grid(5, 5), se = grid(5, 5);
        kriging(p, sys, g, se, 5, 5);
        expectnodes(g, c.est, c.tol);
        double sd[6];
        for (size_t t = 0; t < 6; ++t)
            sd[t] = std::sqrt(c.var[t]);
        expectnodes(se, sd, c.tol);
        expectjack([&](int k) { return kriging_jack(p, sys, k); }, c.cv, c.tol);
    }
}

// Points on a plane leave residuals of 0 and every method returns the plane; a node on a point
// takes its z exactly (kriging with nugget 0, with standard error 0).
TEST(Gridding, PlaneAndNodesOnPoints) {
    // Spread 20 in x and y: a 5 × 5 grid over the square from -0.5 to 20.5 has nodes at -0.5,
    // 4.75, 10, 15.25 and 20.5; points 3, 4 and 5 lie on nodes (2, 2), (3, 3) and (4, 4).
    const TarrayD x = gvec({0, 20, 4.75, 10, 15.25, 3, 17, 8});
    const TarrayD y = gvec({0, 20, 15.25, 10, 4.75, 12, 6, 1});
    TarrayD plane{0.0}, bumpy{0.0};
    for (int k = 1; k <= 8; ++k) {
        plane.push_back(2 + 0.5 * x[static_cast<size_t>(k)] - 0.25 * y[static_cast<size_t>(k)]);
        bumpy.push_back(plane.back() + (k % 2 ? 1.5 : -2.0) * k);
    }
    Tgridpoints p;
    std::string message;
    ASSERT_TRUE(griddingprepare(x, y, plane, 8, p, message));
    const Tgridextent e = boundgridding(p);
    ASSERT_EQ(e.minx, -0.5);
    ASSERT_EQ(e.maxy, 20.5);
    ASSERT_EQ(e.nodex(2, 5), 4.75);
    ASSERT_EQ(e.nodey(2, 5), 15.25);
    for (int method = 0; method < 3; ++method) {
        TarrayDD g = grid(5, 5);
        if (method == 0)
            movingaverage(p, 4, g, 5, 5);
        else {
            Tsplinesystem sys;
            ASSERT_TRUE(splinesolve(p, method == 2, sys));
            gridspline(p, sys, g, 5, 5);
        }
        addtrend(p, e, g, 5, 5);
        for (int i = 1; i <= 5; ++i)
            for (int j = 1; j <= 5; ++j)
                EXPECT_NEAR(g[static_cast<size_t>(i)][static_cast<size_t>(j)],
                            2 + 0.5 * e.nodex(j, 5) - 0.25 * e.nodey(i, 5), 1e-9)
                    << method;
    }

    ASSERT_TRUE(griddingprepare(x, y, bumpy, 8, p, message));
    const struct {
        size_t i, j;
        int point;
    } onpoints[] = {{2, 2, 3}, {3, 3, 4}, {4, 4, 5}};
    for (int method = 0; method < 4; ++method) {
        TarrayDD g = grid(5, 5), se = grid(5, 5);
        Tsplinesystem sys;
        Tkrigesystem ks;
        if (method == 0)
            movingaverage(p, 3, g, 5, 5);
        else if (method < 3) {
            ASSERT_TRUE(splinesolve(p, method == 2, sys));
            gridspline(p, sys, g, 5, 5);
        } else {
            ASSERT_TRUE(krigesolve(p, {0, 0, 30, 25}, ks));
            kriging(p, ks, g, se, 5, 5);
        }
        addtrend(p, e, g, 5, 5);
        for (const auto& o : onpoints) {
            EXPECT_NEAR(g[o.i][o.j], bumpy[static_cast<size_t>(o.point)], 1e-9) << method;
            EXPECT_NEAR(se[o.i][o.j], 0, 1e-6) << method;
        }
    }
    // With a nugget the model is the nugget at distance 0 while the diagonal is 0: not exact.
    Tkrigesystem ks;
    ASSERT_TRUE(krigesolve(p, {0, 5, 30, 25}, ks));
    TarrayDD g = grid(5, 5), se = grid(5, 5);
    kriging(p, ks, g, se, 5, 5);
    EXPECT_GT(std::abs(g[3][3] - p.arrz[4]), 1e-3);
    EXPECT_GT(se[3][3], 0.1);
}

// The extent is a square of 1.05 times the larger spread, centred on the bounding box.
TEST(Gridding, SquareExtent) {
    const struct {
        TarrayD x, y;
        Tgridextent want;
    } cases[] = {
        {gvec({0, 100, 50, 20}), gvec({5, 15, 10, 12}), {-2.5, 102.5, -42.5, 62.5}},
        {gvec({3, 7, 5, 4}), gvec({-50, 50, 0, 10}), {-47.5, 57.5, -52.5, 52.5}},
    };
    for (const auto& c : cases) {
        Tgridpoints p;
        std::string message;
        ASSERT_TRUE(griddingprepare(c.x, c.y, gvec({1, 2, 4, 3}), 4, p, message));
        const Tgridextent e = boundgridding(p);
        EXPECT_NEAR(e.maxx - e.minx, 105, 1e-12);
        EXPECT_NEAR(e.maxy - e.miny, 105, 1e-12);
        EXPECT_NEAR(e.minx, c.want.minx, 1e-12);
        EXPECT_NEAR(e.maxx, c.want.maxx, 1e-12);
        EXPECT_NEAR(e.miny, c.want.miny, 1e-12);
        EXPECT_NEAR(e.maxy, c.want.maxy, 1e-12);
    }
}

TEST(Gridding, NeighbourhoodZeroIsNearest) {
    const TarrayD x = gvec({0, 10, 0, 10, 4}), y = gvec({0, 0, 10, 10, 5}), z = gvec({1, 2, 3, 4, 5});
    Tgridpoints p;
    std::string message;
    ASSERT_TRUE(griddingprepare(x, y, z, 5, p, message));
    TarrayDD g = grid(5, 5);
    movingaverage(p, 0, g, 5, 5);
    // Node (1, 1) is at (-0.25, 10.25): nearest is point 3 (0, 10); node (2, 2) at (2.375, 7.625)
    // and the middle node (5, 5) are nearest to point 5.
    EXPECT_EQ(g[1][1], p.arrz[3]);
    EXPECT_EQ(g[2][2], p.arrz[5]);
    EXPECT_EQ(g[3][3], p.arrz[5]);
    EXPECT_EQ(movingaverage_jack(p, 0, 5), p.arrz[1]); // (0, 0) before the equally near others
}

TEST(Gridding, RefusalsAndSingularSystems) {
    std::vector<std::string> shown;
    const auto old = setnlmessagehandler([&](const std::string& t) { shown.push_back(t); });
    Tgridpoints p;
    p.arrM = 99;
    std::string message;
    // Incomplete rows are skipped; three complete rows are refused and p stays as it was.
    EXPECT_FALSE(griddingprepare(gvec({1, 2, MISSING, 4, 5}), gvec({1, 3, 2, 0, 7}), gvec({1, 2, 3, MISSING, 5}), 5, p,
                                 message));
    EXPECT_EQ(message, "At least 4 rows must be selected");
    EXPECT_EQ(p.arrM, 99);
    // Points on one line: the trend plane is singular; the solver's message, and p kept.
    EXPECT_FALSE(griddingprepare(gvec({1, 2, 3, 4}), gvec({2, 4, 6, 8}), gvec({1, 5, 2, 3}), 4, p, message));
    EXPECT_EQ(message, "");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].rfind("Error in Gauss", 0), 0u);
    EXPECT_EQ(p.arrM, 99);
    // Coinciding points make the spline and kriging systems singular.
    ASSERT_TRUE(griddingprepare(gvec({0, 5, 5, 9, 2}), gvec({0, 5, 5, 1, 8}), gvec({1, 2, 3, 4, 6}), 5, p, message));
    EXPECT_EQ(p.rows, (TarrayI{0, 1, 2, 3, 4, 5}));
    Tsplinesystem sys;
    EXPECT_FALSE(splinesolve(p, false, sys));
    Tkrigesystem ks;
    EXPECT_FALSE(krigesolve(p, {0, 0, 1, 5}, ks));
    EXPECT_EQ(shown.size(), 3u);
    setnlmessagehandler(old);
}

// Pairs and bins of the semivariogram, the models and the search.
TEST(Semivariogram, PairsAndBins) {
    // Four points: 6 pairs at distances 1, 2, 3, 4, 5 and 5 (3-4-5 triangle plus one more).
    const TarrayD x = gvec({0, 3, 0, 4}), y = gvec({0, 0, 4, 4}), z = gvec({1, 3, 2, 7});
    Tgridpoints p;
    std::string message;
    ASSERT_TRUE(griddingprepare(x, y, z, 4, p, message));
    TarrayD dvec, svec, bd, bs, counts;
    variogrampairs(p, dvec, svec);
    ASSERT_EQ(dvec.size(), 7u);
    EXPECT_EQ(dvec[1], 3); // (2, 1)
    EXPECT_EQ(dvec[2], 4); // (3, 1)
    EXPECT_EQ(dvec[3], 5); // (3, 2)
    EXPECT_NEAR(svec[1], 0.5 * std::pow(p.arrz[2] - p.arrz[1], 2), 1e-15);
    double maxxsemi = 0;
    // Distances 3, 4, 5, √32, √17, 4. Ten bins of width √32/10 = 0.566: 3 in bin 6, 4 (twice) and
    // √17 in bin 8, 5 in bin 9, the largest in none; the rest empty, at (0, 0).
    variogrambins(dvec, svec, 10, maxxsemi, bd, bs, counts);
    EXPECT_DOUBLE_EQ(maxxsemi, std::sqrt(32.0));
    const double want[11] = {0, 0, 0, 0, 0, 0, 1, 0, 3, 1, 0};
    for (size_t b = 1; b <= 10; ++b) {
        EXPECT_EQ(counts[b], want[b]) << b;
        if (want[b] == 0) {
            EXPECT_EQ(bd[b], 0);
            EXPECT_EQ(bs[b], 0);
        }
    }
    // Distances on bin boundaries go to the upper bin: the distances of points at 0, 1, 2 and 4 on
    // a line in four bins of width 1.
    TarrayD d2 = gvec({1, 2, 1, 4, 3, 2}), s2 = gvec({1, 1, 1, 1, 1, 1});
    variogrambins(d2, s2, 4, maxxsemi, bd, bs, counts);
    EXPECT_EQ(counts, (TarrayD{0, 0, 2, 2, 1}));
    EXPECT_EQ(bd[2], 1);
}

TEST(Semivariogram, ModelsAndSearch) {
    const struct {
        int model;
        double c, g;
    } basis[] = {{0, 0.5, 0.6875},
                 {0, 2, 1},
                 {1, 1, 1 - std::exp(-1.0)},
                 {2, 2, 1 - std::exp(-4.0)},
                 {3, 1, 1},
                 {3, 0.5, 0.759765625},
                 {3, 1.5, 1},
                 {7, 0.5, 0}};
    for (const auto& b : basis)
        EXPECT_NEAR(variogrambasis(b.model, b.c), b.g, 1e-15) << b.model << " " << b.c;
    for (int m = 0; m <= 3; ++m)
        EXPECT_EQ(variogrammodel({m, 0.3, 2, 5}, 0), 0.3);

    // Bin means made from a spherical model (nugget 0.5, scale 2, range 6) at mean distances
    // 0.5 … 9.5: the search finds it (range 6 = 0.5 maxxsemi + 0.1 maxxsemi for maxxsemi 10).
    const Tvariogram truth{0, 0.5, 2, 6};
    TarrayD bd{0.0}, bs{0.0};
    for (int i = 1; i <= 10; ++i) {
        bd.push_back(i - 0.5);
        bs.push_back(variogrammodel(truth, i - 0.5));
    }
    const Tvariogram fit = variogramoptimize(bd, bs, 10, 10);
    EXPECT_EQ(fit.model, 0);
    EXPECT_NEAR(fit.range, 6, 1e-12);
    EXPECT_NEAR(fit.nugget, 0.5, 1e-9);
    EXPECT_NEAR(fit.scale, 2, 1e-9);
    EXPECT_NEAR(variogramsserror(fit, bd, bs, 10), 0, 1e-15);

    // All bins empty: every model fits exactly (residual 0) at every range; the first one found
    // is kept: spherical, the smallest range.
    const TarrayD zero(11, 0.0);
    const Tvariogram tie = variogramoptimize(zero, zero, 10, 8);
    EXPECT_EQ(tie.model, 0);
    EXPECT_EQ(tie.range, 4);
}

} // namespace

// The blocked, threaded quadratic forms of the standard error against the plain sums, on a system
// large enough for several spans of columns, uneven chunks and a row of nodes that is not a whole
// number of vector blocks.
TEST(Gridding, KrigingStandardErrorIsTheQuadraticForm) {
    const int n = 300, rows = 3, columns = 11;
    TarrayD x{0.0}, y{0.0}, z{0.0};
    for (int k = 1; k <= n; ++k) {
        x.push_back(std::fmod(k * 37.71, 101.0));
        y.push_back(std::fmod(k * 59.13, 97.0));
        z.push_back(std::sin(x.back() / 17) + 0.01 * y.back());
    }
    Tgridpoints p;
    std::string message;
    ASSERT_TRUE(griddingprepare(x, y, z, n, p, message));
    for (const Tvariogram& m : {Tvariogram{0, 0.1, 1.0, 40}, Tvariogram{1, 0, 2.0, 25}}) {
        Tkrigesystem sys;
        ASSERT_TRUE(krigesolve(p, m, sys));
        TarrayDD g = grid(rows, columns), se = grid(rows, columns);
        kriging(p, sys, g, se, rows, columns);
        const Tgridextent e = boundgridding(p);
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= columns; ++j) {
                TarrayD gv(static_cast<size_t>(n) + 2, 1.0);
                for (int k = 1; k <= n; ++k)
                    gv[static_cast<size_t>(k)] =
                        variogrammodel(m, std::hypot(e.nodex(j, columns) - x[static_cast<size_t>(k)],
                                                     e.nodey(i, rows) - y[static_cast<size_t>(k)]));
                double q = 0, est = 0;
                for (int r = 1; r <= n + 1; ++r) {
                    const auto rr = static_cast<size_t>(r);
                    est += gv[rr] * sys.mu[rr];
                    q += sys.inv[rr][rr] * gv[rr] * gv[rr];
                    for (int c = r + 1; c <= n + 1; ++c)
                        q += 2 * gv[rr] * sys.inv[rr][static_cast<size_t>(c)] * gv[static_cast<size_t>(c)];
                }
                const auto ii = static_cast<size_t>(i), jj = static_cast<size_t>(j);
                EXPECT_NEAR(g[ii][jj], est, 1e-10) << i << "," << j;
                EXPECT_NEAR(se[ii][jj], std::sqrt(std::max(q, 0.0)), 1e-9) << i << "," << j;
                EXPECT_GT(se[ii][jj], 0.01);
            }
    }
}

namespace {

// Every method grids points at UTM offsets, or in other units, as it grids them at the origin: the
// nodes and the leave-one-out estimates move with z (the trend plane included), the standard errors
// and the semivariogram scale with it. The coordinates shift by (x0, y0), z by zoff; coordinates
// and z both scale by the scale.
TEST(Gridding, OffsetsAndUnitsLeaveTheGridUnchanged) {
    const int n = 25, rows = 6, columns = 7;
    const TarrayD ux = sweepnormals(n, 31), uy = sweepnormals(n, 32), noise = sweepnormals(n, 33);
    TarrayD x0(static_cast<size_t>(n) + 1, 0.0), y0 = x0, z0 = x0;
    for (size_t k = 1; k <= static_cast<size_t>(n); ++k) {
        x0[k] = std::round(ux[k] * 300 * 1e4) / 1e4;
        y0[k] = std::round(uy[k] * 200 * 1e4) / 1e4;
        z0[k] = std::round((0.01 * x0[k] - 0.004 * y0[k] + std::sin(x0[k] / 80) + 0.3 * noise[k]) * 1e4) / 1e4;
    }
    struct Tcase {
        double x0, y0, zoff, scale;
    };
    std::vector<Tcase> cases = {{5e5, 6.5e6, 0, 1}, {5e5, 6.5e6, 1e3, 1}};
    for (const Tshiftscale& s : shiftscales)
        cases.push_back({s.offset, s.offset, s.offset, s.scale});
    // The numbers of every method, in the plain unit and less the z offset.
    const auto run = [&](const Tcase& c) {
        const auto tr = [](const TarrayD& v, double off, double scale) {
            TarrayD r = v;
            for (size_t k = 1; k < r.size(); ++k)
                r[k] = v[k] * scale + off;
            return r;
        };
        Tgridpoints p;
        std::string message;
        EXPECT_TRUE(
            griddingprepare(tr(x0, c.x0, c.scale), tr(y0, c.y0, c.scale), tr(z0, c.zoff, c.scale), n, p, message));
        const Tgridextent e = boundgridding(p);
        std::vector<double> out;
        const auto grids = [&](const TarrayDD& g, bool withtrend) {
            TarrayDD t = g;
            if (withtrend)
                addtrend(p, e, t, rows, columns);
            for (int i = 1; i <= rows; ++i)
                for (int j = 1; j <= columns; ++j)
                    out.push_back((t[static_cast<size_t>(i)][static_cast<size_t>(j)] - (withtrend ? c.zoff : 0)) /
                                  c.scale);
        };
        const auto jack = [&](const std::function<double(int)>& estimate) {
            for (int k = 1; k <= n; ++k)
                out.push_back(
                    (estimate(k) + p.trend(p.arrx[static_cast<size_t>(k)], p.arry[static_cast<size_t>(k)]) - c.zoff) /
                    c.scale);
        };
        TarrayDD g = grid(rows, columns);
        movingaverage(p, 6, g, rows, columns);
        grids(g, true);
        jack([&](int k) { return movingaverage_jack(p, 6, k); });
        for (const bool mq : {false, true}) {
            Tsplinesystem sys;
            EXPECT_TRUE(splinesolve(p, mq, sys));
            gridspline(p, sys, g, rows, columns);
            grids(g, true);
            jack([&](int k) { return gridspline_jack(p, sys, k); });
        }
        TarrayD dvec, svec, bd, bs, counts;
        variogrampairs(p, dvec, svec);
        double maxxsemi = 0;
        variogrambins(dvec, svec, 10, maxxsemi, bd, bs, counts);
        for (size_t b = 1; b <= 10; ++b)
            out.insert(out.end(), {bd[b] / c.scale, bs[b] / (c.scale * c.scale), counts[b]});
        Tkrigesystem sys;
        const Tvariogram m{0, 0.05 * c.scale * c.scale, 0.5 * c.scale * c.scale, 250 * c.scale};
        EXPECT_TRUE(krigesolve(p, m, sys));
        TarrayDD se = grid(rows, columns);
        kriging(p, sys, g, se, rows, columns);
        grids(g, true);
        grids(se, false);
        jack([&](int k) { return kriging_jack(p, sys, k); });
        return out;
    };
    const std::vector<double> want = run({0, 0, 0, 1});
    for (const Tcase& c : cases) {
        SCOPED_TRACE(std::to_string(c.x0) + " " + std::to_string(c.y0) + " " + std::to_string(c.zoff) + " " +
                     std::to_string(c.scale));
        const std::vector<double> got = run(c);
        ASSERT_EQ(got.size(), want.size());
        const double tol = std::max({c.x0, c.y0, c.zoff}) >= 1e7 ? 1e-6 : 1e-9;
        int differ = 0;
        for (size_t i = 0; i < got.size(); ++i)
            // Relative to the range of z, about 3.
            if (!sameresult(got[i], want[i], tol, 3) && ++differ <= 3)
                ADD_FAILURE() << "number " << i << ": " << got[i] << " against " << want[i];
        EXPECT_EQ(differ, 0);
    }
}

} // namespace
