// The ARMA likelihood, its simplex search and the intervention grid, against R's arima.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/timeseries/arma.h"
#include "tests/analyses/timeseries/armaseries.h"

namespace {

constexpr int armaN = 60;

struct ArmaPeer {
    int p, q;
    double loglik;
    std::vector<double> ar, ma; // R's signs
};

// R 4.2: arima(x - mean(x), order = c(p, 0, q), method = "ML", include.mean = FALSE).
const ArmaPeer armapeers[] = {
    {2, 0, -70.32860002, {1.081926, -0.629076}, {}},
    {0, 1, -79.54006645, {}, {0.822914}},
    {1, 1, -75.03406169, {0.487610}, {0.598005}},
    {2, 2, -70.04130934, {0.925065, -0.573155}, {0.185846, 0.149443}},
};

TEST(ArmaFit, LogLikelihoodAndCoefficientsMatchR) {
    const TarrayD x = armaseries();
    for (const ArmaPeer& peer : armapeers) {
        SCOPED_TRACE(testing::Message() << "p=" << peer.p << " q=" << peer.q);
        const Tarmaresult r = armafit(x, armaN, 1, armaN, peer.p, peer.q, true);
        ASSERT_LE(r.ier, 0);
        EXPECT_NEAR(-r.am2ll / 2, peer.loglik, 1e-3);
        // AR coefficients are R's with the opposite sign, MA the same.
        for (int k = 1; k <= peer.p; ++k)
            EXPECT_NEAR(r.alpha[k], -peer.ar[k - 1], 0.002);
        for (int k = 1; k <= peer.q; ++k)
            EXPECT_NEAR(r.beta[k], peer.ma[k - 1], 0.002);
    }
}

TEST(ArmaFit, RangeOneToMFitsThatRangeAndPlacesTheStepAfterIt) {
    const TarrayD x = armaseries();
    const Tarmaresult r = armafit(x, armaN, 1, 40, 1, 0, true);
    ASSERT_LE(r.ier, 0);
    EXPECT_NEAR(-r.am2ll / 2, -55.98069584, 1e-3); // R 4.2 on x[1:40], AR(1)
    EXPECT_LT(r.alpha[1], 0);                      // positively correlated: negative "AR"
    EXPECT_EQ(r.V, 41);
    EXPECT_NE(r.A, 0);
    // The regressor is zero before V and the scaled response from V on.
    EXPECT_EQ(r.indicator[40], 0);
    EXPECT_NEAR(r.indicator[41], r.omega, 1e-12);
    const Tarmaresult late = armafit(x, armaN, 21, armaN, 1, 0, false);
    EXPECT_EQ(late.V, 21);
    EXPECT_NEAR(late.mean, 10.373925, 1e-9);
}

TEST(ArmaFit, AStepAddedToTheSeriesIsRecovered) {
    TarrayD x = armaseries();
    for (int t = 41; t <= armaN; ++t)
        x[t] += 5;
    const Tarmaresult r = armafit(x, armaN, 1, 40, 2, 0, true);
    ASSERT_LE(r.ier, 0);
    EXPECT_NEAR(r.omega, 5, 1.5);
    EXPECT_TRUE(r.sedefined);
    EXPECT_GT(r.se, 0);
    // Rows of the grid: delta 0, 0.001, ... 1.
    EXPECT_EQ(r.deltavec[1], 0);
    EXPECT_NEAR(r.deltavec[1001], 1, 1e-9);
    EXPECT_GT(r.sevec[1001], 0);
}

TEST(ArmaFit, WholeRangeAndLateStepsGiveNoEstimate) {
    const TarrayD x = armaseries();
    const Tarmaresult whole = armafit(x, armaN, 1, armaN, 2, 0, true);
    EXPECT_EQ(whole.V, armaN + 1);
    EXPECT_EQ(whole.A, 0);
    for (int j = 1; j <= 1001; ++j) {
        EXPECT_EQ(whole.deltavec[j], 0);
        EXPECT_EQ(whole.sevec[j], 0);
    }
    for (int t = 1; t <= armaN; ++t)
        EXPECT_EQ(whole.indicator[t], 0);
    // A step at the last sample is the same for every delta: the smallest delta wins, and with
    // n - V - 2 <= 0 the standard error is undefined.
    const Tarmaresult last = armafit(x, armaN, 1, armaN - 1, 1, 0, true);
    EXPECT_EQ(last.V, armaN);
    EXPECT_EQ(last.delta, 0);
    EXPECT_FALSE(last.sedefined);
    EXPECT_TRUE(std::isnan(last.sevec[5]));
    // A range without spread cannot converge.
    TarrayD flat(armaN + 1, 5.0);
    EXPECT_EQ(armafit(flat, armaN, 1, armaN, 2, 1, true).ier, 1);
    // A middle range has no intervention sample.
    const Tarmaresult middle = armafit(x, armaN, 5, 50, 1, 0, true);
    EXPECT_FALSE(middle.rangeok);
    EXPECT_LE(middle.ier, 0);
}

TEST(ArmaLikelihood, WhiteNoiseAtZeroStartsTheQuickRecursionsAtOnce) {
    const TarrayD x = armaseries();
    TarrayD y(armaN + 1, 0.0);
    double ms = 0;
    for (int t = 1; t <= armaN; ++t) {
        y[t] = x[t] - 10.5;
        ms += y[t] * y[t] / armaN;
    }
    Tarmawork w(4);
    TarrayD e(armaN + 1, 0.0);
    // p, q and the observation where the quick recursions start.
    const int orders[][3] = {{2, 0, 3}, {0, 1, 2}, {2, 3, 4}};
    for (const auto& o : orders) {
        TarrayD theta(6, 0.0), alpha(4, 0.0), beta(4, 0.0);
        double rv = 0;
        int ier = 0;
        const double m2 = armalk(theta, o[0], o[1], armaN, y, alpha, beta, e, w.vw, w.vl, w.vk, rv, ier);
        EXPECT_EQ(ier, -o[2]);
        EXPECT_NEAR(rv, ms, 1e-12);
        EXPECT_NEAR(m2, armaN * (std::log(2 * M_PI) + 1 + std::log(ms)), 1e-9); // fact = 1
        for (int t = 1; t <= armaN; ++t)
            EXPECT_NEAR(e[t], y[t], 1e-12);
    }
}

TEST(ArmaLikelihood, PureMovingAverageAndPureAutoregressivePaths) {
    const TarrayD x = armaseries();
    TarrayD y(armaN + 1, 0.0);
    for (int t = 1; t <= armaN; ++t)
        y[t] = x[t] - 10.5;
    Tarmawork w(4);
    TarrayD e(armaN + 1, 0.0), alpha(3, 0.0), beta(3, 0.0);
    double sumsq = 0, fact = 0;
    int ier = 0;
    // Pure AR(1) in the inner convention: the quick recursions start at observation 2, and the
    // first residual is scaled by the stationary variance 1 / (1 - a^2).
    alpha[1] = 0.5;
    lkhood(alpha, 1, beta, 0, y, e, armaN, sumsq, fact, w.vw, w.vl, w.vk, 1e-4, ier);
    EXPECT_EQ(ier, -2);
    EXPECT_NEAR(e[1], y[1] * std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(e[2], y[2] - 0.5 * y[1], 1e-12);
    EXPECT_NEAR(fact, std::pow(1 / 0.75, 1.0 / armaN), 1e-12);
    // Pure MA(1) with b = 0.5: the prediction variance settles slowly, after observation 1.
    beta[1] = 0.5;
    lkhood(alpha, 0, beta, 1, y, e, armaN, sumsq, fact, w.vw, w.vl, w.vk, 1e-4, ier);
    EXPECT_LT(ier, -1);
    EXPECT_NEAR(e[1], y[1] / std::sqrt(1.25), 1e-12);
    // A unit root fails.
    TarrayD theta(2, 40.0);
    double rv = 0;
    armalk(theta, 1, 0, armaN, y, alpha, beta, e, w.vw, w.vl, w.vk, rv, ier);
    EXPECT_EQ(ier, 5);
    TarrayDD simplex(3, TarrayD(4, 0.0));
    double am2ll = 0, vvar = 0;
    TarrayD start(2, 40.0);
    dtarma(start, 0.001, 1000, y, armaN, e, 1, 0, alpha, beta, 1, simplex, rv, am2ll, ier, vvar, w);
    EXPECT_EQ(ier, 5);
}

TEST(ArmaLikelihood, TheSignsComeBackAlsoWhenTheLikelihoodFails) {
    Tarmawork w(2);
    TarrayD y(2, 1.0), e(2, 0.0), alpha{0, -1.0}, beta{0, 0.3};
    int ier = 0;
    myarmalk(1, 1, 1, y, alpha, beta, e, w.vw, w.vl, w.vk, ier);
    EXPECT_EQ(ier, 5);
    EXPECT_EQ(alpha[1], -1.0);
    EXPECT_EQ(beta[1], 0.3);
    // partar: (r1, r2) to (-(r1 (1 - r2)), -r2).
    TarrayD pacf{0, 0.5, 0.2};
    partar(pacf, 2);
    EXPECT_NEAR(pacf[1], -0.4, 1e-15);
    EXPECT_NEAR(pacf[2], -0.2, 1e-15);
}

TEST(ArmaSearch, TheAcceptedMinimumPassesTheAxisTest) {
    const TarrayD x = armaseries();
    TarrayD y(armaN + 1, 0.0);
    for (int t = 1; t <= armaN; ++t)
        y[t] = x[t] - 10.5;
    Tarmawork w(2);
    TarrayD e(armaN + 1, 0.0), alpha(3, 0.0), beta(3, 0.0), start(3, 0.0);
    TarrayDD simplex(4, TarrayD(5, 0.0));
    double rv = 0, am2ll = 0, vvar = 0;
    int ier = 0;
    dtarma(start, 0.001, 1000000, y, armaN, e, 1, 1, alpha, beta, 2, simplex, rv, am2ll, ier, vvar, w);
    ASSERT_LE(ier, 0);
    EXPECT_LT(vvar, 0.001);
    // start holds the point the search last restarted from; find the accepted minimum again.
    TarrayD a2(3, 0.0), b2(3, 0.0), e2(armaN + 1, 0.0);
    double rv2 = 0;
    int ier2 = 0;
    // Recover theta from the coefficients: theta = 2 atanh(r), r = -alpha for order 1.
    TarrayD theta{0, 2 * std::atanh(-alpha[1]), 2 * std::atanh(-beta[1])};
    EXPECT_NEAR(armalk(theta, 1, 1, armaN, y, a2, b2, e2, w.vw, w.vl, w.vk, rv2, ier2), am2ll, 1e-9);
    for (int i = 1; i <= 2; ++i)
        for (double d : {0.001, -0.001}) {
            TarrayD t = theta;
            t[i] += d;
            EXPECT_GE(armalk(t, 1, 1, armaN, y, a2, b2, e2, w.vw, w.vl, w.vk, rv2, ier2), am2ll - 1e-12);
        }
}

} // namespace
