// Two-block partial least squares against R 4.2: svd(cov(X1, X2)) and svd(cor(X1, X2)) on the same
// data, singular vectors up to sign; the permutation test seeded.
#include <cmath>

#include "analyses/ordination/pls.h"
#include "numlib/random.h"
#include "tests/analyses/ordination/factordata.h"
#include "tests/support/numlibtesting.h"

namespace {

using pls::Tplsstatus;

class PlsTest : public NumlibTest {
protected:
    void SetUp() override {
        NumlibTest::SetUp();
        setseed(-2);
        resetgasdev(0);
    }
    pls::Tplsresult res;
};

// Column k of m agrees with expected (rows 1..) up to one sign.
void expectcolumn(const TarrayDD& m, int k, const std::vector<double>& expected, double tol) {
    const double s = (m[1][k] < 0) == (expected[0] < 0) ? 1.0 : -1.0;
    for (size_t j = 0; j < expected.size(); ++j)
        EXPECT_NEAR(s * m[static_cast<int>(j) + 1][k], expected[j], tol) << "row " << j + 1 << " column " << k;
}

TEST_F(PlsTest, CovarianceAndCorrelationMatchSvdOfCrossMatrix) {
    const TarrayDD x = plssinedata();
    ASSERT_EQ(pls::plscompute(x, 12, 3, 2, false, 0, res), Tplsstatus::done);
    EXPECT_EQ(res.pmin, 2);
    EXPECT_NEAR(res.D[1], 0.771119319929, 1e-11);
    EXPECT_NEAR(res.D[2], 0.143329670375, 1e-11);
    expectcolumn(res.F1, 1, {-0.626752760312, 0.729367630820, -0.274233179163}, 1e-10);
    expectcolumn(res.F1, 2, {-0.552807911607, -0.664228068213, -0.503194282821}, 1e-10);
    expectcolumn(res.F2, 1, {-0.423335294981, 0.905973083498}, 1e-10);
    expectcolumn(res.F2, 2, {-0.905973083498, -0.423335294981}, 1e-10);
    EXPECT_NEAR(100 * res.D[1] * res.D[1] / res.U, 96.66052508379, 1e-9);
    // 100 sum(d^2) / sum(outer(sd(X1)^2, sd(X2)^2))
    EXPECT_NEAR(res.sqcovar, 44.9040226045, 1e-9);
    EXPECT_TRUE(res.pvalues.empty());
    // scale(X1, scale = FALSE) %*% u, rows 1 and 2
    const TarrayD s1 = pls::plsscores(res, 1, 1);
    const double sign = (res.F1[1][1] < 0) ? 1.0 : -1.0;
    EXPECT_NEAR(sign * s1[1], -0.295496538804, 1e-10);
    EXPECT_NEAR(sign * s1[2], -1.325423672296, 1e-10);

    ASSERT_EQ(pls::plscompute(x, 12, 3, 2, true, 0, res), Tplsstatus::done);
    EXPECT_NEAR(res.D[1], 1.554916778946, 1e-10);
    EXPECT_NEAR(res.D[2], 0.375395295839, 1e-10);
    // The mean squared cross-correlation in per cent.
    EXPECT_NEAR(res.sqcovar, 42.6447969598, 1e-9);
}

TEST_F(PlsTest, MoreBlockOneColumnsKeepTheAxesOfTheSmallerBlock) {
    // p1 = 5, p2 = 3: F1 is 5 x 3, F2 3 x 3, three axes.
    TarrayDD x = makematrix(10, 8);
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 8; ++j)
            x[i][j] = std::sin(0.37 * i * j + 0.11 * j * j);
    ASSERT_EQ(pls::plscompute(x, 10, 5, 3, false, 0, res), Tplsstatus::done);
    EXPECT_EQ(res.pmin, 3);
    EXPECT_EQ(res.F1.size(), 6u);
    EXPECT_EQ(res.F1[1].size(), 4u);
    EXPECT_EQ(res.F2.size(), 4u);
    double share = 0;
    for (int k = 1; k <= 3; ++k)
        share += 100 * res.D[k] * res.D[k] / res.U;
    EXPECT_NEAR(share, 100, 1e-10);
    EXPECT_GE(res.D[1], res.D[2]);
    EXPECT_GE(res.D[2], res.D[3]);
}

