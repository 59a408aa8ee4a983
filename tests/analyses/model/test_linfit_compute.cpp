// The bivariate line fits, their residual diagnostics, the slope comparison and the least trimmed
// squares line, against R 4.2 (lm, summary.lm, cor.test, lmtest 0.9.40 dwtest and bptest,
// robustbase 0.95 ltsReg, anova) and NumPy 1.24 on the same data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "analyses/model/fastlts.h"
#include "analyses/model/linmod.h"
#include "analyses/model/linresiduals.h"
#include "analyses/model/slopecompare.h"
#include "numlib/random.h"
#include "tests/support/numlibtesting.h"

using namespace linmod;

namespace {

// Twelve points with a clear positive trend.
const TarrayD lfxa = fromvalues({1.2, 2.3, 3.1, 4.8, 5.0, 6.7, 7.1, 8.4, 9.9, 10.2, 11.5, 12.8});
const TarrayD lfya = fromvalues({2.1, 3.9, 4.2, 7.5, 6.8, 9.9, 10.1, 13.2, 14.0, 15.8, 16.1, 19.5});
// Twenty-five points with autocorrelated errors (AR(1), 0.6).
const TarrayD lfxb = fromvalues({1.19, 0.64, 1.29, 1.88, 2.21, 2.72, 3.72, 3.96,  4.55,  5.66,  5.61,  6.82, 7.18,
                                 7.1,  8.07, 8.14, 8.23, 8.91, 9.5,  10.3, 10.75, 11.21, 11.89, 11.58, 12.88});
const TarrayD lfyb = fromvalues({3.45, 3.47, 4.98,  4.51,  4.54,  3.99,  4.95,  5.23,  7.16,  8.31,  8.04,  9.53, 9.18,
                                 8.93, 9.9,  11.15, 11.14, 11.45, 10.14, 11.22, 11.72, 11.32, 12.18, 12.19, 13.7});

} // namespace

class LinfitCompute : public NumlibTest {
protected:
    void SetUp() override {
        NumlibTest::SetUp();
        setseed(-7);
        setplatformseed(11);
        hooks.message = [this](const std::string& s) { said.push_back(s); };
        hooks.beginboot = [] { return true; };
        hooks.progress = [this](int percent) { progress.push_back(percent); };
        hooks.endboot = [] {};
    }
    // Fits one pair as pair 1 of 1.
    bool fit(const TarrayD& x, const TarrayD& y, Tlinmethod method, bool zero = false, bool loglog = false) {
        res.resize(1);
        scratch.resize(1);
        const Tlinmodsettings s{method, zero, loglog};
        return oneregress(x, y, wx, wy, static_cast<int>(x.size()) - 1, 1, s, res, scratch, hooks);
    }
    Tlinmodhooks hooks;
    Tlinmodresults res;
    Tlinscratch scratch;
    TarrayD wx, wy;
    std::vector<std::string> said;
    std::vector<int> progress;
};

namespace {

void expectrel(double got, double want, double tol, const char* what) {
    EXPECT_NEAR(got, want, tol * std::fabs(want)) << what;
}

} // namespace

