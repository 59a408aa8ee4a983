/*
 * Standardises x and centres y, solves for the coefficients in the scaled variable, then expands
 * them to raw powers of x. The work is in long double, and the result record carries the
 * coefficients with the fit statistics. A caller must look at err before using the rest, since the
 * steps after the decomposition run whatever it reports. The evaluation function reads the same
 * record, so curve and residuals share one set of coefficients.
 */
#include "analyses/model/polynomial.h"

#include "numlib/distributions.h"
#include "numlib/stats.h"
#include "numlib/svdfit.h"

Tpolyresult polynomialfit(const TarrayD& x, const TarrayD& y, int N, int order) {
    Tpolyresult r;
    const int k = order, ma = k + 1;
    r.order = k;
    const double xbar = vecmean(x), ybar = vecmean(y), s = vecstd(x);
    TarrayE z(static_cast<size_t>(N + 1), 0.0L), c(static_cast<size_t>(N + 1), 0.0L);
    for (int i = 1; i <= N; ++i) {
        z[static_cast<size_t>(i)] = (static_cast<long double>(x[static_cast<size_t>(i)]) - xbar) / s;
        c[static_cast<size_t>(i)] = static_cast<long double>(y[static_cast<size_t>(i)]) - ybar;
    }
    TarrayE a(static_cast<size_t>(ma + 1), 0.0L), w(static_cast<size_t>(ma + 1), 0.0L);
    TarrayEE u(static_cast<size_t>(N + 1), TarrayE(static_cast<size_t>(ma + 1), 0.0L));
    TarrayEE v(static_cast<size_t>(ma + 1), TarrayE(static_cast<size_t>(ma + 1), 0.0L));
    // The power basis 1, z, z², …
    const auto func = [ma](long double zi, TarrayE& afunc) {
        afunc[1] = 1;
        for (int j = 2; j <= ma; ++j)
            afunc[static_cast<size_t>(j)] = zi * afunc[static_cast<size_t>(j - 1)];
    };
    double chisq = 0, r2 = 0, F = 0;
    svdfit(z, c, N, a, ma, u, v, w, chisq, r2, F, func, r.err);

    // Back to the raw abscissa by binomial expansion of each a_j·((x - x̄)/s)^j.
    const long double m = xbar, sl = s;
    // Each block rescales its own coefficient, then adds its lower-order terms to coefficients
    // already in raw units, so the blocks must run in ascending order. With m = 3, s = 2 and a
    // scaled a[3] of 4, a[3] becomes 1 and (x - 3)² adds 9 to a[1] and -6 to a[2].
    if (k >= 1) {
        a[2] = a[2] / sl;
        a[1] = a[1] - a[2] * m;
    }
    if (k >= 2) {
        a[3] = a[3] / (sl * sl);
        a[1] = a[1] + a[3] * m * m;
        a[2] = a[2] - 2 * a[3] * m;
    }
    if (k >= 3) {
        a[4] = a[4] / (sl * sl * sl);
        a[1] = a[1] - a[4] * m * m * m;
        a[2] = a[2] + 3 * a[4] * m * m;
        a[3] = a[3] - 3 * a[4] * m;
    }
    if (k >= 4) {
        a[5] = a[5] / (sl * sl * sl * sl);
        a[1] = a[1] + a[5] * m * m * m * m;
        a[2] = a[2] - 4 * a[5] * m * m * m;
        a[3] = a[3] + 6 * a[5] * m * m;
        a[4] = a[4] - 4 * a[5] * m;
    }
    if (k == 5) {
        a[6] = a[6] / (sl * sl * sl * sl * sl);
        a[1] = a[1] - a[6] * m * m * m * m * m;
        a[2] = a[2] + 5 * a[6] * m * m * m * m;
        a[3] = a[3] - 10 * a[6] * m * m * m;
        a[4] = a[4] + 10 * a[6] * m * m;
        a[5] = a[5] - 5 * a[6] * m;
    }
    a[1] = a[1] + ybar;
    for (int j = 1; j <= ma; ++j)
        r.a[j] = a[static_cast<size_t>(j)];

    r.chi2 = chisq;
    r.r2 = r2;
    // The two conditions differ by one: N = 4 with order 2 has ma = 3, so the AICc denominator is
    // 0 while F still has one error degree of freedom.
    if (N - ma - 1 > 0) {
        r.aiccdefined = true;
        r.aicc = 2.0 * ma + chisq + 2.0 * ma * (ma + 1) / (N - ma - 1);
        r.aic = 2.0 * ma + chisq;
    }
    if (N - k - 1 > 0) {
        r.Fdefined = true;
        r.F = F;
        const double df2 = N - k - 1;
        r.p = betai(df2 / 2, k / 2.0, df2 / (df2 + k * F));
    }
    return r;
}

double polyvalue(const Tpolyresult& fit, double x) {
    long double s = 0, power = 1;
    for (int j = 1; j <= fit.order + 1; ++j) {
        s += fit.a[j] * power;
        power *= x;
    }
    return static_cast<double>(s);
}