TEST_F(PlsTest, PermutationPValuesAreSeededAndBounded) {
    // The first columns of the blocks are equal, the others unrelated: one dominant axis.
    TarrayDD x = makematrix(200, 6);
    for (int i = 1; i <= 200; ++i) {
        x[i][1] = x[i][4] = std::sin(1.1 * i);
        x[i][2] = std::cos(0.7 * i * i);
        x[i][3] = std::sin(0.3 * i * i + 1);
        x[i][5] = std::cos(1.9 * i * i + 0.5);
        x[i][6] = std::sin(2.3 * i + i * i);
    }
    ASSERT_EQ(pls::plscompute(x, 200, 3, 3, false, 99, res), Tplsstatus::done);
    ASSERT_EQ(res.pvalues.size(), 4u);
    for (int k = 1; k <= 3; ++k) {
        // Whole multiples of 1 / (nperm + 1), the smallest 0.01.
        EXPECT_GE(res.pvalues[k], 0.01);
        EXPECT_LE(res.pvalues[k], 1.0);
        EXPECT_NEAR(res.pvalues[k] * 100, std::round(res.pvalues[k] * 100), 1e-9);
    }
    // R: the same statistic over 1999 permutations of sample(200) gives 0.0025, 0.9975, 0.9965.
    ASSERT_EQ(pls::plscompute(x, 200, 3, 3, false, 999, res), Tplsstatus::done);
    EXPECT_LE(res.pvalues[1], 0.01);
    EXPECT_GE(res.pvalues[2], 0.98);
    EXPECT_GE(res.pvalues[3], 0.98);
    const TarrayD first = res.pvalues;
    setseed(-2);
    ASSERT_EQ(pls::plscompute(x, 200, 3, 3, false, 99, res), Tplsstatus::done);
    ASSERT_EQ(pls::plscompute(x, 200, 3, 3, false, 999, res), Tplsstatus::done);
    EXPECT_EQ(res.pvalues, first);
}

TEST_F(PlsTest, FailuresLeaveTheEarlierResult) {
    TarrayDD x = plssinedata();
    ASSERT_EQ(pls::plscompute(x, 12, 3, 2, false, 0, res), Tplsstatus::done);
    const double d1 = res.D[1];
    TarrayDD constant = x;
    for (int i = 1; i <= 12; ++i)
        constant[i][4] = 3;
    EXPECT_EQ(pls::plscompute(constant, 12, 3, 2, true, 0, res), Tplsstatus::zerovariance);
    TarrayDD missing = x;
    missing[7][2] = MISSING;
    EXPECT_EQ(pls::plscompute(missing, 12, 3, 2, false, 0, res), Tplsstatus::missing);
    EXPECT_EQ(messages, std::vector<std::string>({"Zero variance in column", "Missing values not supported"}));
    EXPECT_EQ(res.D[1], d1);
    // A constant column is fine for the covariance matrix.
    EXPECT_EQ(pls::plscompute(constant, 12, 3, 2, false, 0, res), Tplsstatus::done);

    // A block whose columns are all constant (0.1 leaves rounding after centring) has no
    // covariance with the other: no singular values of rounding, no 0/0 shares, and no
    // permutation p of 0.01 from nothing.
    messages.clear();
    const double d1b = res.D[1];
    for (int i = 1; i <= 12; ++i)
        constant[i][5] = 0.1;
    EXPECT_EQ(pls::plscompute(constant, 12, 3, 2, false, 99, res), Tplsstatus::nocovariance);
    EXPECT_EQ(messages, std::vector<std::string>({"No covariance between the two blocks"}));
    EXPECT_EQ(res.D[1], d1b);
}

} // namespace
