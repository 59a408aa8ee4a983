/*
 * Splits a sample into groups by expectation-maximisation. The sample is sorted and reduced to
 * distinct values with counts, then iterated from several random starts, of which the one with the
 * highest log-likelihood is kept. Each round checks the parameters first, computes densities and
 * the log-likelihood, and then derives new parameters from them. A separate function gives the
 * full densities for display, including the constants that the iteration leaves out.
 */
#include "analyses/model/mixture.h"

#include <cmath>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

// A new class opens when a value differs from its predecessor, which is why the order matters: 2,
// 2, 5 gives x = 2, 5 with n = 2, 1 and m = 2, while 2, 5, 2 would yield the value 2 twice.
Tmixdata mixgroup(const TarrayD& vec, int N) {
    Tmixdata d;
    d.limit = N;
    d.x.assign(1, 0.0);
    d.n.assign(1, 0.0);
    for (int i = 1; i <= N; ++i) {
        const double v = vec[static_cast<size_t>(i)];
        if (i == 1 || v != vec[static_cast<size_t>(i - 1)]) {
            d.x.push_back(v);
            d.n.push_back(0);
        }
        d.n.back() += 1;
    }
    d.m = static_cast<int>(d.x.size()) - 1;
    return d;
}

namespace {

// Takes the first and last class as the range of the data, relying on ascending x. The first
// violation found decides the code, and the pairwise comparison of means comes after all
// single-group checks have passed.
int mixcheck(const Tmixdata& d, int a, int g, const TarrayD& alpha, const TarrayD& mu, const TarrayD& sigma) {
    const double lo = d.x[1], hi = d.x[static_cast<size_t>(d.m)];
    for (int i = 1; i <= g; ++i) {
        const auto k = static_cast<size_t>(i);
        if (alpha[k] > 1 || alpha[k] <= 0)
            return mixbadproportion;
        if (mu[k] > hi || mu[k] < lo)
            return mixbadmean;
        if (a == mixnormal && sigma[k] <= 0)
            return mixbadsigma;
    }
    if (a == mixnormal)
        for (int i = 1; i <= g; ++i)
            for (int k = i + 1; k <= g; ++k)
                if (mu[static_cast<size_t>(i)] == mu[static_cast<size_t>(k)])
                    return sigma[static_cast<size_t>(i)] != sigma[static_cast<size_t>(k)] ? mixequalmeans
                                                                                          : mixequalgroups;
    return 0;
}

} // namespace

void mixture(const Tmixdata& d, int a, int g, TarrayD& alpha, TarrayD& mu, TarrayD& sigma, double tol, double& logl,
             int& counter, int& ifault) {
    const int m = d.m;
    const double N = d.limit;
    ifault = 0;
    counter = 0;
    double previous = 0;
    TarrayDD f(static_cast<size_t>(m + 1), TarrayD(static_cast<size_t>(g + 1), 0.0));
    TarrayD h(static_cast<size_t>(m + 1), 0.0), nalpha(static_cast<size_t>(g + 1), 0.0), nmu = nalpha, nsigma = nalpha;
    bool again = true;
    while (again && ifault == 0) {
        if (counter >= mixmaxiterations) {
            ifault = mixcapped;
            break;
        }
        ++counter;
        ifault = mixcheck(d, a, g, alpha, mu, sigma);
        if (ifault != 0)
            break;
        // E-step.
        for (int i = 1; i <= g; ++i) {
            const auto k = static_cast<size_t>(i);
            // Classes must be visited in ascending order because the Poisson term is built from
            // the one before: with mu = 2 and smallest value 0 the entries are e^-2, 2 e^-2 and 4
            // e^-2. The missing factorials are the same for every group and cancel in the weights.
            for (int j = 1; j <= m; ++j) {
                const auto r = static_cast<size_t>(j);
                const double x = d.x[r];
                double v;
                if (a == mixnormal) {
                    // The omitted 1/sqrt(2 pi) is common to all groups and cancels in the weights
                    // f / h, so the estimates do not depend on it.
                    const double z = (x - mu[k]) / sigma[k];
                    v = std::exp(-z * z / 2) / sigma[k];
                } else if (a == mixexponential)
                    v = std::exp(-x / mu[k]) / mu[k];
                else
                    v = j == 1 ? std::pow(mu[k], d.x[1]) * std::exp(-mu[k]) : f[r - 1][k] * mu[k];
                f[r][k] = v;
            }
        }
        double l = 0;
        for (int j = 1; j <= m; ++j) {
            const auto r = static_cast<size_t>(j);
            double s = 0;
            for (int i = 1; i <= g; ++i)
                s += alpha[static_cast<size_t>(i)] * f[r][static_cast<size_t>(i)];
            h[r] = s;
            l += d.n[r] * std::log(s);
        }
        // A class of mixture density 0 has no logarithm, and its weights would divide by 0.
        for (int j = 1; j <= m && ifault == 0; ++j)
            if (!(h[static_cast<size_t>(j)] > 0))
                ifault = mixbadproportion;
        if (ifault != 0)
            break;
        // Assigned after the density check, so a failing round leaves the value of the last good
        // one.
        logl = l;
        // M-step.
        double others = 0;
        for (int i = 1; i <= g; ++i) {
            const auto k = static_cast<size_t>(i);
            double W = 0, sx = 0, ss = 0;
            for (int j = 1; j <= m; ++j) {
                const auto r = static_cast<size_t>(j);
                // The weight leaves out alpha, which would cancel in the quotients for mean and
                // deviation; it is multiplied in when the new proportion is formed. If all groups
                // have the same density, h equals f, W becomes N and alpha stays as it was.
                const double w = f[r][k] * d.n[r] / h[r];
                W += w;
                sx += w * d.x[r];
                // The squares are taken about the mean this round began with, since the new one is
                // known only after the loop.
                if (a == mixnormal)
                    ss += w * (d.x[r] - mu[k]) * (d.x[r] - mu[k]);
            }
            nmu[k] = sx / W;
            // The last group receives the remainder, which makes the proportions add up to 1; a
            // single group gets exactly 1.
            if (i < g) {
                nalpha[k] = alpha[k] * W / N;
                others += nalpha[k];
            } else
                nalpha[k] = 1 - others;
            nsigma[k] = a == mixnormal ? std::sqrt(ss / W) : sigma[k];
        }
        // The new parameters are still copied after the final comparison, so on convergence they
        // are one M-step ahead of the logl returned.
        again = std::fabs(previous - logl) > tol;
        previous = logl;
        for (int i = 1; i <= g; ++i) {
            const auto k = static_cast<size_t>(i);
            alpha[k] = nalpha[k];
            mu[k] = nmu[k];
            sigma[k] = nsigma[k];
        }
    }
}

