// Rao's F approximation of Wilks' lambda against R.
#include <gtest/gtest.h>

#include <cmath>

#include "numlib/wilks.h"

namespace {

struct RaoCase {
    double lambda;
    int d, q;
    double nu;
    double df1, df2, F, p;
};

TEST(RaoWilks, MatchesR) {
    const RaoCase cases[] = {
        // R 4.2 summary(manova(Y ~ g), test = "Wilks") on 18 rows, 3 variables, 3 groups.
        {0.083718256328, 3, 2, 15, 6, 26, 10.6432245867, 5.59813184543e-06},
        // One variable: the regression F test, (1 - lambda)/lambda · nu; R pf(15, 1, 10).
        {0.4, 1, 1, 10, 1, 10, 15, 0.00309408668621},
        // s = √7 from Rao's formula evaluated in R, p by pf.
        {0.3, 4, 3, 20, 12, 45.2692749102272, 2.1739297800674, 0.0300484499421},
    };
    for (const RaoCase& c : cases) {
        double df1 = 0, df2 = 0, F = 0, p = -1;
        ASSERT_TRUE(raowilks(c.lambda, c.d, c.q, c.nu, df1, df2, F, p)) << c.lambda;
        EXPECT_DOUBLE_EQ(df1, c.df1);
        EXPECT_NEAR(df2, c.df2, 1e-10 * c.df2);
        // lambda is given to 12 digits.
        EXPECT_NEAR(F, c.F, 1e-9 * c.F);
        EXPECT_NEAR(p, c.p, 1e-6 * c.p); // betai's continued fraction: 3e-7 relative
    }
}

TEST(RaoWilks, NoPositiveFLeavesPAndEmptyLambdaGivesZero) {
    double df1 = 0, df2 = 0, F = 0, p = 0.123;
    // d = 2, q = 1: d² + q² - 5 = 0, so s = 1.
    EXPECT_FALSE(raowilks(1.0, 2, 1, 10, df1, df2, F, p));
    EXPECT_EQ(F, 0);
    EXPECT_EQ(p, 0.123);
    EXPECT_DOUBLE_EQ(df2, 10 - 1.0);
    // Too few error degrees of freedom: df2 < 0 makes F negative.
    EXPECT_FALSE(raowilks(0.5, 6, 1, 2, df1, df2, F, p));
    EXPECT_LT(df2, 0);
    EXPECT_EQ(p, 0.123);
    // lambda = 0: infinite F, p = 0.
    EXPECT_TRUE(raowilks(0.0, 3, 2, 15, df1, df2, F, p));
    EXPECT_TRUE(std::isinf(F));
    EXPECT_EQ(p, 0);
}

} // namespace