TEST_F(LinfitCompute, OrdinaryLeastSquaresMatchesLmWithDiagnostics) {
    ASSERT_TRUE(fit(lfxa, lfya, Tlinmethod::ols));
    // R: summary(lm(y ~ x)), cor.test(x, y), lmtest dwtest(exact = TRUE, "greater") and bptest.
    expectrel(res.bvec[1], 1.467940547430274, 1e-12, "slope");
    expectrel(res.avec[1], 0.105077880273933, 1e-10, "intercept");
    expectrel(res.sigbvec[1], 0.0497769609468021, 1e-10, "se slope");
    expectrel(res.sigavec[1], 0.3878079975688169, 1e-10, "se intercept");
    expectrel(res.atvec[1], 29.49036099249007, 1e-10, "t slope");
    expectrel(res.apvec[1], 4.69397586403241e-11, 1e-6, "p slope");
    expectrel(res.rvec[1], 0.994299878247583, 1e-12, "r");
    expectrel(res.tvec[1], 29.49036099249, 1e-10, "t of r");
    expectrel(res.pvec[1], 4.69397586403256e-11, 1e-6, "p of r");
    expectrel(res.SEEvec[1], 0.618310540205197, 1e-12, "SEE");
    expectrel(res.durbinvec[1], 3.398934039634, 1e-11, "DW");
    expectrel(res.durbinpvec[1], 0.995593434683, 1e-9, "DW p");
    expectrel(res.breuschvec[1], 5.580201129285, 1e-10, "BP");
    expectrel(res.breuschpvec[1], 0.0181646364364, 1e-6, "BP p"); // gammq: 3e-7 relative
    EXPECT_EQ(res.ppermutvec[1], 0.0001);
    EXPECT_EQ(res.n1vec[1], 12);
    EXPECT_EQ(res.minxvec[1], 1.2);
    EXPECT_EQ(res.maxxvec[1], 12.8);
    // The basic bootstrap interval brackets the slope; progress every 200 good replicates.
    EXPECT_LT(res.blovec[1], res.bvec[1]);
    EXPECT_GT(res.bhivec[1], res.bvec[1]);
    EXPECT_LT(res.alovec[1], res.avec[1]);
    EXPECT_GT(res.ahivec[1], res.avec[1]);
    EXPECT_EQ(progress, (std::vector<int>{9, 19, 29, 39, 49, 59, 69, 79, 89}));
    // The working values come back for the grid.
    EXPECT_EQ(wx, lfxa);
    EXPECT_EQ(wy, lfya);
    EXPECT_TRUE(said.empty());
}

TEST_F(LinfitCompute, ThroughTheOriginMatchesLmWithoutIntercept) {
    ASSERT_TRUE(fit(lfxa, lfya, Tlinmethod::ols, true));
    // R: summary(lm(y ~ 0 + x)); the slope test has n - 1 degrees of freedom.
    expectrel(res.bvec[1], 1.47991433043192, 1e-12, "slope");
    EXPECT_EQ(res.avec[1], 0.0);
    expectrel(res.sigbvec[1], 0.0219239942666968, 1e-10, "se slope");
    expectrel(res.atvec[1], 67.5020396570687, 1e-10, "t");
    expectrel(res.apvec[1], 9.35931949520718e-16, 1e-5, "p");
    // The correlation stays the centred one.
    expectrel(res.rvec[1], 0.994299878247583, 1e-12, "r");
}

TEST_F(LinfitCompute, ReducedAndMajorAxisMatchTheFormulas) {
    // Legendre & Legendre: RMA slope sign(r) sy/sx; MA slope from the first eigenvector of the
    // covariance matrix (R eigen).
    ASSERT_TRUE(fit(lfxa, lfya, Tlinmethod::rma));
    expectrel(res.bvec[1], 1.47635595613012, 1e-12, "RMA slope");
    expectrel(res.avec[1], 0.0468713034333135, 1e-10, "RMA intercept");
    expectrel(res.sigbvec[1], 0.0497769609468023, 1e-10, "RMA se slope");
    expectrel(res.sigavec[1], 0.384163444743911, 1e-10, "RMA se intercept");
    ASSERT_TRUE(fit(lfxa, lfya, Tlinmethod::ma));
    expectrel(res.bvec[1], 1.47949803082779, 1e-12, "MA slope");
    expectrel(res.avec[1], 0.0251386201077501, 1e-9, "MA intercept");
    // A negative trend gives a negative RMA slope.
    TarrayD neg = lfya;
    for (double& v : neg)
        v = -v;
    ASSERT_TRUE(fit(lfxa, neg, Tlinmethod::rma));
    expectrel(res.bvec[1], -1.47635595613012, 1e-12, "negative RMA slope");
}

