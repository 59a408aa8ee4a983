// F quantile and the incomplete beta routines beneath it.
#include <gtest/gtest.h>

#include <cmath>

#include "numlib/fdist.h"

namespace {

// Gamma values come from the six-term Lanczos series (ln Gamma to about 2e-10); it enters the
// incomplete beta three times, so results agree with the exact values to about 1e-9 relative.
constexpr double gammarel = 2e-9;

struct Fcase {
    double df1, df2, p, expected; // SciPy 1.10 scipy.stats.f.isf(p, df1, df2)
};

TEST(Finv, MatchesScipyQuantiles) {
    const Fcase cases[] = {
        {2, 10, 0.05, 4.1028210151304005}, {3, 10, 0.05, 3.7082648190468435},   {5, 20, 0.01, 4.102684630584732},
        {1, 1, 0.5, 1.0000000000000013},   {2.5, 7.3, 0.1, 3.104080679540122},  {4, 12, 0.0005, 11.247395831810087},
        {10, 3, 0.9, 0.36661284114594117}, {1, 30, 0.95, 0.003998478208190791}, {120, 200, 0.05, 1.302443285864753},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(finv(c.df1, c.df2, c.p), c.expected, gammarel * c.expected) << c.df1 << " " << c.df2 << " " << c.p;
    // Closed form for df1 = 2: 5 (0.05^-0.2 - 1).
    EXPECT_NEAR(finv(2, 10, 0.05), 5 * (std::pow(0.05, -0.2) - 1), 1e-9 * 4.1028);
}

TEST(Finv, OutsideTheDomainGivesZero) {
    EXPECT_EQ(finv(0.5, 10, 0.05), 0);
    EXPECT_EQ(finv(3, 0.9, 0.05), 0);
    EXPECT_EQ(finv(3, 10, 0), 0);
    EXPECT_EQ(finv(3, 10, 1.2), 0);
    // p = 1: the inverse at probability 0.
    EXPECT_EQ(finv(3, 10, 1), 0);
}

TEST(IncompleteBeta, ValuesAndLimits) {
    // SciPy 1.10 scipy.special.betainc(a, b, x)
    EXPECT_NEAR(incompletebeta(2, 3, 0.5), 0.6875, gammarel);
    EXPECT_NEAR(incompletebeta(0.5, 0.5, 0.3), 0.3690101195655454, gammarel);
    EXPECT_NEAR(incompletebeta(5, 2, 0.9), 0.885735, gammarel);
    EXPECT_NEAR(incompletebeta(30, 40, 0.45), 0.6447480085585666, gammarel);
    EXPECT_NEAR(incompletebeta(1.5, 200, 0.001), 0.0599021098183375, gammarel);
    for (double x : {0.1, 0.37, 0.9})
        EXPECT_NEAR(incompletebeta(1, 1, x), x, gammarel);
    EXPECT_EQ(incompletebeta(2, 3, 0), 0);
    EXPECT_EQ(incompletebeta(2, 3, 1), 1);
    EXPECT_EQ(incompletebeta(0, 3, 0.5), 0);
    EXPECT_EQ(incompletebeta(2, 3, 1.5), 0);
}

TEST(IncompleteBeta, InverseRoundTrips) {
    // Where I_x lies very close to 1 its complement drowns in the gamma error; the cases keep
    // 1 - I_x above 1e-4.
    for (double a : {1.5, 4.0, 25.0})
        for (double b : {2.0, 7.5})
            for (double x : {0.02, 0.3, 0.6}) {
                const double y = incompletebeta(a, b, x);
                EXPECT_NEAR(inverseincompletebeta(a, b, y), x, 1e-9) << a << " " << b << " " << x;
            }
    EXPECT_EQ(inverseincompletebeta(2, 3, 0), 0);
    EXPECT_EQ(inverseincompletebeta(2, 3, 1), 1);
}

TEST(NormalQuantile, KnownValues) {
    EXPECT_NEAR(normalquantile(0.975), 1.959963984540054, 1e-12); // SciPy scipy.special.ndtri
    EXPECT_EQ(normalquantile(0.5), 0);
    EXPECT_EQ(normalquantile(0), -1e40);
    EXPECT_EQ(normalquantile(1), 1e40);
}

} // namespace
