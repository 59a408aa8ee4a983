// Detrended correspondence analysis against vegan 2.6-4 decorana(Y, iweigh = 0, iresc = 4, ira,
// mk = 26) on the twelve species of ccadata.h: the eigenvalues of the procedure (evals.decorana
// with detrending, evals without), and the integer scores against trunc(100 × rproj) and
// trunc(100 × cproj) within 1.
#include <algorithm>
#include <cmath>

#include "analyses/ordination/dca.h"
#include "tests/analyses/ordination/ccadata.h"
#include "tests/support/numlibtesting.h"

namespace {

class DcaTest : public NumlibTest {
protected:
    // dcarr[j][i] of the twelve species of the first rows sites.
    static TarrayDD species(int rows) {
        TarrayDD d = makematrix(12, rows);
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= 12; ++j)
                d[j][i] = ccadata[i - 1][3 + j - 1];
        return d;
    }
    bool run(const TarrayDD& d, int M, int N, int ira, int segments = 26) {
        analysis = std::make_unique<dca::Tdca>(d, M, N, ira, segments, [this] { ++keepalives; });
        return analysis->compute(res);
    }
    std::unique_ptr<dca::Tdca> analysis;
    dca::Tdcaresult res;
};

TEST_F(DcaTest, MatchesDecorana) {
    struct Case {
        int ira;
        double evals[4];
        int rows1[6], rows2[6], cols1[12], cols3[12];
    };
    const Case cases[] = {
        {0,
         {0.49032441064, 0.03244969066, 0.01638464785, 0.01146153262},
         {131, 0, 48, 114, 278, 244},
         {26, 26, 67, 48, 33, 39},
         {359, 227, 337, 175, 103, 355, -10, -14, 177, 224, 24, -50},
         {-3, 152, -15, 55, 79, -6, 45, 192, 112, 0, -162, 61}},
        {1,
         {0.49032441064, 0.27992392965, 0.04350665371, 0.03465916693},
         {-22, -121, -85, -43, 181, 144},
         {-31, 98, 48, -37, 31, 38},
         {336, 44, 293, -1, -58, 329, -129, -131, 0, 41, -111, -150},
         {-54, -97, -107, 76, 145, 197, -104, -51, -6, -112, 108, -71}},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(run(species(30), 12, 30, k.ira));
        EXPECT_TRUE(messages.empty());
        ASSERT_EQ(res.axes, 4);
        for (int a = 1; a <= 4; ++a)
            EXPECT_NEAR(res.eig[a], k.evals[a - 1], 1e-6) << "ira " << k.ira << " axis " << a;
        for (int i = 1; i <= 6; ++i) {
            EXPECT_NEAR(res.samplescore[1][i], k.rows1[i - 1], 1) << "ira " << k.ira << " row " << i;
            EXPECT_NEAR(res.samplescore[2][i], k.rows2[i - 1], 1) << "ira " << k.ira << " row " << i;
        }
        for (int j = 1; j <= 12; ++j) {
            EXPECT_NEAR(res.speciesscore[1][j], k.cols1[j - 1], 1) << "ira " << k.ira << " species " << j;
            EXPECT_NEAR(res.speciesscore[3][j], k.cols3[j - 1], 1) << "ira " << k.ira << " species " << j;
        }
    }
}

TEST_F(DcaTest, DetrendingStartsEachAxisAtZeroAndOrthogonalisationMakesAxesOrthogonal) {
    ASSERT_TRUE(run(species(30), 12, 30, 0));
    for (int a = 1; a <= 3; ++a)
        EXPECT_EQ(*std::min_element(res.samplescore[a].begin() + 1, res.samplescore[a].end()), 0) << a;
    ASSERT_TRUE(run(species(30), 12, 30, 1));
    const dca::Tdca& d = *analysis;
    const TarrayD* x[] = {&d.x1, &d.x2, &d.x3};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            double sum = 0;
            for (int i = 1; i <= d.mi; ++i)
                sum += d.rowtot[i] * (*x[a])[i] * (*x[b])[i];
            // Orthogonal within the convergence tolerance of the eigenanalysis (5e-6).
            EXPECT_NEAR(sum, 0, 5e-5) << a + 1 << " " << b + 1;
        }
}