TEST_F(LinfitCompute, PraisWinstenMatchesTheIterationInNumPy) {
    // NumPy: the same iteration (rho from the residual lag regression, at most 10 steps).
    ASSERT_TRUE(fit(lfxb, lfyb, Tlinmethod::prais));
    expectrel(res.avec[1], 2.8474046768984604, 1e-10, "intercept");
    expectrel(res.bvec[1], 0.8469942740663128, 1e-10, "slope");
    expectrel(res.sigavec[1], 0.5372802222036821, 1e-9, "se intercept");
    expectrel(res.sigbvec[1], 0.0686837529008964, 1e-9, "se slope");
    expectrel(res.rhovec[1], 0.5659033139493387, 1e-10, "rho");
    // n - 3 degrees of freedom for the slope test; no bootstrap.
    // R: 2 * pt(-t, 22) with t = slope / se from NumPy.
    expectrel(res.atvec[1], 12.3317995638421, 1e-9, "t");
    expectrel(res.apvec[1], 2.35043469857721e-11, 1e-6, "p");
    EXPECT_EQ(res.blovec[1], MISSING);
    EXPECT_TRUE(progress.empty());
    ASSERT_TRUE(fit(lfxb, lfyb, Tlinmethod::prais, true));
    EXPECT_EQ(res.avec[1], 0.0);
    expectrel(res.bvec[1], 1.0715186271193247, 1e-10, "slope through 0");
    expectrel(res.sigbvec[1], 0.11084753514302997, 1e-9, "se slope through 0");
    expectrel(res.rhovec[1], 0.8938327713606327, 1e-10, "rho through 0");
}

TEST_F(LinfitCompute, AutocorrelatedResidualsMatchDwtestAndBptest) {
    ASSERT_TRUE(fit(lfxb, lfyb, Tlinmethod::ols));
    // R: lmtest dwtest(lm(y ~ x), alternative = "greater", exact = TRUE), bptest.
    expectrel(res.durbinvec[1], 0.860307911602577, 1e-11, "DW");
    expectrel(res.durbinpvec[1], 0.000296470706207045, 1e-9, "DW p");
    expectrel(res.breuschvec[1], 0.007064941631763, 1e-9, "BP");
    expectrel(res.breuschpvec[1], 0.933014128214, 1e-6, "BP p");
}

TEST(LinfitResiduals, ExactDurbinWatsonPOnAnEvenlySpacedX) {
    // x = 1..20 with a line: dwtest on residuals built to give DW 1.0, 1.5 and 2.0 (lmtest 0.9.40).
    TarrayD x(21, 0.0);
    for (int i = 1; i <= 20; ++i)
        x[static_cast<size_t>(i)] = i;
    TarrayD A = durbineigenvalues(x, 20);
    ASSERT_EQ(A.size(), 19u);
    const struct {
        double dw, p;
    } cases[] = {{1.0, 0.0031041826125296833}, {1.5, 0.077010499942571226}, {2.0, 0.39827402134008161}};
    for (const auto& c : cases) {
        A[0] = c.dw;
        EXPECT_NEAR(GRADSOL(A, 18, 0.0, 12), c.p, 1e-9) << c.dw;
    }
}

TEST(LinfitResiduals, GradsolAtTheEndsOfTheEigenvalues) {
    // Every value at or above the statistic: probability 0; every value below: 1 (either order).
    const TarrayD descending = {0.5, 3.0, 2.0, 1.0}, ascending = {0.5, 1.0, 2.0, 3.0};
    EXPECT_EQ(GRADSOL(descending, 3, 0.0, 12), 0.0);
    EXPECT_EQ(GRADSOL(ascending, 3, 0.0, 12), 0.0);
    TarrayD high = descending;
    high[0] = 3.5;
    EXPECT_EQ(GRADSOL(high, 3, 0.0, 12), 1.0);
    // An odd number of values below the statistic (one) uses the second pass; the result stays a
    // probability between the two ends.
    TarrayD mid = descending;
    mid[0] = 1.5;
    const double p1 = GRADSOL(mid, 3, 0.0, 12);
    mid[0] = 2.5;
    const double p2 = GRADSOL(mid, 3, 0.0, 12);
    EXPECT_GT(p1, 0.0);
    EXPECT_LT(p1, p2);
    EXPECT_LT(p2, 1.0);
}

