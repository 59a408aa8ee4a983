// The common allometric component module against an R 4.2 transcription of its formulas
// (group centring, crossprod, prcomp of the residuals, lm per coordinate for R²) on a small set of
// 12 specimens, 12 coordinates, three groups and one specimen without a group.
#include <cmath>

#include "analyses/morphometrics/cac.h"
#include "tests/support/numlibtesting.h"

namespace {

using cac::Tcacstatus;

// Specimen i, coordinate j, as in the R script; size 1 + 0.15 i + 0.02 (i mod 4), logged.
TarrayDD cacrows(int M, int N) {
    TarrayDD c = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            c[i][j] = std::cos(0.5 * j) + 0.03 * j * (1 + 0.15 * i) + 0.05 * std::sin(1.3 * i * j + 0.7 * j) +
                      (i % 3 == 0 ? 0.2 : 0.0);
    return c;
}

class CacTest : public NumlibTest {
protected:
    void SetUp() override {
        NumlibTest::SetUp();
        setdata(12, 12);
    }
    void setdata(int M, int N) {
        coords = cacrows(M, N);
        in.coords = &coords;
        in.M = M;
        in.N = N;
        in.sizes.assign(static_cast<size_t>(M) + 1, 0.0);
        for (int i = 1; i <= M; ++i)
            in.sizes[i] = std::log(1 + 0.15 * i + 0.02 * (i % 4));
        // Groups 1, 2, 3, 1, 2, 3 …; specimen 11 has none.
        in.groups.assign(static_cast<size_t>(M) + 1, 0);
        for (int i = 1; i <= M; ++i)
            in.groups[i] = (i - 1) % 3 + 1;
        if (M >= 11)
            in.groups[11] = MISSINGINT;
        in.numgroups = 3;
        in.reserved = 5;
    }
    Tcacstatus run() { return cac::caccompute(in, r); }
    TarrayDD coords;
    cac::Tcacinput in;
    cac::Tcacresult r;
};

TEST_F(CacTest, DirectionEigenvaluesScoresAndR2MatchR) {
    ASSERT_EQ(run(), Tcacstatus::done);
    // R: a <- crossprod(X, s) / sum(s^2), normalised; prcomp(R, center = FALSE)$sdev^2; rotation
    // with non-negative column sums; scores of the centred coordinates; R² from lm(X[, j] ~ s).
    const double a[4] = {0.03008964351915, 0.124765938492319, 0.0992796255766324, 0.140059014972196};
    const double d[4] = {0.00199723977815049, 0.00169262159274862, 0.00164782959267101, 0.00140297104761342};
    const double v1[3] = {-0.0208376980471812, 0.417265354188186, 0.203555017577635};
    for (int j = 1; j <= 4; ++j) {
        EXPECT_NEAR(r.a[j], a[j - 1], 1e-12) << j;
        EXPECT_NEAR(r.d[j], d[j - 1], 1e-15) << j;
    }
    for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(r.V[j][1], v1[j - 1], 1e-10) << j;
    EXPECT_NEAR(r.r2, 0.694345703509641, 1e-12);
    const TarrayDD S = cac::scores(r, 3, false);
    const double row1[3] = {-0.842981920832937, -0.0296907082242088, -0.031623372548574};
    const double row12[3] = {1.06089030228377, 0.120135165117533, 0.098098195597164};
    for (int c = 1; c <= 3; ++c) {
        EXPECT_NEAR(S[1][c], row1[c - 1], 1e-10) << c;
        EXPECT_NEAR(S[12][c], row12[c - 1], 1e-10) << c;
        EXPECT_NEAR(cac::score(r, 12, c, false), row12[c - 1], 1e-10) << c;
    }
    // "Eigenvalue scale" divides RSC scores by sqrt(d) and leaves the CAC alone.
    EXPECT_NEAR(cac::score(r, 1, 2, true), -0.664363024514786, 1e-9);
    EXPECT_NEAR(cac::score(r, 1, 1, true), row1[0], 1e-10);
    EXPECT_NEAR(cac::loading(r, 2, 2, true), v1[1] * std::sqrt(d[0]), 1e-10);
    EXPECT_NEAR(cac::loading(r, 2, 1, true), a[1], 1e-12);
    // M - 1 < N: numcomp = 11. Eleven grouped specimens in three groups leave X of rank 8 and the
    // residual of rank 7: the lists hold "CAC" and RSC 1 … 7.
    EXPECT_EQ(r.numcomp, 11);
    EXPECT_EQ(r.listcount, 8);
    EXPECT_TRUE(messages.empty());
}

TEST_F(CacTest, SpecimensWithoutGroupAreZeroInXAndDoNotSteerTheComponents) {
    ASSERT_EQ(run(), Tcacstatus::done);
    for (int j = 1; j <= 12; ++j)
        EXPECT_NEAR(r.X[11][j], 0.0, 1e-15);
    const cac::Tcacresult before = r;
    for (int j = 1; j <= 12; ++j)
        coords[11][j] += 3.0 * j;
    ASSERT_EQ(run(), Tcacstatus::done);
    for (int j = 1; j <= 12; ++j) {
        EXPECT_NEAR(r.a[j], before.a[j], 1e-13);
        EXPECT_NEAR(r.d[j], before.d[j], 1e-15);
    }
    // … but they still get scores, from the coordinates centred over all specimens.
    EXPECT_GT(std::fabs(cac::score(r, 11, 1, false) - cac::score(before, 11, 1, false)), 1.0);
}

TEST_F(CacTest, OneGroupIsTheRegressionOfTheCentredCoordinatesOnSize) {
    in.numgroups = 0;
    in.groups.clear();
    ASSERT_EQ(run(), Tcacstatus::done);
    // The slope of each centred coordinate on size, normalised; R² that of the straight lines.
    double sm = 0;
    for (int i = 1; i <= 12; ++i)
        sm += in.sizes[i] / 12;
    TarrayD b(13, 0.0);
    double norm = 0, sst = 0, ssp = 0;
    for (int j = 1; j <= 12; ++j) {
        double sxy = 0, sxx = 0;
        for (int i = 1; i <= 12; ++i) {
            sxy += (in.sizes[i] - sm) * r.landcenter[i][j];
            sxx += (in.sizes[i] - sm) * (in.sizes[i] - sm);
            sst += r.landcenter[i][j] * r.landcenter[i][j];
        }
        b[j] = sxy / sxx;
        norm += b[j] * b[j];
        ssp += b[j] * b[j] * sxx;
    }
    for (int j = 1; j <= 12; ++j)
        EXPECT_NEAR(r.a[j], b[j] / std::sqrt(norm), 1e-12);
    EXPECT_NEAR(r.r2, ssp / sst, 1e-12);
}

TEST_F(CacTest, ComponentCountFollowsTheRule) {
    struct Case {
        int M, N, reserved, numcomp;
    };
    // N - reserved, but M - 1 when M - 1 < N.
    for (const Case& c : {Case{10, 30, 5, 9}, Case{20, 12, 5, 7}, Case{20, 12, 3, 9}, Case{20, 12, 0, 12},
                          Case{13, 12, 5, 7}, Case{12, 12, 5, 11}}) {
        setdata(c.M, c.N);
        in.numgroups = 0;
        in.reserved = c.reserved;
        ASSERT_EQ(run(), Tcacstatus::done) << c.M << " " << c.N;
        EXPECT_EQ(r.numcomp, c.numcomp) << c.M << " " << c.N << " " << c.reserved;
        EXPECT_EQ(r.listcount, c.numcomp) << c.M << " " << c.N;
    }
}

TEST_F(CacTest, NoResidualComponentMeansZeroTotalVariance) {
    struct Case {
        int M, N, reserved;
    };
    // Two 3D landmarks (numcomp 1) and two specimens (M - 1 = 1).
    for (const Case& c : {Case{10, 6, 5}, Case{2, 12, 5}}) {
        setdata(c.M, c.N);
        in.numgroups = 0;
        in.reserved = c.reserved;
        messages.clear();
        EXPECT_EQ(run(), Tcacstatus::zerovariance);
        EXPECT_EQ(r.numcomp, 1);
        EXPECT_EQ(r.listcount, 1);
        EXPECT_EQ(messages, std::vector<std::string>{"Total variance is zero"});
    }
}

TEST_F(CacTest, ListsEndBeforeTheFirstVanishingEigenvalue) {
    // Small coordinates of rank 3 about their means: the residual has rank 2, so RSC 3 … have d ≈ 0.
    setdata(10, 30);
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 30; ++j)
            coords[i][j] = 0.01 * (j + in.sizes[i] * j + std::sin(1.1 * i) * std::cos(j) + (i % 2) * (j % 3));
    in.numgroups = 0;
    ASSERT_EQ(run(), Tcacstatus::done);
    EXPECT_EQ(r.numcomp, 9);
    EXPECT_EQ(r.listcount, 3);
    EXPECT_LT(r.d[3], 1e-30);
    EXPECT_GT(r.d[2], 1e-8);
}

TEST_F(CacTest, ConstantSizeLeavesTheComponentUndefined) {
    for (int i = 1; i <= 12; ++i)
        in.sizes[i] = 0.7;
    EXPECT_EQ(run(), Tcacstatus::undefined);
    ASSERT_EQ(messages.size(), 1U);
}

TEST(CacHelpers, MissingCellsSizesAndNames) {
    TarrayDD m = makematrix(2, 3, 4.0);
    EXPECT_FALSE(cac::hasmissing(m, 2, 3));
    m[2][3] = MISSING;
    EXPECT_TRUE(cac::hasmissing(m, 2, 3));
    EXPECT_FALSE(cac::hasmissing(m, 2, 2));
    const TarrayD s = cac::cacsizes(m, 2, 1, true);
    EXPECT_DOUBLE_EQ(s[1], std::log(4.0));
    EXPECT_DOUBLE_EQ(cac::cacsizes(m, 2, 1, false)[2], 4.0);
    EXPECT_EQ(cac::componentname(1), "CAC");
    EXPECT_EQ(cac::componentname(3), "RSC 2");
}

} // namespace
