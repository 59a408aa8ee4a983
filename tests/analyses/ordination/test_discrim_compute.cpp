// The canonical variates analysis with its classification and jackknife, against R 4.2 MASS::lda
// on the same data ($scaling up to the sign of each axis, predict()$x, svd² shares; classes with
// equal priors, the jackknife with CV = TRUE).
#include <cmath>

#include "analyses/ordination/discrim.h"
#include "tests/analyses/ordination/factordata.h"
#include "tests/support/pcadata.h"
#include "tests/support/numlibtesting.h"

namespace {

using discrim::Tcvaresult;

class CvaTest : public NumlibTest {
protected:
    // The sign that makes column k of CV agree with the reference's first entry.
    double axissign(int k, double reference) const { return (res.CV[1][k] < 0) == (reference < 0) ? 1.0 : -1.0; }
    void expectcoefficients(const std::vector<std::vector<double>>& scaling, double tol) {
        for (size_t k = 0; k < scaling[0].size(); ++k) {
            const int axis = static_cast<int>(k) + 1;
            const double s = axissign(axis, scaling[0][k]);
            for (size_t l = 0; l < scaling.size(); ++l)
                EXPECT_NEAR(s * res.CV[static_cast<int>(l) + 1][axis], scaling[l][k], tol)
                    << "variable " << l + 1 << " axis " << axis;
        }
    }
    Tcvaresult res;
};

TEST_F(CvaTest, IrisMatchesMassLda) {
    TarrayDD x = makematrix(150, 4);
    TarrayI groups(151, 0);
    for (int i = 1; i <= 150; ++i) {
        for (int j = 1; j <= 4; ++j)
            x[i][j] = irisdata[i - 1][j - 1];
        groups[i] = static_cast<int>(irisdata[i - 1][4]);
    }
    ASSERT_EQ(discrim::cva(x, 150, 4, groups, 3, res), discrim::cvadone);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(res.r, 2);
    EXPECT_EQ(res.t, 150);
    // lda(iris[, 1:4], iris$Species)$scaling
    expectcoefficients({{0.8293776423, -0.02410214888},
                        {1.5344730677, -2.16452123466},
                        {-2.2012116556, 0.93192121003},
                        {-2.8104603088, -2.83918785298}},
                       1e-8);
    // svd^2 / sum(svd^2); eigenvalues of solve(W) %*% B
    EXPECT_NEAR(res.percent[1], 99.1212604965, 1e-8);
    EXPECT_NEAR(res.percent[2], 0.8787395035, 1e-8);
    EXPECT_NEAR(res.eig[1], 32.19192920, 1e-7);
    EXPECT_NEAR(res.eig[2], 0.2853910426, 1e-9);
    EXPECT_NEAR(res.percent[1] + res.percent[2], 100, 1e-12);
    // predict(fit)$x[1:3, ]
    const double s1 = axissign(1, 0.8293776423), s2 = axissign(2, -0.02410214888);
    EXPECT_NEAR(s1 * res.CVscores[1][1], 8.061799783, 1e-8);
    EXPECT_NEAR(s2 * res.CVscores[1][2], -0.3004206214, 1e-8);
    EXPECT_NEAR(s1 * res.CVscores[3][1], 7.489827971, 1e-8);
    // Misclassified by predict() and by CV = TRUE alike: rows 71, 84 and 134.
    for (int i = 1; i <= 150; ++i) {
        const bool wrong = i == 71 || i == 84 || i == 134;
        EXPECT_EQ(res.classified[i] != groups[i], wrong) << i;
        EXPECT_EQ(res.jackknifed[i] != groups[i], wrong) << i;
    }
}

TEST_F(CvaTest, JackknifeDiffersFromResubstitutionAsMassCv) {
    TarrayDD x;
    TarrayI groups;
    ldasinedata(x, groups);
    ASSERT_EQ(discrim::cva(x, 24, 3, groups, 3, res), discrim::cvadone);
    expectcoefficients(
        {{0.5316776513879, -1.021648603208}, {-0.0596619439149, 0.677062404260}, {-1.2441719316849, -0.491598699045}},
        1e-10);
    EXPECT_NEAR(res.percent[1], 93.61053325552, 1e-9);
    const double s1 = axissign(1, 0.5316776513879), s2 = axissign(2, -1.021648603208);
    EXPECT_NEAR(s1 * res.CVscores[24][1], 0.773948442266, 1e-10);
    EXPECT_NEAR(s2 * res.CVscores[24][2], -0.766886869921, 1e-10);
    // as.integer(predict(fit, prior = rep(1/3, 3))$class) and lda(..., CV = TRUE)$class
    const TarrayI classified = {0, 2, 1, 1, 3, 2, 3, 1, 2, 3, 3, 3, 3, 1, 1, 3, 2, 3, 2, 1, 2, 1, 1, 2, 3};
    const TarrayI jackknifed = {0, 2, 1, 1, 3, 2, 3, 1, 3, 3, 3, 3, 3, 1, 1, 3, 2, 3, 2, 2, 2, 1, 1, 2, 2};
    EXPECT_EQ(res.classified, classified);
    EXPECT_EQ(res.jackknifed, jackknifed);
}

TEST_F(CvaTest, UngroupedRowsAreScoredAndClassifiedButTakeNoPart) {
    TarrayDD x, x2;
    TarrayI groups;
    ldasinedata(x, groups);
    x2 = x;
    ASSERT_EQ(discrim::cva(x2, 24, 3, groups, 3, res), discrim::cvadone);
    const Tcvaresult plain = res;
    // Two rows without group: a copy of row 5 and one far from every group.
    x.push_back(x[5]);
    x.push_back({0, 1e6, -1e6, 1e6});
    groups.push_back(MISSINGINT);
    groups.push_back(MISSINGINT);
    ASSERT_EQ(discrim::cva(x, 26, 3, groups, 3, res), discrim::cvadone);
    EXPECT_EQ(res.t, 24);
    for (int k = 1; k <= 2; ++k) {
        EXPECT_NEAR(res.eig[k], plain.eig[k], 1e-12);
        EXPECT_NEAR(res.CVscores[25][k], plain.CVscores[5][k], 1e-12);
    }
    EXPECT_EQ(res.classified[25], plain.classified[5]);
    EXPECT_GE(res.classified[26], 1);
    EXPECT_LE(res.classified[26], 3);
    EXPECT_EQ(res.jackknifed[25], MISSINGINT);
    EXPECT_EQ(res.jackknifed[26], MISSINGINT);
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(res.jackknifed[i], plain.jackknifed[i]) << i;
}

TEST_F(CvaTest, FailuresOfClassificationAndJackknife) {
    // A variable constant within every group: W is singular in that direction.
    TarrayDD x;
    TarrayI groups;
    ldasinedata(x, groups);
    for (int i = 1; i <= 24; ++i)
        x[i][3] = groups[i];
    EXPECT_EQ(discrim::cva(x, 24, 3, groups, 3, res), discrim::cvaclassfailed);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().rfind("Error in Gauss", 0), 0u) << messages.front();
    EXPECT_EQ(messages.back(), "Classification failed, singular within-groups covar matrix");
    EXPECT_TRUE(res.classified.empty());
    EXPECT_TRUE(std::isfinite(res.CVscores[1][1]));