TEST_F(DcaTest, SegmentsFromTheSpinBox) {
    const std::pair<int, int> cases[] = {{2, 10}, {9, 10}, {10, 10}, {26, 26}, {46, 46}, {47, 46}, {99, 46}};
    for (const auto& [spin, segments] : cases)
        EXPECT_EQ(dca::effectivesegments(spin), segments) << spin;
    // The segment numbers of an axis run over 3 .. mk - 2 (mk = segments + 4 while computing).
    ASSERT_TRUE(run(species(30), 12, 30, 0, 2));
    EXPECT_EQ(*std::max_element(analysis->ix1.begin() + 1, analysis->ix1.end()), 12);
    EXPECT_EQ(*std::min_element(analysis->ix1.begin() + 1, analysis->ix1.end()), 3);
    EXPECT_EQ(analysis->mk, 2); // back to the spin box's value
}

TEST_F(DcaTest, DisjointDataAreNotRescaled) {
    // Two groups of samples without a species in common: the first eigenvalue is 1.
    TarrayDD d = makematrix(4, 6);
    const double v[6][4] = {{5, 2, 0, 0}, {3, 4, 0, 0}, {1, 6, 0, 0}, {0, 0, 2, 7}, {0, 0, 5, 1}, {0, 0, 3, 3}};
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 4; ++j)
            d[j][i] = v[i - 1][j - 1];
    ASSERT_TRUE(run(d, 4, 6, 0));
    EXPECT_GT(res.eig[1], 0.999);
    int top = -1000, bottom = 1000;
    for (int j = 1; j <= 4; ++j) {
        top = std::max(top, res.speciesscore[1][j]);
        bottom = std::min(bottom, res.speciesscore[1][j]);
    }
    EXPECT_EQ(top, 100);
    EXPECT_GE(bottom, -100);
}

TEST_F(DcaTest, AbsentValuesAndTinyValues) {
    // A value of 1e-12 counts as 1e-10.
    TarrayDD a = species(30), b = species(30);
    a[3][7] = 1e-12;
    b[3][7] = 1e-10;
    dca::Tdcaresult ra;
    ASSERT_TRUE(run(a, 12, 30, 0));
    ra = res;
    ASSERT_TRUE(run(b, 12, 30, 0));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(ra.eig[k], res.eig[k]);
    EXPECT_EQ(ra.samplescore[1], res.samplescore[1]);

    // A sample and a species without positive values take no part; the others keep their scores.
    ASSERT_TRUE(run(species(30), 12, 30, 0));
    ra = res;
    TarrayDD c = makematrix(13, 31);
    for (int j = 1; j <= 12; ++j)
        for (int i = 1; i <= 30; ++i)
            c[j + (j > 4)][i + (i > 9)] = ccadata[i - 1][3 + j - 1];
    for (int j = 1; j <= 13; ++j)
        c[j][10] = j == 2 ? -3 : 0;
    c[5][4] = -1;
    ASSERT_TRUE(run(c, 13, 31, 0));
    EXPECT_FALSE(res.samplekept[10]);
    EXPECT_FALSE(res.specieskept[5]);
    EXPECT_EQ(std::count(res.samplekept.begin() + 1, res.samplekept.end(), true), 30);
    EXPECT_EQ(std::count(res.specieskept.begin() + 1, res.specieskept.end(), true), 12);
    // The renumbered species start the iteration from another vector: the same eigenvalues within
    // what the convergence tolerance (5e-6) leaves.
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(res.eig[k], ra.eig[k], 1e-7);
    for (int i = 1; i <= 30; ++i)
        EXPECT_NEAR(res.samplescore[1][i + (i > 9)], ra.samplescore[1][i], 1) << i;
    for (int j = 1; j <= 12; ++j)
        EXPECT_NEAR(res.speciesscore[2][j + (j > 4)], ra.speciesscore[2][j], 1) << j;
}

TEST_F(DcaTest, AFailedAxisEndsTheAxes) {
    // One species with values: its centred scores vanish, axis 1 fails and nothing more is computed.
    TarrayDD d = makematrix(2, 4);
    for (int i = 1; i <= 4; ++i)
        d[1][i] = i;
    ASSERT_TRUE(run(d, 2, 4, 0));
    EXPECT_EQ(res.axes, 0);
    EXPECT_EQ(messages, std::vector<std::string>({"Eigenanalysis failed for axis 1"}));
    EXPECT_TRUE(res.samplekept[1]);
    EXPECT_FALSE(res.specieskept[2]);
}

