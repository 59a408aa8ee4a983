// The landmark PCA module and the link drawing: against R 4.2 (prcomp, svd, vegan::bstick) on the
// pentagon landmark set.
#include <cmath>

#include "analyses/morphometrics/landlinks.h"
#include "analyses/morphometrics/landpca.h"
#include "graphics/graphmodel.h"
#include "tests/analyses/morphometrics/landmarkdata.h"
#include "tests/support/pcadata.h"
#include "tests/support/numlibtesting.h"

namespace {

using landpca::Tlandmissing;
using pca::Tpcastatus;

class LandPcaTest : public NumlibTest {
protected:
    Tpcastatus run(const Tmyarray& data, Tlandmissing missing = Tlandmissing::meanvalue, int groupsitem = 0) {
        return landpca::landpcacompute(data, landpca::countmissing(data), groupsitem, missing, r, nullptr);
    }
    landpca::Tlandpcaresult r;
};

TEST_F(LandPcaTest, EigenvaluesLoadingsScoresAndMeanShapeMatchPrcomp) {
    const TmyarrayP data = pcablock(pentagonrows());
    ASSERT_EQ(run(*data), Tpcastatus::done);
    // R 4.2: p <- prcomp(X); p$sdev^2; rotation with each column's sum made non-negative;
    // scale(X, scale = FALSE) %*% rotation; colMeans(X).
    const double eig[8] = {0.029560131542003962,  0.012897985862131841,  0.011387997701978429,  0.006157390393324952,
                           0.0045806228722669482, 0.0030772592225619829, 0.0022103827217144663, 2.9830926610865898e-05};
    const double rot1[10] = {0.91337224093919478,  0.10375468349879147,  0.15620103841841604,  0.051692617399720288,
                             0.019764120497068695, 0.026673571792834878, -0.13162988978825502, -0.079932511839758191,
                             -0.18340902372656534, -0.26355003287218709};
    const double rot2[10] = {-0.061220738557384129, -0.47265241563605381, 0.44606270803005749, 0.16959889157611358,
                             0.59669490837035666,   0.12691115237930634,  0.29576029808867171, -0.1802944200660625,
                             -0.22899980934911399,  0.023315077893873715};
    const double score1[10] = {-0.16833030335029733,  -0.29235749165721192, -0.13471741999643594, 0.064741034477173665,
                               -0.018789200391049123, -0.10546925125881482, 0.12184350755031323,  0.25182295920504411,
                               0.12326361169729966,   0.15799255372397819};
    const double means[10] = {0.57620836228060468,  0.95335726378707641,  -0.81951886733312052, 0.58707833969039291,
                              -0.81426450011323004, -0.59337235005964495, 0.31299506358217272,  -0.9650715462182875,
                              1.0101931206856463,   0.03017349280628237};
    EXPECT_EQ(r.pca.numcomp, 9);
    for (int c = 1; c <= 8; ++c)
        EXPECT_NEAR(r.pca.d[c], eig[c - 1], 1e-14) << c;
    EXPECT_LT(r.pca.d[9], 1e-30); // ends the axis lists, not the tables
    const TarrayDD scores = pca::pcascores(r.pca, 2, false);
    for (int j = 1; j <= 10; ++j) {
        EXPECT_NEAR(r.pca.V[j][1], rot1[j - 1], 1e-11) << j;
        EXPECT_NEAR(r.pca.V[j][2], rot2[j - 1], 1e-11) << j;
        EXPECT_NEAR(scores[j][1], score1[j - 1], 1e-12) << j;
        EXPECT_NEAR(r.meanshape[j], means[j - 1], 1e-15) << j;
    }
    // The mean shape pushed along component 2 by 0.5, the loadings scaled by sqrt(d2) or not.
    for (const bool scaled : {false, true}) {
        const landpca::Tlandshape s = landpca::displacedlandmarks(r, 2, 5, 2, 0.5, scaled);
        const double f = scaled ? std::sqrt(eig[1]) : 1.0;
        for (int j = 1; j <= 5; ++j) {
            EXPECT_NEAR(s[0][j], means[2 * j - 2] + 0.5 * f * rot2[2 * j - 2], 1e-11);
            EXPECT_NEAR(s[1][j], means[2 * j - 1] + 0.5 * f * rot2[2 * j - 1], 1e-11);
        }
    }
    // vegan 2.6 bstick(9, 100).
    const TarrayD bs = pca::brokenstick(9);
    EXPECT_NEAR(bs[1], 31.432980599647269, 1e-12);
    EXPECT_NEAR(bs[9], 1.2345679012345678, 1e-12);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LandPcaTest, PairwiseDeletionTakesMissingCellsAsZeroAfterCentring) {
    std::vector<std::vector<double>> rows = pentagonrows();
    rows[2][3] = MISSING;
    const TmyarrayP data = pcablock(rows);
    ASSERT_EQ(run(*data, Tlandmissing::pairwise), Tpcastatus::done);
    // R 4.2: Z <- sweep(Y, 2, colMeans(Y, na.rm = TRUE)); Z[is.na(Z)] <- 0; s <- svd(Z);
    // s$d^2 / 9, s$v with the sign rule, (Z %*% V)[, 1].
    const double eig[3] = {0.029571053346671403, 0.012853086950497927, 0.011392659606375167};
    const double rot1[4] = {0.91326138135060719, 0.10383001606266368, 0.15593204711511394, 0.055794547746205896};
    const double score1[3] = {-0.16865626239174009, -0.29204208739509474, -0.1350341494440194};
    for (int c = 1; c <= 3; ++c)
        EXPECT_NEAR(r.pca.d[c], eig[c - 1], 1e-14) << c;
    for (int j = 1; j <= 4; ++j)
        EXPECT_NEAR(r.pca.V[j][1], rot1[j - 1], 1e-11) << j;
    const TarrayDD scores = pca::pcascores(r.pca, 1, false);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NEAR(scores[i][1], score1[i - 1], 1e-12) << i;
    // The cell stays missing; the mean shape is the mean of the present values.
    EXPECT_EQ(r.pca.arr[3][4], MISSING);
    EXPECT_NEAR(r.meanshape[4], 0.58640028917279907, 1e-15);
    EXPECT_TRUE(messages.empty());

    // Mean value imputation fills the cell with that mean.
    TarrayDD from;
    ASSERT_EQ(landpca::landpcacompute(*data, 1, 0, Tlandmissing::meanvalue, r, &from), Tpcastatus::done);
    EXPECT_NEAR(from[3][4], 0.58640028917279907, 1e-15);
}

TEST_F(LandPcaTest, ComponentCounts) {
    // Two specimens: one component; more variables than specimens: M - 1; three groups between
    // groups: 2.
    struct Case {
        int M, groupsitem;
        std::vector<int> groups;
        int numcomp;
    } cases[] = {
        {2, 0, {}, 1}, {6, 0, {}, 5}, {9, 2, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 2}, {9, 1, {1, 1, 1, 2, 2, 2, 3, 3, 3}, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.M);
        const TmyarrayP data = pcablock(pentagonrows(c.M), c.groups);
        ASSERT_EQ(run(*data, Tlandmissing::meanvalue, c.groupsitem), Tpcastatus::done);
        EXPECT_EQ(r.pca.numcomp, c.numcomp);
    }
}

TEST_F(LandPcaTest, LinksSkipPolygonsThatCannotBeDrawn) {
    // Two landmarks: a line; three: a closed outline; one, an empty one, or one naming landmark 0
    // or a landmark past k: nothing.
    const Tlandmarkpolygons polygons = {{{1}, {2}}, {{2}, {3}, {4}}, {{3}}, {}, {{0}, {1}}, {{4}, {6}}};
    const std::vector<std::pair<int, int>> segments = linksegments(polygons, 5);
    EXPECT_EQ(segments, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}, {3, 4}, {4, 2}}));
    grcontext g;
    const TarrayD x = {0, 1, 2, 3, 4, 5}, y = {0, 10, 20, 30, 40, 50};
    addlandmarklinks(&g, polygons, x, y, 5);
    ASSERT_EQ(g.grobjects.size(), 2u);
    EXPECT_EQ(g.grobjects[0]->otyp, otype::Line);
    EXPECT_EQ(g.grobjects[1]->otyp, otype::Polygon);
    EXPECT_EQ(g.grobjects[1]->pointlistx, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(g.grobjects[1]->pointlisty, (std::vector<double>{20, 30, 40}));
    EXPECT_EQ(g.grobjects[1]->tag, 1);
    EXPECT_EQ(g.grobjects[1]->Color, 0xFF000000u);
    EXPECT_FALSE(g.grobjects[1]->force_nofill);
    EXPECT_EQ(g.grobjects[1]->fillColor, 0u);
}

} // namespace
