#include <gtest/gtest.h>

#include <cmath>

#include "analyses/model/glim.h"
#include "analyses/model/polynomial.h"
#include "tests/support/numlibtesting.h"

namespace {

TarrayD fitvector(std::initializer_list<double> v) {
    TarrayD r = {0};
    r.insert(r.end(), v.begin(), v.end());
    return r;
}

void expectrel(double value, double peer, double rel) {
    EXPECT_NEAR(value, peer, std::fabs(peer) * rel) << "peer " << peer;
}

TEST(PolynomialFit, MatchesLmWithRawPolynomials) {
    const TarrayD x = fitvector({0.5, 1.2, 2.0, 2.7, 3.5, 4.1, 5.0, 5.8, 6.4, 7.3});
    const TarrayD y = fitvector({2.9, 2.1, 1.8, 2.2, 3.1, 4.0, 6.2, 8.1, 9.9, 13.4});
    // R 4.2 lm(y ~ poly(x, k, raw = TRUE)): coefficients, RSS, R², F and its p.
    struct {
        int k;
        double a[4], rss, r2, F, p;
    } cases[] = {{2, {3.29239, -1.39335, 0.381779, 0}, 0.24365, 0.99826, 2004.1, 2.2123e-10},
                 {3, {3.68473, -1.9436, 0.555302, -0.0148873}, 0.11516, 0.99918, 2425.3, 1.2233e-09}};
    for (const auto& c : cases) {
        const Tpolyresult r = polynomialfit(x, y, 10, c.k);
        EXPECT_EQ(r.err, 0);
        for (int j = 0; j <= c.k; ++j)
            expectrel(static_cast<double>(r.a[j + 1]), c.a[j], 5e-5);
        expectrel(r.chi2, c.rss, 5e-5);
        expectrel(r.r2, c.r2, 5e-6);
        expectrel(r.F, c.F, 5e-5);
        expectrel(r.p, c.p, 5e-4);
        ASSERT_TRUE(r.aiccdefined);
        const int ma = c.k + 1;
        EXPECT_DOUBLE_EQ(r.aicc, 2.0 * ma + r.chi2 + 2.0 * ma * (ma + 1) / (10 - ma - 1));
    }
}

TEST(PolynomialFit, FewPairs) {
    // Order 5 with 7 pairs: F and p (df2 = 1), no AICc. R 4.2 lm(y ~ poly(x, 5, raw = TRUE)).
    const TarrayD x = fitvector({1, 2, 3, 4, 5, 6, 7}), y = fitvector({2.0, 3.5, 3.1, 4.8, 6.0, 5.2, 7.9});
    Tpolyresult r = polynomialfit(x, y, 7, 5);
    EXPECT_FALSE(r.aiccdefined);
    ASSERT_TRUE(r.Fdefined);
    expectrel(r.F, 1337.7, 5e-4);
    expectrel(r.p, 2.0755e-02, 5e-4);
    expectrel(static_cast<double>(r.a[6]), 0.0566667, 5e-5);
    expectrel(static_cast<double>(r.a[1]), -18.1571, 5e-5);
    // Three pairs, order 2: nothing beyond the curve; order 4: the minimum-norm curve through them.
    r = polynomialfit(fitvector({1, 2, 4}), fitvector({1, 3, 2}), 3, 2);
    EXPECT_FALSE(r.aiccdefined);
    EXPECT_FALSE(r.Fdefined);
    r = polynomialfit(fitvector({1, 2, 4}), fitvector({1, 3, 2}), 3, 4);
    EXPECT_NEAR(r.r2, 1.0, 1e-9);
    for (const double xi : {1.0, 2.0, 4.0})
        EXPECT_NEAR(polyvalue(r, xi), xi == 1 ? 1 : xi == 2 ? 3 : 2, 1e-9);
}

class GlimTest : public NumlibTest {
protected:
    static Tglimresult fit(Tglimdistrib d, Tglimlink l, const TarrayD& y) {
        Tglimmodel m;
        m.distrib = d;
        m.link = l;
        return glimfit(m, x, y, static_cast<int>(y.size()) - 1);
    }
    static inline const TarrayD x = fitvector({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
};

TEST_F(GlimTest, MatchesGlm) {
    // R 4.2 glm(): coefficients, standard errors, dispersion, deviance; G and p as in
    // anova(glm, test = "Chisq"), divided by the dispersion.
    struct {
        Tglimdistrib d;
        Tglimlink l;
        TarrayD y;
        double b, seb, a, sea, phi, G, p;
    } cases[] = {
        {Tglimdistrib::normal, Tglimlink::identity, fitvector({3.1, 4.5, 5.2, 6.8, 7.1, 8.9, 9.4, 11.2, 11.8, 13.5}),
         2.00667, 0.22865, 1.11697, 0.0368503, 0.11203, 918.758, 0},
        {Tglimdistrib::poisson, Tglimlink::log, fitvector({0, 1, 1, 3, 2, 4, 6, 5, 9, 11}), -0.630028, 0.535103,
         0.308913, 0.0664188, 1, 26.7061, 2.36867e-07},
        {Tglimdistrib::gamma, Tglimlink::reciprocal, fitvector({2.1, 1.6, 1.3, 1.1, 0.95, 0.8, 0.75, 0.62, 0.6, 0.52}),
         0.315943, 0.0134735, 0.153165, 0.00341291, 8.94446e-04, 2160.09, 0},
        {Tglimdistrib::binomial, Tglimlink::logit, fitvector({0, 0, 1, 0, 0, 1, 1, 0, 1, 1}), -2.44129, 1.79977,
         0.443871, 0.298085, 1, 2.99621, 0.0834594},
    };
    for (const auto& c : cases) {
        const Tglimresult r = fit(c.d, c.l, c.y);
        ASSERT_TRUE(r.ok) << r.message;
        const double rel = 2e-4;
        expectrel(r.b, c.b, rel);
        expectrel(r.a, c.a, rel);
        expectrel(r.seb, c.seb, 2e-3);
        expectrel(r.sea, c.sea, 2e-3);
        expectrel(r.phi, c.phi, 2e-3);
        expectrel(r.G, c.G, 2e-3);
        if (c.p > 0)
            expectrel(r.p, c.p, 5e-3);
        EXPECT_DOUBLE_EQ(r.loglik, -r.deviance / (2 * r.phi));
    }
    // Poisson deviance 3.1006 (R), the zero count's term taken with y = 1e-9.
    expectrel(fit(Tglimdistrib::poisson, Tglimlink::log, fitvector({0, 1, 1, 3, 2, 4, 6, 5, 9, 11})).deviance, 3.1006,
              1e-4);
}

TEST_F(GlimTest, RefusedDataAndFailures) {
    const TarrayD negative = fitvector({1, 2, -1, 3, 2, 4, 3, 5, 6, 5});
    EXPECT_EQ(fit(Tglimdistrib::gamma, Tglimlink::identity, negative).message,
              "Gamma distribution requires positive, non-zero y values");
    EXPECT_EQ(fit(Tglimdistrib::binomial, Tglimlink::logit, fitvector({0, 1, 2, 0, 1, 0, 1, 1, 0, 1})).message,
              "Binomial distribution requires values between 0 and 1 inclusive");
    EXPECT_EQ(fit(Tglimdistrib::normal, Tglimlink::reciprocal, fitvector({1, 2, 0, 3, 2, 4, 3, 5, 6, 5})).message,
              "Reciprocal link requires non-zero values");
    // The logarithm of a negative mean or count gives a clear message, not a NaN result.
    for (const Tglimdistrib d : {Tglimdistrib::normal, Tglimdistrib::poisson}) {
        const Tglimresult r = fit(d, Tglimlink::log, negative);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("Logarithm of a non-positive value"), std::string::npos);
    }
    // A singular system in an iteration ends the fit after the elimination's own message.
    Tglimmodel gammalogit;
    gammalogit.distrib = Tglimdistrib::gamma;
    gammalogit.link = Tglimlink::logit;
    messages.clear();
    const Tglimresult singular = glimfit(gammalogit, fitvector({1, 1, 2, 2, 3}), fitvector({1.5, 2, 2, 0.5, 1}), 5);
    EXPECT_FALSE(singular.ok);
    EXPECT_TRUE(singular.message.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Error in Gauss - ill conditioned matrix");
    // A response symmetric about the middle of x: the slope's deviance difference is 0 (from sums
    // about the weighted means; it was -1.4e-15 from the raw sums), shown as G = 0 with p = 1.
    const Tglimresult flat = fit(Tglimdistrib::normal, Tglimlink::identity, fitvector({1, 2, 3, 4, 5, 5, 4, 3, 2, 1}));
    ASSERT_TRUE(flat.ok);
    EXPECT_LE(dev_interceptonly(Tglimmodel(), fitvector({1, 2, 3, 4, 5, 5, 4, 3, 2, 1}), 10) - flat.deviance, 0);
    EXPECT_EQ(flat.G, 0);
    EXPECT_EQ(flat.p, 1);
}

} // namespace