TEST(LinfitResiduals, ExactPUpTo400ObservationsAndPerfectFits) {
    for (int n : {400, 401}) {
        TarrayD x(static_cast<size_t>(n + 1), 0.0), y(static_cast<size_t>(n + 1), 0.0);
        for (int i = 1; i <= n; ++i) {
            x[static_cast<size_t>(i)] = i;
            y[static_cast<size_t>(i)] = 0.3 * i + std::sin(i * 0.7);
        }
        const Tresidualstats r = residualstats(x, y, 0.3, 0.0);
        EXPECT_NE(r.durbin, MISSING) << n;
        EXPECT_EQ(r.durbinp == MISSING, n > 400) << n;
    }
    // Every residual 0: no Durbin-Watson statistic, no Breusch-Pagan; SEE 0.
    const TarrayD x = fromvalues({1, 2, 3, 4}), y = fromvalues({3, 5, 7, 9});
    const Tresidualstats r = residualstats(x, y, 2.0, 1.0);
    EXPECT_EQ(r.SEE, 0.0);
    EXPECT_EQ(r.durbin, MISSING);
    EXPECT_EQ(r.durbinp, MISSING);
    EXPECT_EQ(r.breusch, MISSING);
    // Residuals of equal magnitude: squared residuals without spread.
    const TarrayD y2 = fromvalues({4, 4, 8, 8});
    const Tresidualstats r2 = residualstats(x, y2, 2.0, 1.0);
    EXPECT_EQ(r2.breusch, MISSING);
    EXPECT_EQ(r2.breuschp, MISSING);
}

TEST_F(LinfitCompute, RefusedPairsAreClearedWithTheirMessage) {
    const TarrayD x = fromvalues({1, 2, 3, 4}), flat = fromvalues({5, 5, 5, 5});
    const struct {
        TarrayD x, y;
        Tlinmethod method;
        bool zero, loglog;
        const char* message;
    } cases[] = {
        {fromvalues({0, 2, 3, 4}), fromvalues({1, 2, 3, 5}), Tlinmethod::ols, false, true,
         "Cannot logplot zero or negative values"},
        {fromvalues({1, 2}), fromvalues({3, 4}), Tlinmethod::ols, false, false,
         "Too few data points (at least 3 needed)"},
        {flat, x, Tlinmethod::rma, false, false, "Zero variance on X"},
        {x, flat, Tlinmethod::ma, false, false, "Zero variance on Y"},
        {fromvalues({1, 2, 3, 4, 5}), fromvalues({2, 1, 0, 1, 2}), Tlinmethod::ma, false, false,
         "Zero covariance - no major axis"},
    };
    for (const auto& c : cases) {
        // A good fit first, so that clearing shows.
        ASSERT_TRUE(fit(lfxa, lfya, Tlinmethod::ols));
        said.clear();
        EXPECT_FALSE(fit(c.x, c.y, c.method, c.zero, c.loglog)) << c.message;
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.front(), c.message);
        EXPECT_FALSE(res.fitted[1]);
        EXPECT_EQ(res.bvec[1], MISSING);
        EXPECT_EQ(res.SEEvec[1], MISSING);
    }
}

TEST_F(LinfitCompute, PerfectCorrelationKeepsTheTestFinite) {
    const TarrayD x = fromvalues({1, 2, 3, 4, 5, 6}), y = fromvalues({2, 4, 6, 8, 10, 12});
    ASSERT_TRUE(fit(x, y, Tlinmethod::ols));
    EXPECT_EQ(res.rvec[1], 1.0);
    EXPECT_TRUE(std::isfinite(res.tvec[1]));
    EXPECT_GT(res.tvec[1], 1e6);
    EXPECT_GE(res.pvec[1], 0.0);
    EXPECT_LT(res.pvec[1], 1e-12);
    EXPECT_EQ(res.durbinvec[1], MISSING);
}

TEST_F(LinfitCompute, FailedBootstrapGivesNoInterval) {
    // Every resample of a constant x fails.
    const TarrayD x = fromvalues({2, 2, 2, 2, 2}), y = fromvalues({1, 2, 3, 4, 5});
    double alo = 0, ahi = 0, blo = 0, bhi = 0;
    bool failed = false;
    EXPECT_TRUE(bootstrap(x, y, 5, alo, ahi, blo, bhi, 0.0, 1.0, Tlinmodsettings{Tlinmethod::rma, false, false}, hooks,
                          failed));
    EXPECT_TRUE(failed);
    EXPECT_EQ(said, std::vector<std::string>{"Bootstrapping failed"});
    EXPECT_EQ(alo, MISSING);
    EXPECT_EQ(bhi, MISSING);
    // A bootstrap already running: nothing happens.
    hooks.beginboot = [] { return false; };
    alo = 7;
    EXPECT_FALSE(bootstrap(lfxa, lfya, 12, alo, ahi, blo, bhi, 0.0, 1.0, Tlinmodsettings{}, hooks, failed));
    EXPECT_EQ(alo, 7);
}

