// The line fits, the slope comparison, the regressions and LOESS give the same slopes, sums of
// squares, tests and residuals for data shifted by up to 1e8 or rescaled by 1e-6 and 1e6, and at
// offset 0 those of R.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/model/changepoint.h"
#include "analyses/model/deboor.h"
#include "analyses/model/glim.h"
#include "analyses/model/linmod.h"
#include "analyses/model/loess.h"
#include "analyses/model/mixture.h"
#include "analyses/model/nonlinear.h"
#include "analyses/model/polynomial.h"
#include "analyses/model/regression.h"
#include "analyses/model/sinusoidal.h"
#include "analyses/model/speciespack.h"
#include "analyses/model/slopecompare.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "tests/support/numlibtesting.h"
#include "tests/support/offsetscale.h"

using namespace linmod;

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

// n pairs: x ~ N(0, 1), y = slope x + shift + N(0, sd).
void linedata(uint32_t seed, int n, double slope, double shift, double sd, TarrayD& x, TarrayD& y) {
    offsetscale::Tsweepdata d(seed);
    x = d.column(n);
    y = x;
    for (int i = 1; i <= n; ++i)
        y[size_t(i)] = std::round((slope * x[size_t(i)] + shift + d.next(0, sd)) * 1e4) / 1e4;
}

Tshownlist shownlinfit(const TarrayD& x, const TarrayD& y) {
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linfit(x, y, static_cast<int>(x.size()) - 1, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
    Tshownlist s;
    s.add("slope", b).add("sigb", sigb).add("t", b / sigb).add("chi2", chi2, 2);
    return s;
}

// The multiple regression window's table: column 1 y, columns 2 and 3 x1 and x2.
TarrayDD multipledata() {
    offsetscale::Tsweepdata d(22);
    TarrayDD arr = d.matrix(30, 3);
    for (size_t i = 1; i <= 30; ++i)
        arr[i][1] = std::round((0.8 * arr[i][2] - 0.6 * arr[i][3] + 0.3 * arr[i][1]) * 1e4) / 1e4;
    return arr;
}

Tshownlist shownmultiple(const TarrayDD& arr) {
    const Tlinmultipleresult r = linmultiple(arr, 30, 2);
    Tshownlist s;
    s.add("status", static_cast<int>(r.status)).add("r2", r.r2).add("r2adj", r.r2adj).add("F", r.F).addp("pF", r.pF);
    for (size_t c = 2; c < r.coeffs.size(); ++c) {
        const std::string k = std::to_string(c);
        s.add("coeff" + k, r.coeffs[c].coeff).add("se" + k, r.coeffs[c].se).add("t" + k, r.coeffs[c].t);
        s.addp("p" + k, r.coeffs[c].p).add("r2" + k, r.coeffs[c].r2);
    }
    return s;
}

// The multivariate regression window (x in column 1, two dependent variables) and the
// multivariate multiple regression (two dependent, two independent variables).
Tshownlist shownmultivar(const TarrayDD& arr) {
    const Tlinmultivarresult r = linmultivar(arr, 30, 3);
    Tshownlist s;
    s.addall("slope", r.slopes, 2).addall("errslope", r.errslopes, 2).addall("r", r.rs, 2);
    s.add("r2", r.r2).add("mse", r.mse, 2).add("lambda", r.manova.lambda).add("F", r.manova.F).addp("p", r.manova.p);
    const Tlinmultimultiresult mm = linmultimulti(arr, 30, 2, 1);
    s.add("mmlambda", mm.overall.lambda).add("mmF", mm.overall.F);
    for (size_t j = 1; j <= 2; ++j)
        s.add("mmr2" + std::to_string(j), mm.dependents[j].r2).add("mmF" + std::to_string(j), mm.dependents[j].F);
    return s;
}

// LOESS of 30 points (x sorted, y = sin x + noise), three passes as in the window: the residuals.
Tshownlist shownloess(const TarrayD& x, const TarrayD& y) {
    const int n = static_cast<int>(x.size()) - 1;
    TarrayD ys(x.size(), 0.0), rho(x.size(), 0.0), res(x.size(), 0.0);
    lowess(x, y, n, 0.2, 2, 0, ys, rho, res);
    Tshownlist s;
    // Residuals are compared on the scale of the data's spread: y - ys at 1e6 is exact only to
    // about 1e-10 absolute.
    s.addall("res", res, n, 1, 1.0);
    return s;
}

void loessdata(TarrayD& x, TarrayD& y) {
    offsetscale::Tsweepdata d(23);
    x = d.column(30, 5, 2.5);
    heapsort(30, x);
    y = x;
    for (size_t i = 1; i <= 30; ++i)
        y[i] = std::round((std::sin(x[i]) + d.next(0, 0.3)) * 1e4) / 1e4;
}

class ModelOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(ModelOffsetScale, Linfit) {
    const Tmove& m = GetParam();
    TarrayD x, y;
    linedata(21, 40, 0.7, 0, 0.5, x, y);
    offsetscale::expectmoved(m, x, y, shownlinfit);
}

TEST_P(ModelOffsetScale, MultipleRegression) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, multipledata(), {2, 1, 1}, shownmultiple);
}