    // A fifth variable, the sum of the first two typed with one decimal: W is singular within
    // rounding, and gaussj inverts it without complaint. R 4.2 MASS::lda warns "variables are
    // collinear"; here the classification fails.
    messages.clear();
    TarrayDD z = makematrix(150, 5);
    TarrayI species(151, 0);
    for (int i = 1; i <= 150; ++i) {
        for (int j = 1; j <= 4; ++j)
            z[i][j] = irisdata[i - 1][j - 1];
        z[i][5] = std::round((z[i][1] + z[i][2]) * 10) / 10;
        species[i] = static_cast<int>(irisdata[i - 1][4]);
    }
    EXPECT_EQ(discrim::cva(z, 150, 5, species, 3, res), discrim::cvaclassfailed);
    EXPECT_EQ(messages, std::vector<std::string>{"Classification failed, singular within-groups covar matrix"});
    EXPECT_TRUE(res.classified.empty());

    // Every value alike: no eigenvalue, and percentages of 0 rather than 0/0.
    messages.clear();
    TarrayDD flat = makematrix(8, 2, 2.0);
    const TarrayI g2 = {0, 1, 1, 1, 1, 2, 2, 2, 2};
    EXPECT_EQ(discrim::cva(flat, 8, 2, g2, 2, res), discrim::cvaclassfailed);
    EXPECT_EQ(res.eig[1], 0);
    EXPECT_EQ(res.percent[1], 0);

    // One grouped row more than groups: the left-out covariances have no degrees of freedom.
    messages.clear();
    TarrayDD y = {{0, 0}, {0, 1.0}, {0, 2.5}, {0, 7.0}, {0, -3.0}};
    const TarrayI g3 = {0, 1, 1, 2, 3};
    EXPECT_EQ(discrim::cva(y, 4, 1, g3, 3, res), discrim::cvajackfailed);
    // (jacobi refuses the 1 x 1 matrices before.)
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Too few cases for cross-validation");
    EXPECT_EQ(res.classified, TarrayI({0, 1, 1, 2, 3}));
    EXPECT_TRUE(res.jackknifed.empty());
}

} // namespace