TEST_F(DcaTest, EmptyAxesScoreZeroAsDecorana) {
    // Three species: correspondence analysis has two axes, and the third comes out of the
    // iteration with an eigenvalue of rounding (about -3e-9). vegan 2.6-4 decorana(Y, ira = 1):
    // evals 0.3784130 0.1277725 0 0; trunc(100 × rproj) of RA1 and RA2 as below, RA3 all 0.
    const double table[6][3] = {{5, 3, 0}, {2, 4, 1}, {0, 3, 6}, {1, 1, 4}, {3, 0, 2}, {6, 2, 1}};
    TarrayDD d = makematrix(3, 6);
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 3; ++j)
            d[j][i] = table[i - 1][j - 1];
    ASSERT_TRUE(run(d, 3, 6, 1));
    ASSERT_EQ(res.axes, 4);
    EXPECT_NEAR(res.eig[1], 0.3784130, 1e-6);
    EXPECT_NEAR(res.eig[2], 0.1277725, 1e-6);
    EXPECT_LT(std::abs(res.eig[3]), 1e-6);
    const int rows1[6] = {-87, -20, 110, 90, -10, -71}, rows2[6] = {13, 63, 15, -25, -70, -21};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(res.samplescore[1][i], rows1[i - 1], 1) << i;
        EXPECT_NEAR(res.samplescore[2][i], rows2[i - 1], 1) << i;
        EXPECT_EQ(res.samplescore[3][i], 0) << i;
    }
    for (int j = 1; j <= 3; ++j)
        EXPECT_EQ(res.speciesscore[3][j], 0) << j;
    // With detrending the third axis is not empty (decorana: 0.0004103) and keeps its scores.
    ASSERT_TRUE(run(d, 3, 6, 0));
    EXPECT_NEAR(res.eig[3], 0.0004103, 1e-6);
    EXPECT_NE(res.speciesscore[3][2], 0);

    // Every sample with the same proportions: no axis at all. decorana gives eigenvalues 0 and
    // every score 0, with and without detrending.
    const double same[6][3] = {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}, {1, 2, 3}, {0.5, 1, 1.5}, {0.1, 0.2, 0.3}};
    for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 3; ++j)
            d[j][i] = same[i - 1][j - 1];
    for (int ira = 0; ira <= 1; ++ira) {
        ASSERT_TRUE(run(d, 3, 6, ira));
        EXPECT_LT(res.eig[1], 1e-12);
        for (int k = 1; k <= 3; ++k) {
            for (int i = 1; i <= 6; ++i)
                EXPECT_EQ(res.samplescore[k][i], 0) << ira << " " << k << " " << i;
            for (int j = 1; j <= 3; ++j)
                EXPECT_EQ(res.speciesscore[k][j], 0) << ira << " " << k << " " << j;
        }
    }
}

TEST_F(DcaTest, RoutinesOfTheProcedure) {
    TarrayDD d = makematrix(3, 2);
    d[1][1] = 2;
    d[3][1] = 1;
    d[2][2] = 4;
    dca::Tdca t(d, 3, 2, 0, 26, [] {});
    EXPECT_EQ(t.QUIKIN(), 2);
    EXPECT_EQ(t.n, 3);
    EXPECT_EQ(t.nentries, 3);
    TarrayD u(4, 0.0), v(3, 0.0);
    t.XYMULT({0, 1, 10}, u);
    EXPECT_EQ(u, TarrayD({0, 2, 40, 1}));
    t.YXMULT({0, 1, 2, 3}, v);
    EXPECT_EQ(v, TarrayD({0, 5, 8}));
    double mx = 0, mn = 0;
    t.XMAXMI({0, 3, -2, 7}, 3, mx, mn);
    EXPECT_EQ(mx, 7);
    EXPECT_EQ(mn, -2);
    // SMOOTH: three passes of (1, 2, 1) / 4 when no segment is empty; an empty segment (z(4) = 0)
    // resets the count, so four passes run (values from a transcription of the rule).
    TarrayD z = {0, 4, 1, 4, 4, 4, 4, 4, 4, 4, 8};
    t.SMOOTH(z, 10);
    EXPECT_EQ(z, TarrayD({0, 3.015625, 3.015625, 3.296875, 3.71875, 3.953125, 4.0, 4.0625, 4.4375, 5.3125, 6.1875}));
    z = {0, 4, 4, 0, 4, 4, 4, 4, 4, 4, 8};
    t.SMOOTH(z, 10);
    EXPECT_EQ(z, TarrayD({0, 3.4375, 3.109375, 2.90625, 3.125, 3.5625, 3.890625, 4.125, 4.5625, 5.3125, 5.96875}));

    // More than 1,000,000 positive values.
    TarrayDD big = makematrix(2, 500001, 1.0);
    dca::Tdca b(big, 2, 500001, 0, 26, [] {});
    dca::Tdcaresult r;
    EXPECT_FALSE(b.compute(r));
    EXPECT_EQ(b.err, 1);
    EXPECT_EQ(messages, std::vector<std::string>({"No more space for data"}));
}

} // namespace