TEST_P(ModelOffsetScale, MultivariateRegressions) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, multipledata(), {1, 2}, shownmultivar);
}

TEST_P(ModelOffsetScale, Loess) {
    // x and y both carry the offset.
    const Tmove& m = GetParam();
    TarrayD x, y;
    loessdata(x, y);
    offsetscale::expectmoved(m, x, y, shownloess);
}

TEST_P(ModelOffsetScale, PolynomialFit) {
    const Tmove& m = GetParam();
    TarrayD x, y;
    linedata(24, 25, 0.5, 0, 0.4, x, y);
    for (size_t i = 1; i <= 25; ++i)
        y[i] += std::round(0.3 * x[i] * x[i] * 1e4) / 1e4;
    const auto shown = [](const TarrayD& px, const TarrayD& py) {
        const Tpolyresult r = polynomialfit(px, py, 25, 2);
        Tshownlist s;
        s.add("chi2", r.chi2, 2).add("r2", r.r2).add("F", r.F).addp("p", r.p);
        return s;
    };
    offsetscale::expectmoved(m, x, y, shown);
}

TEST_P(ModelOffsetScale, SmoothingSpline) {
    // x, y and the standard errors of y (rescaled, not shifted): the residuals from the spline.
    const Tmove& m = GetParam();
    TarrayD x, y;
    loessdata(x, y);
    TarrayDD cols = makematrix(30, 3);
    for (size_t i = 1; i <= 30; ++i)
        cols[i] = {0, x[i], y[i], 0.3};
    offsetscale::expectmoved(m, cols, {1, 2, 3}, [](const TarrayDD& a) {
        std::vector<TarrayD> c(3, TarrayD(31, 0.0));
        for (size_t i = 1; i <= 30; ++i)
            for (size_t j = 0; j < 3; ++j)
                c[j][i] = a[i][j + 1];
        Tsplinedata data;
        Tshownlist s;
        s.addtext("refusal", buildsplinedata(c, data));
        Tsplinecore core;
        Tsplinecurve curve;
        s.add("err", fitspline(core, data, 1.0, curve));
        for (int i = 1; i <= data.npointsred; ++i)
            s.add("res" + std::to_string(i), data.yred[size_t(i)] - splinevalue(core, curve, data.xred[size_t(i)]), 1,
                  1);
        return s;
    });
}

TEST_P(ModelOffsetScale, NormalMixture) {
    // Two normal groups; the starting means are drawn between the smallest and largest value, so
    // they move with the data. The log-likelihood follows a change of unit by -N ln(scale).
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(25);
    TarrayD v = d.column(40);
    for (size_t i = 21; i <= 40; ++i)
        v[i] += 3;
    heapsort(40, v);
    offsetscale::expectmoved(m, v, [&](const TarrayD& w) {
        setplatformseed(5);
        TarrayD sorted = w, pk(3, 0.0), mk(3, 0.0), sk(3, 0.0);
        const Tmixresult r = mixturecompute(sorted, 40, 2, mixnormal, pk, mk, sk);
        Tshownlist s;
        s.add("failed", r.failed).add("logl", r.logl + 40 * std::log(w[40] - w[1]), 0, 1);
        s.addall("p", pk, 2).addall("s", sk, 2, 1);
        return s;
    });
}