TEST_F(LinfitCompute, PermutationPStaysWithinItsBounds) {
    TarrayD y = lfya;
    EXPECT_EQ(permutationp(lfxa, y, 12), 0.0001);
    // A weak relation: R's permutation distribution (200000 shuffles of sample()) gives 0.0919;
    // 9999 shuffles have a standard error of 0.003.
    TarrayD noise = fromvalues({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
    EXPECT_NEAR(permutationp(lfxa, noise, 12), 0.0919, 0.012);
    // x without spread: every covariance is 0, so every shuffle counts.
    TarrayD flatx = fromvalues({1, 1, 1, 1}), yy = fromvalues({1, 2, 3, 4});
    EXPECT_EQ(permutationp(flatx, yy, 4), 1.0);
}

TEST(LinfitSlopes, ComparisonMatchesAncovaAndTheCommonSlope) {
    auto pairof = [](const TarrayD& x, const TarrayD& y) {
        const int n = static_cast<int>(x.size()) - 1;
        Tslopepair s;
        s.n = n;
        double mx = 0, my = 0;
        for (int i = 1; i <= n; ++i) {
            s.sumx += x[static_cast<size_t>(i)];
            s.sumy += y[static_cast<size_t>(i)];
            s.sumxx += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
            s.sumyy += y[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
            s.sumxy += x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
        }
        mx = s.sumx / n;
        my = s.sumy / n;
        s.vx = (s.sumxx - n * mx * mx) / (n - 1);
        s.vy = (s.sumyy - n * my * my) / (n - 1);
        s.c = (s.sumxy - n * mx * my) / (n - 1);
        return s;
    };
    const std::vector<Tslopepair> two = {pairof(lfxa, lfya), pairof(lfxb, lfyb)};
    // R: anova(lm(y ~ x + g), lm(y ~ x * g)).
    Tslopecomparison c = compareslopes(Tlinmethod::ols, false, 2, two);
    ASSERT_EQ(c.kind, Tslopekind::ftest);
    expectrel(c.F, 78.9661374440288, 1e-9, "F");
    expectrel(c.p, 2.85573632426238e-10, 1e-5, "p");
    // Warton et al. (2006) common slope by its likelihood iteration, written out in R.
    c = compareslopes(Tlinmethod::rma, false, 2, two);
    ASSERT_EQ(c.kind, Tslopekind::common);
    expectrel(c.b0, 1.09208464531704, 1e-12, "RMA b0");
    expectrel(c.b, 0.910848691876669, 1e-9, "RMA b");
    expectrel(c.chi2, 31.1301461145784, 1e-9, "RMA chi2");
    expectrel(c.p, 2.41294730629424e-08, 1e-6, "RMA p");
    EXPECT_TRUE(c.converged);
    c = compareslopes(Tlinmethod::ma, false, 2, two);
    expectrel(c.b0, 1.09740915064845, 1e-12, "MA b0");
    expectrel(c.b, 0.90044291545296, 1e-9, "MA b");
    expectrel(c.chi2, 30.7589231896993, 1e-9, "MA chi2");
    // Identical pairs share their slope: chi2 0 and p 1.
    const std::vector<Tslopepair> same = {two[0], two[0]};
    for (Tlinmethod m : {Tlinmethod::rma, Tlinmethod::ma}) {
        c = compareslopes(m, false, 2, same);
        const double own =
            m == Tlinmethod::rma ? std::sqrt(two[0].vy / two[0].vx) : maslope(two[0].vx, two[0].vy, two[0].c);
        EXPECT_NEAR(c.b, own, 1e-12);
        EXPECT_NEAR(c.chi2, 0.0, 1e-20);
        EXPECT_EQ(c.p, 1.0);
    }
    // The sentences, and what cannot be compared.
    EXPECT_EQ(compareslopes(Tlinmethod::rma, false, 1, {two[0]}).kind, Tslopekind::onlyone);
    EXPECT_EQ(compareslopes(Tlinmethod::ols, true, 2, two).kind, Tslopekind::olszero);
    EXPECT_EQ(compareslopes(Tlinmethod::robust, false, 2, two).kind, Tslopekind::robust);
    EXPECT_EQ(compareslopes(Tlinmethod::prais, false, 2, two).kind, Tslopekind::prais);
    EXPECT_EQ(compareslopes(Tlinmethod::rma, false, 2, {two[0]}).kind, Tslopekind::unavailable);
    Tslopepair flat = two[0];
    flat.c = 0;
    EXPECT_EQ(compareslopes(Tlinmethod::ma, false, 2, {flat, flat}).kind, Tslopekind::unavailable);
}

// ---- least trimmed squares ----------------------------------------------------------------------

namespace {

// y2 of the 25-point set with three outliers.
const TarrayD lfy2 = fromvalues({3.45, 3.47, 13.98, 4.51,  4.54,  3.99,  4.95,  5.23,  7.16,  8.31,  0.04,  9.53, 9.18,
                                 8.93, 9.9,  11.15, 11.14, 11.45, 22.14, 11.22, 11.72, 11.32, 12.18, 12.19, 13.7});

} // namespace

class LinfitLts : public NumlibTest {
protected:
    void SetUp() override {
        NumlibTest::SetUp();
        setplatformseed(3);
    }
};

TEST_F(LinfitLts, SmallSamplesFindTheLineOfLtsReg) {
    // robustbase ltsReg(x, y2)$raw.coefficients, and the same through the origin; every
    // elemental subset is tried, so the line is the exact optimum.
    double slope = 0, interc = 0;
    bool err = true;
    fastlts(lfxb, lfy2, 25, slope, interc, err, false, false);
    ASSERT_FALSE(err);
    EXPECT_NEAR(slope, 0.814877979549126, 1e-9);
    EXPECT_NEAR(interc, 3.023535665773553, 1e-9);
    EXPECT_NEAR(ltsobjective(lfxb, lfy2, 25, slope, interc, 14), 1.65216954458797, 1e-9);
    fastlts(lfxb, lfy2, 25, slope, interc, err, true, false);
    ASSERT_FALSE(err);
    EXPECT_NEAR(slope, 1.33894787342176, 1e-9);
    EXPECT_EQ(interc, 0.0);
    EXPECT_NEAR(ltsobjective(lfxb, lfy2, 25, slope, 0.0, 13), 6.10862673183376, 1e-9);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LinfitLts, LargerSamplesReachAnObjectiveNoWorseThanLtsReg) {
    // ltsReg on the same data (set.seed(1)): objective over the h = (n + 3) div 2 smallest squares.
    const struct {
        int n;
        double obj, slope;
    } cases[] = {{200, 4.76627125620206, 0.500961165922602},
                 {1000, 23.5978927927823, 0.49956240553043},
                 {6000, 141.460863837246, 0.499926771683624}};
    for (const auto& c : cases) {
        TarrayD x, y;
        outlierline(c.n, x, y);
        double slope = 0, interc = 0;
        bool err = true;
        fastlts(x, y, c.n, slope, interc, err, false, true);
        ASSERT_FALSE(err);
        EXPECT_LE(ltsobjective(x, y, c.n, slope, interc, (c.n + 3) / 2), c.obj * (1 + 1e-9)) << c.n;
        EXPECT_NEAR(slope, c.slope, 2e-3) << c.n;
    }
}

TEST_F(LinfitLts, RefusalsAndTheirMessages) {
    const struct {
        int n;
        bool zero, quiet, err;
        size_t messages;
    } cases[] = {{4, false, false, true, 1},
                 {5, false, false, false, 0},
                 {2, true, false, true, 1},
                 {3, true, false, false, 0},
                 {4, false, true, true, 0}};
    for (const auto& c : cases) {
        messages.clear();
        double slope = 0, interc = 0;
        bool err = !c.err;
        fastlts(lfxa, lfya, c.n, slope, interc, err, c.zero, c.quiet);
        EXPECT_EQ(err, c.err) << c.n << c.zero;
        ASSERT_EQ(messages.size(), c.messages) << c.n << c.zero;
        if (c.messages) {
            EXPECT_EQ(messages[0], "The number of rows must be at least 5");
        }
        if (!c.err && c.zero) {
            EXPECT_EQ(interc, 0.0);
        }
    }
    // x without spread: refused before the row count, without a message.
    const TarrayD flat = fromvalues({2, 2, 2, 2, 2, 2}), y = fromvalues({1, 2, 3, 4, 5, 6});
    double slope = 0, interc = 0;
    bool err = false;
    fastlts(flat, y, 6, slope, interc, err, false, false);
    EXPECT_TRUE(err);
    fastlts(flat, y, 3, slope, interc, err, false, false);
    EXPECT_TRUE(err);
    EXPECT_TRUE(messages.empty());
}

TEST(LinfitLtsPlan, TheResidualSortOrdersLikeStdSort) {
    // Both sorts, with repeated values (residuals of points on one line) and signed zeros.
    std::mt19937 gen(9);
    std::uniform_int_distribution<int> small(-5, 5);
    std::normal_distribution<double> normal(0.0, 3.0);
    std::vector<uint64_t> keys, buffer;
    for (int n : {1, 2, 17, 200, 1999, 2000, 5000})
        for (int kind = 0; kind < 3; ++kind) {
            TarrayD v(static_cast<size_t>(n + 1), 0.0);
            for (int i = 1; i <= n; ++i)
                v[static_cast<size_t>(i)] = kind == 0   ? normal(gen)
                                            : kind == 1 ? small(gen) * 0.25
                                                        : (i % 3 == 0 ? normal(gen) : 0.0);
            TarrayD want = v;
            std::sort(want.begin() + 1, want.end());
            ltssort(v, n, keys, buffer);
            EXPECT_EQ(v, want) << n << " " << kind;
        }
}

TEST(LinfitLtsPlan, PartitionsOfLargeSamples) {
    const struct {
        int n, groups, merged;
        std::array<int, 6> sizes;
    } cases[] = {{599, 0, 599, {}},
                 {600, 2, 600, {0, 300, 300}},
                 {901, 3, 901, {0, 300, 301, 300}},
                 {1199, 3, 1199, {0, 399, 400, 400}},
                 {1499, 4, 1499, {0, 374, 375, 375, 375}},
                 {1500, 5, 1500, {0, 300, 300, 300, 300, 300}},
                 {1501, 5, 1500, {0, 300, 300, 300, 300, 300}}};
    for (const auto& c : cases) {
        const Tltsplan p = ltsplan(c.n, 2);
        EXPECT_EQ(p.partitioned, c.groups > 0) << c.n;
        EXPECT_EQ(p.groups, c.groups) << c.n;
        EXPECT_EQ(p.merged, c.merged) << c.n;
        EXPECT_EQ(p.sizes, c.sizes) << c.n;
    }
    EXPECT_EQ(ltsplan(1500, 2).starts, 100);
    EXPECT_TRUE(ltsplan(50, 2).enumerate);
    EXPECT_EQ(ltsplan(50, 2).starts, 1225);
    EXPECT_FALSE(ltsplan(51, 2).enumerate);
    EXPECT_TRUE(ltsplan(500, 1).enumerate);
    EXPECT_FALSE(ltsplan(501, 1).enumerate);
    // The merged subsample of 1501 observations: 1500 distinct numbers, ascending, 300 per group.
    setplatformseed(5);
    TarrayI obs, group;
    ltsdraw(1501, 5, ltsplan(1501, 2).sizes, obs, group);
    ASSERT_EQ(obs.size(), 1501u);
    std::array<int, 6> count{};
    for (size_t j = 1; j < obs.size(); ++j) {
        EXPECT_GE(obs[j], 1);
        EXPECT_LE(obs[j], 1501);
        if (j > 1) {
            EXPECT_LT(obs[j - 1], obs[j]);
        }
        ++count[static_cast<size_t>(group[j])];
    }
    EXPECT_EQ(count, (std::array<int, 6>{0, 300, 300, 300, 300, 300}));
}
