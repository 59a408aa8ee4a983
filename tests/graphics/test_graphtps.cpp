// Thin-plate-spline deformation grids: the spline against a peer, identity and translation grids,
// cell counts, area change colouring and singular configurations.
#include <gtest/gtest.h>

#include "graphtestutil.h"
#include "tests/support/numlibtesting.h"

namespace {

const TarrayD tpsxs = {0, 0, 1, 1, 0, 0.5}, tpsys = {0, 0, 0, 1, 1, 0.4};

// A graph and the library's messages (gaussj's complaint).
class DeformationGrids : public NumlibTest {
protected:
    Tgraphfixture f;
    void grid(const TarrayD& xt, const TarrayD& yt, bool strain, int g, const TarrayD& xs = tpsxs,
              const TarrayD& ys = tpsys) {
        double x0 = -1, y0 = -0.5, x1 = 2, y1 = 1.5;
        addtpsgrid(f.grc, xs, ys, xt, yt, static_cast<int>(xs.size()) - 1, strain, x0, y0, x1, y1, g);
    }
};

TEST_F(DeformationGrids, SplineAgainstPeer) {
    const TarrayD xt = {0, 0.1, 1, 1.2, 0, 0.5}, yt = {0, 0, 0.1, 1, 0.9, 0.6};
    TarrayDD B;
    ASSERT_TRUE(tpsweights(tpsxs, tpsys, xt, yt, 5, B));
    // R 4.2: solve(L, B) with L = rbind(cbind(K, P), cbind(t(P), 0)), K[p, q] = r^2 log r.
    const double peer[8][2] = {{0.1496797781848160, -0.1125821931778191}, {-0.0667244779485283, -0.1125821931778190},
                               {0.1358538948121014, -0.0750547954518794}, {-0.0805503613212429, -0.0750547954518794},
                               {-0.1382588337271461, 0.3752739772593969}, {-0.0194373639628216, 0.1206157021848016},
                               {1.0500000000000000, 0.0999999999999999},  {0.0448432936714107, 0.9139967743204565}};
    for (int p = 0; p < 8; ++p)
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(B[p + 1][c + 1], peer[p][c], 1e-13) << p << " " << c;
    // The mapped grid carries each landmark onto its target: a grid through (0, 0) and (1, 1).
    double x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    addtpsgrid(f.grc, tpsxs, tpsys, xt, yt, 5, false, x0, y0, x1, y1, 2);
    ASSERT_EQ(f.grc->grobjects.size(), 1u);
    const grobject& cell = *f.grc->grobjects[0];
    const std::vector<double> ex = {0.1, 1, 1.2, 0}, ey = {0, 0.1, 1, 0.9};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(cell.pointlistx[i], ex[i], 1e-12);
        EXPECT_NEAR(cell.pointlisty[i], ey[i], 1e-12);
    }
    EXPECT_EQ(cell.Color, 0xFF0000FFu);
    EXPECT_TRUE(cell.force_nofill);
    EXPECT_EQ(cell.fillColor, 0u);
    EXPECT_TRUE(cell.colormapped);
    EXPECT_EQ(cell.fillValue, 0);
}

TEST_F(DeformationGrids, IdentityAndTranslation) {
    f.grc->colorscale = false;
    grid(tpsxs, tpsys, true, 4);
    ASSERT_EQ(f.grc->grobjects.size(), 9u);
    // Cell (i, j) = (1, 2): corners at u = -1 + i, v = -0.5 + 2/3 j.
    const grobject& c = *f.grc->grobjects[1 * 3 + 2];
    const std::vector<double> ex = {0, 1, 1, 0}, ey = {5.0 / 6, 5.0 / 6, 1.5, 1.5};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(c.pointlistx[i], ex[i], 1e-12);
        EXPECT_NEAR(c.pointlisty[i], ey[i], 1e-12);
    }
    for (const auto& o : f.grc->grobjects) {
        EXPECT_NEAR(o->fillValue, 1, 1e-12);
        EXPECT_EQ(o->fillColor, 0xFF808080u);
        EXPECT_FALSE(o->force_nofill);
    }
    EXPECT_TRUE(f.grc->colorscale);
    EXPECT_NEAR(f.grc->colorscalemin, 1, 1e-12);
    EXPECT_NEAR(f.grc->colorscalemax, 1, 1e-12);
    // Translated by (2, -3): the same grid moved; without strain the colour scale goes off.
    cleargraph(f.grc);
    TarrayD xt = tpsxs, yt = tpsys;
    for (size_t i = 1; i < xt.size(); ++i) {
        xt[i] += 2;
        yt[i] -= 3;
    }
    grid(xt, yt, false, 4);
    const grobject& m = *f.grc->grobjects[5];
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(m.pointlistx[i], ex[i] + 2, 1e-12);
        EXPECT_NEAR(m.pointlisty[i], ey[i] - 3, 1e-12);
    }
    EXPECT_FALSE(f.grc->colorscale);
}

TEST_F(DeformationGrids, CellCountsStrainAndSingularSystems) {
    const TarrayD xt = {0, 0, 2, 2, 0, 1}, yt = {0, 0, 0, 1, 1, 0.4}; // doubled in x
    grid(xt, yt, true, 11);
    EXPECT_EQ(f.grc->grobjects.size(), 100u);
    for (const auto& o : f.grc->grobjects)
        EXPECT_NEAR(o->fillValue, 2, 1e-9);
    cleargraph(f.grc);
    grid(xt, yt, false, 2);
    EXPECT_EQ(f.grc->grobjects.size(), 1u);
    cleargraph(f.grc);
    grid(xt, yt, false, 1);
    grid(xt, yt, false, 0);
    EXPECT_TRUE(f.grc->grobjects.empty());
    EXPECT_TRUE(messages.empty());
    // Three collinear landmarks: gaussj reports the singular system, and no cells are added.
    grid({0, 0, 1, 2}, {0, 0, 1, 2}, true, 5, {0, 0, 1, 2}, {0, 0, 1, 2});
    EXPECT_TRUE(f.grc->grobjects.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in Gauss", 0), 0u);
}

} // namespace
