/*
 * Fits a generalised linear model with one predictor by iteratively reweighted least squares. The
 * model methods supply the link, its inverse and derivative, the variance and the deviance;
 * glimfit turns them into weights and a working response, solves a weighted line and repeats until
 * the deviance settles. A second fit without x then gives the reference deviance for the test of
 * the slope. The methods are const but share the model's logerror flag, which glimfit clears once
 * at the start and must read after the calls that can raise it. Data are used from index 1.
 */
#include "analyses/model/glim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/distributions.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"

namespace {

size_t gx(int i) { return static_cast<size_t>(i); }

const char* const glimlogmessage = "Logarithm of a non-positive value (negative mean or count) - the model cannot be "
                                   "fitted to these data";

// Natural logarithm that reports a non-positive argument instead of giving NaN.
double glimlog(double v, bool& logerror) {
    // The negated test also catches NaN. The 0 returned is only a placeholder that keeps the sums
    // finite until glimfit reads the flag.
    if (!(v > 0)) {
        logerror = true;
        return 0;
    }
    return std::log(v);
}

// The guards of the model functions: a value exactly 0 (or not above 0) becomes 1e-9, exactly 1
// (or not below 1) becomes 0.999999999.
double glimnonzero(double v) { return v == 0 ? 1e-9 : v; }
// Unlike glimnonzero this also lifts negative values, so a logarithm taken after it does not raise
// logerror.
double glimpositive(double v) { return v <= 0 ? 1e-9 : v; }
double glimproportion(double v) { return v == 1 ? 0.999999999 : glimnonzero(v); }

} // namespace

double Tglimmodel::linkfun(double mu) const {
    switch (link) {
    case Tglimlink::identity:
        return mu;
    case Tglimlink::reciprocal:
        return 1 / mu;
    case Tglimlink::log:
        // Only an exact 0 is lifted; a negative mean passes the guard and is reported by glimlog.
        return glimlog(glimnonzero(mu), logerror);
    case Tglimlink::logit:
        // Both ends are clamped to keep the logit finite: a mean of 1 gives about 20.7, a mean of
        // 0 about -20.7.
        mu = mu >= 1 ? 0.999999999 : glimpositive(mu);
        return std::log(mu / (1 - mu));
    }
    return mu;
}

double Tglimmodel::linkinvfun(double eta) const {
    switch (link) {
    case Tglimlink::identity:
        return eta;
    case Tglimlink::reciprocal:
        return 1 / eta;
    case Tglimlink::log:
        return std::exp(eta);
    case Tglimlink::logit:
        return eta > 1000 ? 1.0 : std::exp(eta) / (1 + std::exp(eta));
    }
    return eta;
}

// The derivative of the link with respect to the mean. The guards keep the divisions finite at a
// mean of 0 and, for the logit, of 1.
double Tglimmodel::linkderivfun(double mu) const {
    mu = glimnonzero(mu);
    switch (link) {
    case Tglimlink::identity:
        return 1;
    case Tglimlink::reciprocal:
        return -1 / (mu * mu);
    case Tglimlink::log:
        return 1 / mu;
    case Tglimlink::logit:
        mu = glimproportion(mu);
        return 1 / (mu * (1 - mu));
    }
    return 1;
}

double Tglimmodel::varfun(double mu) const {
    double v = 1;
    switch (distrib) {
    case Tglimdistrib::normal:
        v = 1;
        break;
    case Tglimdistrib::gamma:
        v = mu * mu;
        break;
    case Tglimdistrib::binomial:
        v = mu * (1 - mu) / 1.0;
        break;
    case Tglimdistrib::poisson:
        v = mu;
        break;
    }
    // The weights divide by this value, so it may not be 0. A binomial mean of 1 yields 1e-9 here;
    // with the logit derivative of about 1e9 the weight becomes about 1e-9.
    return glimnonzero(v);
}

double Tglimmodel::devfun(double mu, double y) const {
    switch (distrib) {
    case Tglimdistrib::normal:
        return (y - mu) * (y - mu);
    case Tglimdistrib::gamma:
        mu = glimnonzero(mu);
        return 2 * ((y - mu) / mu - glimlog(y / mu, logerror));
    case Tglimdistrib::binomial: {
        mu = glimproportion(mu);
        const double n = 1;
        // The added 1 keeps the logarithm finite where its factor is 0. For y = 0 and mu = 0.2 the
        // first term vanishes and the result is 2 log(1/0.8), about 0.446.
        return 2 * n *
               (y * std::log((y + (y == 0 ? 1 : 0)) / mu) + (1 - y) * std::log((1 - y + (y == 1 ? 1 : 0)) / (1 - mu)));
    }
    case Tglimdistrib::poisson:
        mu = glimpositive(mu);
        y = glimpositive(y);
        return 2 * (y * std::log(y / mu) - (y - mu));
    }
    return 0;
}

// The squared residual divided by the variance at the fitted mean; glimfit sums it into the
// Pearson statistic. Poisson with y = 3 and mu = 2 gives 0.5.
double Tglimmodel::sqresidfun(double mu, double y) const {
    switch (distrib) {
    case Tglimdistrib::normal:
        return (y - mu) * (y - mu);
    case Tglimdistrib::gamma:
        mu = glimnonzero(mu);
        return ((y - mu) / mu) * ((y - mu) / mu);
    case Tglimdistrib::binomial:
        mu = glimproportion(mu);
        return (y - mu) * (y - mu) / (mu * (1 - mu) / 1.0);
    case Tglimdistrib::poisson:
        mu = glimpositive(mu);
        return (y - mu) * (y - mu) / mu;
    }
    return 0;
}

// Starting mean for the iterations. Binomial values are pulled inwards, 0 to 0.25 and 1 to 0.75,
// so that the logit starts well inside its range.
double Tglimmodel::initfun(double y) const {
    if (distrib == Tglimdistrib::binomial)
        return (1.0 * y + 0.5) / (1.0 + 1);
    return y;
}

Tglimresult glimfit(const Tglimmodel& model, const TarrayD& x, const TarrayD& y, int N) {
    Tglimresult r;
    model.logerror = false;
    for (int i = 1; i <= N; ++i) {
        const double yi = y[gx(i)];
        if (model.distrib == Tglimdistrib::gamma && yi <= 0)
            r.message = "Gamma distribution requires positive, non-zero y values";
        else if (model.distrib == Tglimdistrib::binomial && (yi < 0 || yi > 1))
            r.message = "Binomial distribution requires values between 0 and 1 inclusive";
        else if (model.link == Tglimlink::reciprocal && yi == 0)
            r.message = "Reciprocal link requires non-zero values";
        if (!r.message.empty())
            return r;
    }
    TarrayD mu(gx(N + 1), 0.0), eta(gx(N + 1), 0.0), w(gx(N + 1), 0.0), z(gx(N + 1), 0.0);
    for (int i = 1; i <= N; ++i) {
        mu[gx(i)] = model.initfun(y[gx(i)]);
        eta[gx(i)] = model.linkfun(mu[gx(i)]);
    }
    double dold = 1, delta = 1;
    int t = 0;
    // The weighted least-squares line of each iteration from sums of x and z about their weighted
    // means (the normal equations of raw sums lose every digit for x at calendar years or UTM
    // metres); c11 and c22 are the diagonal of the inverse of the cross-product matrix.
    double a = 0, b = 0, c11 = 0, c22 = 0, xmin = x[1], xmax = x[1];
    for (int i = 1; i <= N; ++i) {
        xmin = std::min(xmin, x[gx(i)]);
        xmax = std::max(xmax, x[gx(i)]);
    }
    const double xrange = xmax - xmin;
    while (std::fabs(delta) > 1e-6 && t < 100) {
        // Catches a logarithm error from the starting values or from the previous pass; the same
        // test after the loop covers the last pass.
        if (model.logerror) {
            r.message = glimlogmessage;
            return r;
        }
        double sw = 0, swx = 0, swz = 0;
        for (int i = 1; i <= N; ++i) {
            const double g = model.linkderivfun(mu[gx(i)]);
            // Weight and working response linearise the link around the current mean. For Poisson
            // with log link, y = 3 and mu = 2: g = 0.5, w = 1/(0.25 * 2) = 2, z = 0.5 + log 2,
            // about 1.193.
            w[gx(i)] = 1 / (g * g * model.varfun(mu[gx(i)]));
            z[gx(i)] = (y[gx(i)] - mu[gx(i)]) * g + eta[gx(i)];
            sw += w[gx(i)];
            swx += w[gx(i)] * x[gx(i)];
            swz += w[gx(i)] * z[gx(i)];
        }
        const double xw = swx / sw, zw = swz / sw;
        double sxx = 0, sxz = 0;
        for (int i = 1; i <= N; ++i) {
            const double dx = x[gx(i)] - xw;
            sxx += w[gx(i)] * dx * dx;
            sxz += w[gx(i)] * dx * (z[gx(i)] - zw);
        }
        // No weight, or a weighted spread of x within the rounding of the weights times the squared
        // range of x (the weight sits on one value of x): the system is singular.
        if (!(sw > 0) || !(sxx > std::numeric_limits<double>::epsilon() * sw * xrange * xrange)) {
            // This refusal is shown directly and leaves r.message empty, so callers must test ok
            // rather than the message.
            nlmessage("Error in Gauss - ill conditioned matrix");
            return r;
        }
        a = sxz / sxx;
        b = zw - a * xw;
        c22 = 1 / sxx;
        c11 = 1 / sw + xw * xw / sxx;
        double d = 0;
        for (int i = 1; i <= N; ++i) {
            // Computed from the weighted centre, not as b + a x, which would cancel large terms
            // when x lies far from 0.
            eta[gx(i)] = zw + a * (x[gx(i)] - xw);
            mu[gx(i)] = model.linkinvfun(eta[gx(i)]);
        }
        for (int i = 1; i <= N; ++i)
            d += model.devfun(mu[gx(i)], y[gx(i)]);
        delta = d - dold;
        dold = d;
        ++t;
    }
    r.iterations = t;
    if (t >= 100) {
        r.message = "IRLS did not converge within maximum number of iterations";
        return r;
    }
    if (model.logerror) {
        r.message = glimlogmessage;
        return r;
    }
    const int df = N - 2;
    r.b = b;
    r.a = a;
    for (int i = 1; i <= N; ++i) {
        r.pearson += model.sqresidfun(mu[gx(i)], y[gx(i)]);
        r.deviance += model.devfun(mu[gx(i)], y[gx(i)]);
    }
    // Binomial and Poisson variances are fixed by the mean, so phi is 1. Otherwise it is
    // estimated: a Pearson sum of 12 with N = 8 gives 2 and widens the standard errors by the
    // square root of 2.
    const bool assumed = model.distrib == Tglimdistrib::binomial || model.distrib == Tglimdistrib::poisson;
    r.phi = assumed ? 1.0 : r.pearson / df;
    r.sea = std::sqrt(c22 * r.phi);
    r.seb = std::sqrt(c11 * r.phi);
    r.loglik = -r.deviance / (2 * r.phi);
    const double d0 = dev_interceptonly(model, y, N);
    if (model.logerror) {
        r.message = glimlogmessage;
        return r;
    }
    r.G = (d0 - r.deviance) / r.phi;
    // Rounding and the stopping tolerance can leave the difference slightly below 0 when x
    // explains nothing; gammq needs a non-negative argument.
    if (r.G < 0)
        r.G = 0;
    // Upper tail of chi-square with one degree of freedom, for the one slope: G = 3.84 gives p of
    // about 0.05.
    r.p = gammq(0.5, r.G / 2);
    r.ok = true;
    return r;
}

// The same iteration without x. It does not clear logerror, so an error raised here stays visible
// to glimfit, which tests the flag after the call.
double dev_interceptonly(const Tglimmodel& model, const TarrayD& y, int N) {
    TarrayD mu(gx(N + 1), 0.0), eta(gx(N + 1), 0.0), w(gx(N + 1), 0.0), z(gx(N + 1), 0.0);
    for (int i = 1; i <= N; ++i) {
        mu[gx(i)] = model.initfun(y[gx(i)]);
        eta[gx(i)] = model.linkfun(mu[gx(i)]);
    }
    double dold = 1, delta = 1;
    int t = 0;
    while (std::fabs(delta) > 1e-6 && t < 100) {
        double sw = 0, swz = 0;
        for (int i = 1; i <= N; ++i) {
            const double g = model.linkderivfun(mu[gx(i)]);
            w[gx(i)] = 1 / (g * g * model.varfun(mu[gx(i)]));
            z[gx(i)] = (y[gx(i)] - mu[gx(i)]) * g + eta[gx(i)];
            sw += w[gx(i)];
            swz += w[gx(i)] * z[gx(i)];
        }
        // With only an intercept the weighted least-squares solution is the weighted mean of z, so
        // all observations get the same eta and mean.
        const double beta0 = swz / sw;
        const double m = model.linkinvfun(beta0);
        double d = 0;
        for (int i = 1; i <= N; ++i) {
            eta[gx(i)] = beta0;
            mu[gx(i)] = m;
        }
        for (int i = 1; i <= N; ++i)
            d += model.devfun(mu[gx(i)], y[gx(i)]);
        delta = d - dold;
        dold = d;
        ++t;
    }
    double d = 0;
    for (int i = 1; i <= N; ++i)
        d += model.devfun(mu[gx(i)], y[gx(i)]);
    return d;
}
