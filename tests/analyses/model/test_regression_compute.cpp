#include <gtest/gtest.h>

#include <cmath>

#include "analyses/model/regression.h"
#include "tests/support/numlibtesting.h"

namespace {

// Columns of a data matrix [1..n][1..k] from the given vectors (0-based input).
TarrayDD regmatrix(const std::vector<std::vector<double>>& columns) {
    const int n = static_cast<int>(columns[0].size()), k = static_cast<int>(columns.size());
    TarrayDD m = makematrix(n, k);
    for (int j = 1; j <= k; ++j)
        for (int i = 1; i <= n; ++i)
            m[i][j] = columns[j - 1][i - 1];
    return m;
}

const std::vector<double> ry = {3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5};
const std::vector<double> ry2 = {1.2, 0.8, 2.5, 2.0, 3.1, 2.2, 3.9, 3.0, 4.8, 3.9};
const std::vector<double> rx1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<double> rx2 = {2.3, 1.9, 3.8, 2.7, 4.1, 3.3, 5.2, 4.4, 6.1, 5.0};
const std::vector<double> rx3 = {5, 3, 6, 2, 7, 4, 8, 1, 9, 6};

// Relative agreement to the peer's printed digits.
void expectnear(double value, double peer, double rel = 5e-5) {
    EXPECT_NEAR(value, peer, std::fabs(peer) * rel) << "peer " << peer;
}

using RegressionTest = NumlibTest;

TEST_F(RegressionTest, MultipleRegressionMatchesSummaryLm) {
    const Tlinmultipleresult r = linmultiple(regmatrix({ry, rx1, rx2}), 10, 2);
    ASSERT_EQ(r.status, Tregstatus::ok);
    // R 4.2 summary(lm(y ~ x1 + x2)).
    expectnear(r.r2, 0.99803);
    expectnear(r.r2adj, 0.99747);
    expectnear(r.F, 1775.5);
    EXPECT_EQ(r.df1, 2);
    EXPECT_EQ(r.df2, 7);
    expectnear(r.pF, 3.3775e-10);
    const double coef[3][4] = {{2.7224, 0.18768, 14.506, 1.7648e-06},
                               {1.2726, 0.03709, 34.312, 4.6305e-09},
                               {-0.40516, 0.083199, -4.8697, 1.8149e-03}};
    for (int k = 1; k <= 3; ++k) {
        expectnear(r.coeffs[k].coeff, coef[k - 1][0]);
        expectnear(r.coeffs[k].se, coef[k - 1][1]);
        expectnear(r.coeffs[k].t, coef[k - 1][2]);
        expectnear(r.coeffs[k].p, coef[k - 1][3], 2e-4);
    }
    EXPECT_TRUE(std::isnan(r.coeffs[1].r2));
    // R: cor(y, x1)^2, cor(y, x2)^2.
    expectnear(r.coeffs[2].r2, 0.99137);
    expectnear(r.coeffs[3].r2, 0.66714);
}

TEST_F(RegressionTest, MultipleRegressionEdgeCases) {
    // An independent equal to y: a perfect fit, R² 1 and no F.
    Tlinmultipleresult r = linmultiple(regmatrix({ry, ry, rx1}), 10, 2);
    ASSERT_EQ(r.status, Tregstatus::ok);
    EXPECT_NEAR(r.r2, 1.0, 1e-12);
    EXPECT_DOUBLE_EQ(r.coeffs[2].r2, 1.0);
    // p = 0: only the constant, F undefined.
    r = linmultiple(regmatrix({ry}), 10, 0);
    ASSERT_EQ(r.status, Tregstatus::ok);
    EXPECT_TRUE(std::isnan(r.F));
    EXPECT_TRUE(std::isnan(r.pF));
    ASSERT_EQ(r.coeffs.size(), 2u);
    expectnear(r.coeffs[1].coeff, 8.15);
    // A constant dependent, and two identical independents.
    EXPECT_EQ(linmultiple(regmatrix({std::vector<double>(10, 2.0), rx1, rx2}), 10, 2).status, Tregstatus::constant);
    messages.clear();
    EXPECT_EQ(linmultiple(regmatrix({ry, rx1, rx1}), 10, 2).status, Tregstatus::singular);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Error in Gauss", 0), 0u);
}

TEST_F(RegressionTest, CoefficientTableNegativeDiagonalAndNoErrorDf) {
    const TarrayDD X = regmatrix({std::vector<double>(4, 1.0), {1, 2, 3, 5}});
    const TarrayD y = {0, 1, 3, 2, 6};
    TarrayDD C = makematrix(2, 2);
    C[1][1] = -0.5;
    C[2][2] = 0.25;
    const TarrayD b = {0, 1.0, 2.0};
    std::vector<Tcoeffrow> rows = coefficienttable(C, b, 4.0, 2, y, X, 4, 2);
    EXPECT_EQ(rows[1].se, 2147483647.0);
    EXPECT_DOUBLE_EQ(rows[1].t, 1.0 / 2147483647.0);
    EXPECT_NEAR(rows[1].p, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(rows[2].se, std::sqrt(0.25 * 4.0 / 2));
    rows = coefficienttable(C, b, 4.0, 0, y, X, 4, 2);
    EXPECT_TRUE(std::isnan(rows[2].se) && std::isnan(rows[2].t) && std::isnan(rows[2].p));
}

TEST_F(RegressionTest, MultivariateRegressionMatchesLmAndManova) {
    const Tlinmultivarresult r = linmultivar(regmatrix({rx1, ry, ry2}), 10, 3);
    ASSERT_FALSE(r.zerovarx);
    // R 4.2: lm(y ~ x1), lm(y2 ~ x1).
    expectnear(r.intercepts[1], 2.0067);
    expectnear(r.slopes[1], 1.1170);
    expectnear(r.errintercepts[1], 0.22865);
    expectnear(r.errslopes[1], 0.03685);
    expectnear(r.rs[1], 0.99567);
    expectnear(r.ps[1], 1.5236e-09, 1e-3);
    expectnear(r.intercepts[2], 0.75333);
    expectnear(r.slopes[2], 0.36121);
    expectnear(r.rs[2], 0.87176);
    expectnear(r.ps[2], 0.0010107, 1e-3);
    // Sums over both lines in R: tr H/(tr E + tr H) and tr E/(8·2).
    expectnear(r.r2, 0.9636, 1e-4);
    expectnear(r.mse, 0.2685, 2e-4);
    // R summary(manova(cbind(y, y2) ~ x1), test = "Wilks").
    ASSERT_EQ(r.manova.status, Twilksstatus::ok);
    expectnear(r.manova.lambda, 0.001489142, 1e-6);
    expectnear(r.manova.F, 2346.846, 1e-6);
    EXPECT_EQ(r.manova.df1, 2);
    EXPECT_EQ(r.manova.df2, 7);
    expectnear(r.manova.p, 1.274315e-10, 1e-5);
}

TEST_F(RegressionTest, MultivariateRegressionEdgeCases) {
    // d = 1: lambda = 1 - R², and the F test is the regression's.
    Tlinmultivarresult r = linmultivar(regmatrix({rx1, ry}), 10, 2);
    ASSERT_EQ(r.manova.status, Twilksstatus::ok);
    expectnear(r.manova.lambda, 0.008632241023, 1e-8); // R: 1 - summary(lm(y ~ x1))$r.squared
    EXPECT_EQ(r.manova.df2, 8);
    // 3 x 2: nu = 1, accepted.
    r = linmultivar(regmatrix({{1, 2, 4}, {2, 3, 3}}), 3, 2);
    EXPECT_EQ(r.manova.status, Twilksstatus::ok);
    EXPECT_EQ(r.manova.df1, 1);
    EXPECT_EQ(r.manova.df2, 1);
    // Too few rows for the MANOVA, a constant dependent, a constant x.
    r = linmultivar(regmatrix({{1, 2, 4}, {2, 3, 3}, {1, 0, 1}}), 3, 3);
    EXPECT_TRUE(r.toofew);
    EXPECT_EQ(r.manova.status, Twilksstatus::failed);
    r = linmultivar(regmatrix({rx1, ry, std::vector<double>(10, 4.0)}), 10, 3);
    EXPECT_TRUE(r.zerovardep);
    EXPECT_EQ(r.rs[2], 0);
    EXPECT_EQ(r.manova.status, Twilksstatus::failed);
    EXPECT_TRUE(linmultivar(regmatrix({std::vector<double>(10, 1.0), ry}), 10, 2).zerovarx);
}

TEST_F(RegressionTest, SingularResidualMatricesGiveNoLambda) {
    // A third dependent that is the sum of the first two, typed as decimals: the residual matrix
    // is singular within rounding. R 4.2 summary(manova(cbind(y, y2, s) ~ x1)) and
    // summary(manova(cbind(y, y2, s) ~ x1 + x2)) both refuse: "residuals have rank 2 < 3".
    const std::vector<double> rsum = {4.3, 5.3, 7.7, 8.8, 10.2, 11.1, 13.3, 14.2, 16.6, 17.4};
    const Tlinmultivarresult v = linmultivar(regmatrix({rx1, ry, ry2, rsum}), 10, 4);
    EXPECT_EQ(v.manova.status, Twilksstatus::singular);
    EXPECT_FALSE(v.zerovardep || v.toofew);
    expectnear(v.slopes[1], 1.1170); // the lines are still fitted (R lm(y ~ x1))
    const Tlinmultimultiresult m = linmultimulti(regmatrix({ry, ry2, rsum, rx1, rx2}), 10, 3, 2);
    ASSERT_FALSE(m.singular);
    EXPECT_EQ(m.overall.status, Twilksstatus::singular);
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(m.independents[k].wilks.status, Twilksstatus::failed) << k;
    EXPECT_TRUE(m.dependents[1].Fok); // the tests of single dependents remain
    EXPECT_TRUE(messages.empty());
}

TEST_F(RegressionTest, MultivariateMultipleMatchesAnovaAndCar) {
    const Tlinmultimultiresult r = linmultimulti(regmatrix({ry, ry2, rx1, rx2, rx3}), 10, 2, 3);
    ASSERT_FALSE(r.singular);
    // R 4.2 anova(fit, update(fit, . ~ 1), test = "Wilks").
    ASSERT_EQ(r.overall.status, Twilksstatus::ok);
    expectnear(r.overall.lambda, 7.6379e-05);
    expectnear(r.overall.F, 189.04);
    EXPECT_EQ(r.df1, 6);
    EXPECT_EQ(r.df2, 10);
    expectnear(r.overall.p, 1.055e-09, 1e-3);
    // car::Anova(fit, test = "Wilks") type II.
    const double lambdas[] = {0.00945, 0.19627, 0.76076}, Fs[] = {262.041, 10.238, 0.786},
                 ps[] = {8.682e-06, 0.01707, 0.50479};
    for (int k = 1; k <= 3; ++k) {
        const Tindependenttest& t = r.independents[k];
        ASSERT_EQ(t.wilks.status, Twilksstatus::ok) << k;
        expectnear(t.wilks.lambda, lambdas[k - 1], 5e-4);
        expectnear(t.wilks.F, Fs[k - 1], 5e-4);
        expectnear(t.wilks.p, ps[k - 1], 5e-4);
        EXPECT_EQ(t.df2, 5);
    }
    // summary(lm(...)) per dependent.
    expectnear(r.dependents[1].r2, 0.99836);
    expectnear(r.dependents[1].F, 1218.3);
    expectnear(r.dependents[2].F, 132.17);
    expectnear(r.dependents[2].p, 7.2049e-06);
    expectnear(r.coefficients[2][3].coeff, 0.74327);
    expectnear(r.coefficients[2][3].se, 0.15626);
    expectnear(r.coefficients[2][3].p, 0.0031375, 2e-4);
}

TEST_F(RegressionTest, MultivariateMultipleEdgeCases) {
    // d = 1: lambda = 1 - R² and the overall test is the dependent's F test.
    Tlinmultimultiresult r = linmultimulti(regmatrix({ry, rx1, rx2}), 10, 1, 2);
    expectnear(r.overall.lambda, 0.001967361289, 1e-8); // R: 1 - R² of lm(y ~ x1 + x2)
    expectnear(r.overall.F, r.dependents[1].F, 1e-9);
    expectnear(r.overall.p, r.dependents[1].p, 1e-6);
    // One independent: its drop-one test repeats the overall test.
    r = linmultimulti(regmatrix({ry, ry2, rx2}), 10, 2, 1);
    expectnear(r.independents[1].wilks.lambda, r.overall.lambda, 1e-9);
    expectnear(r.independents[1].wilks.F, r.overall.F, 1e-9);
    // n = p + 1: no error degrees of freedom; nothing divides by zero.
    r = linmultimulti(regmatrix({{1, 3, 2}, {2, 1, 2}, {1, 2, 4}, {3, 1, 1}}), 3, 2, 2);
    ASSERT_FALSE(r.singular);
    EXPECT_TRUE(std::isnan(r.dependents[1].F));
    EXPECT_TRUE(std::isnan(r.coefficients[1][2].se));
    EXPECT_NE(r.overall.status, Twilksstatus::ok);
}

} // namespace