Tmixresult mixturecompute(TarrayD& vec, int N, int g, int a, TarrayD& pk, TarrayD& mk, TarrayD& sk) {
    // This reorders the caller's vector; whoever needs the original order must keep a copy
    // beforehand.
    heapsort(N, vec);
    const Tmixdata d = mixgroup(vec, N);
    const double lo = vec[1], hi = vec[static_cast<size_t>(N)], s = vecstd(vec);
    Tmixresult r;
    double best = -2147483647.0;
    TarrayD alpha(static_cast<size_t>(g + 1), 0.0), mu = alpha, sigma = alpha;
    for (int start = 1; start <= 5; ++start) {
        {
            Tplatformdraws draws;
            for (int i = 1; i <= g; ++i) {
                const auto k = static_cast<size_t>(i);
                alpha[k] = 1.0 / g;
                mu[k] = lo + draws.uniform() * (hi - lo);
                sigma[k] = s / g;
            }
        }
        // Equal to the initial best, so a start that stops before its first E-step fails the
        // strict comparison below and is not accepted.
        double logl = -2147483647.0;
        int counter = 0, ifault = 0;
        mixture(d, a, g, alpha, mu, sigma, 0.00001, logl, counter, ifault);
        if (ifault != mixbadsigma && logl > best) {
            pk = alpha;
            mk = mu;
            sk = sigma;
            best = logl;
            r.failed = false;
        }
    }
    if (!r.failed) {
        r.logl = best;
        // Counts a proportion and a mean per group, plus a deviation for the normal model. With N
        // = 20 and two normal groups k is 6, the divisor 13 and the correction 84 / 13, about 6.5.
        const int k = a == mixnormal ? 3 * g : 2 * g;
        r.aicdefined = N - k - 1 > 0;
        if (r.aicdefined)
            r.aicc = -2 * best + 2 * k + 2.0 * k * (k + 1) / (N - k - 1);
    }
    return r;
}

double mixdensity(int a, double p, double mu, double sigma, double x) {
    if (a == mixnormal) {
        const double s2 = sigma * sigma;
        if (!(s2 > 0))
            return 0;
        return p * std::exp(-(x - mu) * (x - mu) / (2 * s2)) / std::sqrt(2 * M_PI * s2);
    }
    if (a == mixexponential)
        return p * std::exp(-x / mu) / mu;
    // Working with logarithms avoids overflow of the power and the factorial at large x, and gives
    // a value between whole numbers too, which the plotted curves need.
    return p * std::exp(x * std::log(mu) - mu - lngamma9(x + 1));
}