INSTANTIATE_TEST_SUITE_P(Sweep, ModelOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

// The linear fit window's pairs: OLS, RMA and MA lines of three x-y pairs with their tests and the
// comparison of their slopes.
class LinfitWindowOffsetScale : public ::testing::TestWithParam<Tmove> {
protected:
    Tshownlist shown(const std::vector<TarrayD>& xs, const std::vector<TarrayD>& ys, Tlinmethod method) {
        Tlinmodhooks hooks;
        hooks.message = [](const std::string&) {};
        hooks.beginboot = [] { return false; };
        hooks.progress = [](int) {};
        hooks.endboot = [] {};
        Tlinmodresults res;
        Tlinscratch scratch;
        const int numreg = static_cast<int>(xs.size());
        res.resize(numreg);
        scratch.resize(numreg);
        const Tlinmodsettings settings{method, false, false};
        Tshownlist s;
        std::vector<Tslopepair> pairs;
        setplatformseed(11); // the robust line's subsets
        for (int k = 1; k <= numreg; ++k) {
            setseed(-2);
            TarrayD wx, wy;
            const TarrayD& x = xs[size_t(k - 1)];
            const bool ok =
                oneregress(x, ys[size_t(k - 1)], wx, wy, int(x.size()) - 1, k, settings, res, scratch, hooks);
            s.add("ok", ok);
            const auto i = size_t(k);
            s.add("b", res.bvec[i]).add("sigb", res.sigbvec[i]).add("at", res.atvec[i]).addp("ap", res.apvec[i]);
            s.add("r", res.rvec[i]).add("t", res.tvec[i]).addp("p", res.pvec[i]).add("pperm", res.ppermutvec[i]);
            // Prais-Winsten's rho, a correlation of residuals, compared on the scale of 1 as well.
            if (method == Tlinmethod::prais)
                s.add("rho", res.rhovec[i], 0, 1);
            // Breusch-Pagan's chi-square of squared residuals is compared on the scale of 1: the
            // residuals of data at 6.5e6 are exact only to 1e-9, and squaring doubles that share.
            s.add("durbin", res.durbinvec[i])
                .addp("durbinp", res.durbinpvec[i])
                .add("breusch", res.breuschvec[i], 0, 1);
            Tslopepair p;
            p.n = scratch.n[i];
            p.vx = scratch.s2xi[i];
            p.vy = scratch.s2yi[i];
            p.c = scratch.sxyi[i];
            pairs.push_back(p);
        }
        const Tslopecomparison c = compareslopes(method, false, numreg, pairs);
        s.add("kind", static_cast<int>(c.kind)).add("F", c.F).addp("p", c.p).add("b", c.b).add("chi2", c.chi2);
        return s;
    }
};

TEST_P(LinfitWindowOffsetScale, PairsAndSlopeComparison) {
    const Tmove& m = GetParam();
    std::vector<TarrayD> xs(3), ys(3), mx, my;
    for (int k = 0; k < 3; ++k) {
        linedata(30 + k, 15, 0.5 + 0.1 * k, 0.3 * k, 0.4, xs[size_t(k)], ys[size_t(k)]);
        mx.push_back(m.applied(xs[size_t(k)], 1));
        my.push_back(m.applied(ys[size_t(k)], 2));
        xs[size_t(k)] = m.restored(mx.back(), 1);
        ys[size_t(k)] = m.restored(my.back(), 2);
    }
    for (Tlinmethod method :
         {Tlinmethod::ols, Tlinmethod::rma, Tlinmethod::ma, Tlinmethod::robust, Tlinmethod::prais}) {
        SCOPED_TRACE(static_cast<int>(method));
        // The robust line refuses columns whose scale is at most 1e-6 (an absolute tolerance of its
        // standardisation), so data in units a million times larger are not fitted.
        if (method == Tlinmethod::robust && m.scale < 1)
            continue;
        offsetscale::expectsame(shown(xs, ys, method), shown(mx, my, method), m);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, LinfitWindowOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

// At offset 0 the mended fits give R's numbers on the sweep's data.
TEST(ModelOffsetScaleR, MatchR) {
    {
        // R 4.2 summary(lm(y ~ x)).
        TarrayD x, y;
        linedata(21, 40, 0.7, 0, 0.5, x, y);
        double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
        bool err = false;
        linfit(x, y, 40, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
        EXPECT_NEAR(b, 0.771641546247755, 1e-10);
        EXPECT_NEAR(b / sigb, 12.7839062084114, 1e-8);
    }
    {
        // R 4.2 summary(lm(y ~ x1 + x2)).
        const Tlinmultipleresult r = linmultiple(multipledata(), 30, 2);
        EXPECT_NEAR(r.r2, 0.91656463096233, 1e-10);
        EXPECT_NEAR(r.F, 148.301885168206, 1e-7);
        EXPECT_NEAR(r.coeffs[2].coeff, 0.806211174140824, 1e-10);
        EXPECT_NEAR(r.coeffs[3].se, 0.0463491966563946, 1e-10);
    }
    {
        // R 4.2 anova(lm(y ~ x + g), lm(y ~ x * g)) on the three pairs stacked.
        Tlinmodhooks hooks;
        hooks.message = [](const std::string&) {};
        hooks.beginboot = [] { return false; };
        Tlinmodresults res;
        Tlinscratch scratch;
        res.resize(3);
        scratch.resize(3);
        std::vector<Tslopepair> pairs;
        for (int k = 1; k <= 3; ++k) {
            TarrayD x, y, wx, wy;
            linedata(30 + k - 1, 15, 0.5 + 0.1 * (k - 1), 0.3 * (k - 1), 0.4, x, y);
            ASSERT_TRUE(oneregress(x, y, wx, wy, 15, k, {}, res, scratch, hooks));
            Tslopepair p;
            p.n = 15;
            p.vx = scratch.s2xi[size_t(k)];
            p.vy = scratch.s2yi[size_t(k)];
            p.c = scratch.sxyi[size_t(k)];
            pairs.push_back(p);
        }
        const Tslopecomparison c = compareslopes(Tlinmethod::ols, false, 3, pairs);
        EXPECT_NEAR(c.F, 0.145229290914876, 1e-8);
        EXPECT_NEAR(c.p, 0.86528949453256, 1e-8);
    }
    {
        // R 4.2 lowess(x, y, f = 0.2, iter = 2, delta = 0): the first residuals.
        TarrayD x, y;
        loessdata(x, y);
        TarrayD ys(31, 0.0), rho(31, 0.0), res(31, 0.0);
        lowess(x, y, 30, 0.2, 2, 0, ys, rho, res);
        const double r[3] = {-0.0144205390439344, 0.0, 0.66154407554672};
        for (size_t i = 1; i <= 3; ++i)
            EXPECT_NEAR(res[i], r[i - 1], 1e-9) << i;
    }
}

} // namespace

namespace {

// One OLS pair fitted as the linear fit window fits it, without the bootstrap, into res.
bool fitpair(const TarrayD& x, const TarrayD& y, Tlinmodresults& res) {
    Tlinmodhooks hooks;
    hooks.message = [](const std::string&) {};
    hooks.beginboot = [] { return false; };
    Tlinscratch scratch;
    res.resize(1);
    scratch.resize(1);
    TarrayD wx, wy;
    setseed(-2);
    return oneregress(x, y, wx, wy, static_cast<int>(x.size()) - 1, 1, {}, res, scratch, hooks);
}

// The linear fit graph's 95% band of an OLS line at eleven points between the smallest and the
// largest x (the forecast band divides by the uncentred sum of squares of x, so it depends on the
// origin of x by its definition and is checked at the origin only, below).
Tshownlist shownbands(const TarrayD& x, const TarrayD& y) {
    Tlinmodresults res;
    Tshownlist s;
    s.add("ok", fitpair(x, y, res));
    for (int j = 0; j <= 10; ++j) {
        const double xj = res.minxvec[1] + (res.maxxvec[1] - res.minxvec[1]) * j / 10.0;
        s.add("confidence" + std::to_string(j), bandhalfwidth(res, 1, false, false, xj), 1);
    }
    return s;
}

class LinfitBandsOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(LinfitBandsOffsetScale, SameWidths) {
    TarrayD x, y;
    linedata(40, 15, 0.6, 0.2, 0.4, x, y);
    offsetscale::expectmoved(GetParam(), x, y, shownbands);
}

INSTANTIATE_TEST_SUITE_P(Sweep, LinfitBandsOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

TEST(LinfitBands, MatchR) {
    // R 4.2 predict(lm(y ~ x), interval = "confidence"): upr - fit at 1.2, 5 and 8.9; the
    // forecast band from R 4.2 as qt(0.975, n - 2) * sigma * sqrt(1 + 1/n + (x - mean(x))^2 /
    // sum(x^2)), with the uncentred sum of squares of x.
    const TarrayD x = {0, 1.2, 2.5, 3.1, 4.8, 5.0, 6.7, 7.3, 8.9}, y = {0, 2.1, 2.9, 3.8, 5.2, 4.9, 6.8, 7.1, 9.0};
    Tlinmodresults res;
    ASSERT_TRUE(fitpair(x, y, res));
    const double at[3] = {1.2, 5, 8.9};
    const double forecast[3] = {0.664793769561, 0.648420455776, 0.666797012803};
    const double confidence[3] = {0.395176498627, 0.216209396396, 0.411993778938};
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(bandhalfwidth(res, 1, false, true, at[j]), forecast[j], 1e-9) << at[j];
        EXPECT_NEAR(bandhalfwidth(res, 1, false, false, at[j]), confidence[j], 1e-9) << at[j];
    }
}

} // namespace

namespace {

// The change-point sampler on two series of 40 values with a step after row 22: the data are
// standardised per column, so the chain, its histogram and the standardised mean model are those
// of the plain data; the column means and standard deviations follow the move.
Tshownlist shownchangepoint(const TarrayDD& x) {
    setseed(-3);
    resetgasdev(0);
    setplatformseed(42);
    const Tchangepointresult r = computechangepoint(x, 40, 2, 6, 22000, nullptr);
    Tshownlist s;
    s.add("kmax", r.kmax).add("nupdated", double(r.nupdated)).add("nhistory", r.nhistory).add("avchp", r.avchp);
    s.addall("sd", r.colstd, 2, 1);
    for (int c = 1; c <= 40; ++c)
        s.add("histogram" + std::to_string(c), r.histogram[size_t(c)]);
    for (int j = 1; j <= 2; ++j)
        s.addall("model" + std::to_string(j) + ",", r.meanmodel[size_t(j)], 40, 0, 1);
    for (int h = 1; h <= r.nhistory; h += 50)
        s.add("loglik" + std::to_string(h), r.history[size_t(h)], 0, 1);
    return s;
}

class ChangepointOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(ChangepointOffsetScale, SameChain) {
    TarrayDD x = offsetscale::Tsweepdata(44).matrix(40, 2, 0, 0.5);
    for (size_t i = 23; i <= 40; ++i) {
        x[i][1] += 2;
        x[i][2] -= 1.5;
    }
    offsetscale::expectmoved(GetParam(), x, {1, 2}, shownchangepoint);
}

INSTANTIATE_TEST_SUITE_P(Sweep, ChangepointOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace

namespace {

// The generalized linear model of y on x with x at calendar years or UTM metres, or in another
// unit: the slope follows the unit of x (power -1), the deviance, the dispersion, the
// likelihood-ratio test and the number of iterations stay; the intercept moves.
struct Tglimcase {
    Tglimdistrib distrib;
    Tglimlink link;
    const char* name;
};

const Tglimcase glimcases[] = {
    {Tglimdistrib::normal, Tglimlink::identity, "normal"},
    {Tglimdistrib::poisson, Tglimlink::log, "Poisson"},
    {Tglimdistrib::binomial, Tglimlink::logit, "binomial"},
    {Tglimdistrib::gamma, Tglimlink::log, "gamma"},
};

Tshownlist shownglim(const Tglimcase& c, const TarrayD& x, const TarrayD& y) {
    Tglimmodel model;
    model.distrib = c.distrib;
    model.link = c.link;
    const Tglimresult r = glimfit(model, x, y, static_cast<int>(x.size()) - 1);
    Tshownlist s;
    s.add("ok", r.ok).addtext("message", r.message).add("iterations", r.iterations);
    s.add("a", r.a, -1).add("sea", r.sea, -1).add("phi", r.phi).add("deviance", r.deviance);
    s.add("pearson", r.pearson).add("loglik", r.loglik).add("G", r.G).addp("p", r.p);
    return s;
}

class GlimOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(GlimOffsetScale, SameFit) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(71);
    const TarrayD x = d.column(30);
    for (const Tglimcase& c : glimcases) {
        SCOPED_TRACE(c.name);
        TarrayD y = x;
        for (size_t i = 1; i <= 30; ++i) {
            const double eta = 0.5 + 0.6 * x[i] + 0.3 * d.next();
            y[i] = c.distrib == Tglimdistrib::normal     ? std::round(eta * 1e4) / 1e4
                   : c.distrib == Tglimdistrib::poisson  ? std::round(std::exp(eta))
                   : c.distrib == Tglimdistrib::binomial ? (eta > 0.5 ? 1 : 0)
                                                         : std::round(std::exp(eta) * 1e4) / 1e4;
        }
        const TarrayD mx = m.applied(x);
        offsetscale::expectsame(shownglim(c, m.restored(mx), y), shownglim(c, mx, y), m);
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, GlimOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace

namespace {

// Sums of sinusoids of y on x, both moved (times at calendar years or ages, y at a level): the
// amplitudes follow the unit of y, the periods that of x; the fit statistics (the AIC adds the
// raw chi-square, so only under shifts) and the searched period stay.
Tshownlist shownsinusoid(const TarrayD& x, const TarrayD& y, double unit, bool withaic) {
    const int n = static_cast<int>(x.size()) - 1;
    Tshownlist s;
    for (int phase : {sinfree, sincosines, sinsines}) {
        Tsinmodel model;
        model.numharms = 2;
        model.phase = phase;
        model.minx = *std::min_element(x.begin() + 1, x.end());
        model.maxx = *std::max_element(x.begin() + 1, x.end());
        model.pers[1] = 12.5 * unit;
        model.pers[2] = 4.0 * unit;
        Tsinstats st;
        s.add("err", sinusoidfit(x, y, n, model, st));
        s.add("chi2", st.chi2, 2).add("r2", st.r2).add("F", st.F).add("p", st.p, 0, 0.05);
        if (withaic)
            s.add("aic", st.aic);
        for (int k = 1; k <= 2; ++k) {
            // Compared on the scale of y's spread: y at 1e6 carries a rounding of 1e-10.
            s.add("amplitude" + std::to_string(k), sinusoidamplitude(model, k), 1, 1);
            if (phase == sinfree)
                s.add("phase" + std::to_string(k), sinusoidphase(model, k), 0, 1);
        }
        if (phase == sinfree) {
            s.add("search", sinusoidsearch(2, x, y, n, model));
            s.add("period", model.pers[2], 1);
        }
    }
    return s;
}

class SinusoidOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(SinusoidOffsetScale, SameFit) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(73);
    TarrayD x(41, 0.0), y(41, 0.0);
    for (size_t i = 1; i <= 40; ++i) {
        x[i] = std::round((i + 0.3 * d.next()) * 1e4) / 1e4;
        y[i] = std::round((2 * std::cos(6.283185307179586 * x[i] / 12.5 + 0.4) +
                           0.8 * std::sin(6.283185307179586 * x[i] / 4) + d.next(0, 0.3)) *
                          1e4) /
               1e4;
    }
    const TarrayD mx = m.applied(x, 1), my = m.applied(y, 2);
    const bool withaic = m.scale == 1;
    offsetscale::expectsame(shownsinusoid(m.restored(mx, 1), m.restored(my, 2), 1, withaic),
                            shownsinusoid(mx, my, m.scale, withaic), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, SinusoidOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace

namespace {

// Species packing along a gradient at calendar years or UTM metres, or in another unit: each
// taxon's maximum stays, its optimum moves with the gradient, its tolerance follows the unit.
Tshownlist shownspeciespack(const TarrayDD& a, const std::function<double(double)>& restore) {
    const Tspeciespackresult r = speciespack(a, 30, 3);
    Tshownlist s;
    s.add("minx", restore(r.minx), 0, 1).add("maxx", restore(r.maxx), 0, 1);
    for (size_t j = 1; j <= 3; ++j) {
        s.add("fitted", r.fitted[j]).add("maximum", r.avec[j]).add("optimum", restore(r.bvec[j]), 0, 1);
        s.add("tolerance", r.cvec[j], 1);
    }
    return s;
}

class SpeciespackOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(SpeciespackOffsetScale, SameCurves) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(75);
    TarrayDD a = makematrix(30, 4);
    for (size_t i = 1; i <= 30; ++i) {
        a[i][1] = std::round((double(i) / 3 + 0.2 * d.next()) * 1e4) / 1e4;
        for (size_t j = 1; j <= 3; ++j)
            a[i][j + 1] = std::round((20 * std::exp(-std::pow(a[i][1] - 2.5 * double(j), 2) / (2 * 1.5 * 1.5)) +
                                      std::fabs(d.next())) *
                                     1e4) /
                          1e4;
    }
    const std::vector<int> roles = {1, 0};
    const TarrayDD moved = m.applied(a, roles);
    offsetscale::expectsame(shownspeciespack(m.restored(moved, roles), [](double v) { return v; }),
                            shownspeciespack(moved, [&](double v) { return m.restored(v); }), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, SpeciespackOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace

namespace {

// The nonlinear fit window's models that do not depend on the origin of x: the line (slope), the
// parabola (its x² coefficient) with x and y moved, and the Gaussian (maximum, centre moving with
// x, width following its unit) with x moved and y rescaled; their Akaike values compared under
// shifts only (the residual sum of squares carries the unit of y squared).
Tshownlist shownnonlinear(int code, const TarrayD& x, const TarrayD& y, const Tmove& m, bool moved) {
    const int n = static_cast<int>(x.size()) - 1;
    const Tnlfitresult f = nonlinearfit(code, x, y, n, false, nlranges(x, y, n));
    Tshownlist s;
    s.add("err", f.err).addtext("message", f.message).add("calllimit", f.calllimit);
    bool defined = false;
    const double aic = nlakaike(code, f.p, x, y, n, false, defined);
    s.add("aicdefined", defined);
    // The parabola's values come from its coefficients in x itself, as the window shows them:
    // beyond x ~ 1e4 a·x² and b·x cancel to the residuals' size, so its Akaike value is compared
    // at the smaller shift only.
    if (m.scale == 1 && !(code == 1 && m.offset > 1e4))
        s.add("aic", aic, 0, 1);
    if (code == 0)
        s.add("slope", f.p.a);
    else if (code == 1)
        s.add("x2", f.p.a, -1);
    else
        s.add("maximum", f.p.a, 1)
            .add("centre", moved ? m.restored(f.p.b) : f.p.b, 0, 1)
            .add("width", std::fabs(f.p.c), 1);
    return s;
}

class NonlinearOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(NonlinearOffsetScale, SameCurves) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(79);
    TarrayD x(31, 0.0), y(31, 0.0), g(31, 0.0);
    for (size_t i = 1; i <= 30; ++i) {
        x[i] = std::round((double(i) / 3 + 0.1 * d.next()) * 1e4) / 1e4;
        y[i] = std::round((0.3 * (x[i] - 5) * (x[i] - 5) + 0.5 * x[i] + d.next(0, 0.3)) * 1e4) / 1e4;
        g[i] = std::round((8 * std::exp(-(x[i] - 5.5) * (x[i] - 5.5) / (2 * 1.8 * 1.8)) + d.next(0, 0.2)) * 1e4) / 1e4;
    }
    for (int code : {0, 1}) {
        SCOPED_TRACE(code);
        const TarrayD mx = m.applied(x, 1), my = m.applied(y, 2);
        offsetscale::expectsame(shownnonlinear(code, m.restored(mx, 1), m.restored(my, 2), m, false),
                                shownnonlinear(code, mx, my, m, true), m);
    }
    SCOPED_TRACE("Gaussian");
    const TarrayD mx = m.applied(x, 1), mg = m.applied(g, 3);
    offsetscale::expectsame(shownnonlinear(8, m.restored(mx, 1), m.restored(mg, 3), m, false),
                            shownnonlinear(8, mx, mg, m, true), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, NonlinearOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace
