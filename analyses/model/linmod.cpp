/*
 * Fits a straight line to pairs of columns by least squares, reduced major axis, major axis,
 * robust or Prais regression, with tests and confidence limits. oneregress drives one pair: it
 * clears the old results, takes logarithms if asked, checks the data, calls fitline, bootstraps
 * the limits, derives the statistics and ends with a permutation test. Results go into vectors
 * indexed by regression number, which bandhalfwidth reads later, so a pair must be fitted before
 * its band is drawn. Data vectors are used from index 1, with element 0 as filler. Messages and
 * progress leave through optional hooks.
 */
#include "analyses/model/linmod.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "analyses/model/fastlts.h"
#include "analyses/model/linresiduals.h"
#include "numlib/distributions.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace linmod {

namespace {

// With 1999 sorted replicates, ranks 50 and 1950 are the 2.5% and 97.5% points, as 0.025 · 2000 =
// 50. The ranks are written out in bootstrap and have to change together with this number.
constexpr int linbootreplicates = 1999;
constexpr int linboottries = 9999; // tries 1 .. 9998
// Together with the observed order this makes 10000 arrangements, the divisor in permutationp.
constexpr int linpermutations = 9999;

void linsay(const Tlinmodhooks& hooks, const std::string& text) {
    if (hooks.message)
        hooks.message(text);
}

double linsumsq(const TarrayD& v, int n) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += v[static_cast<size_t>(i)] * v[static_cast<size_t>(i)];
    return s;
}

double linsumprod(const TarrayD& x, const TarrayD& y, int n) {
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
    return s;
}

// Sum of squared deviations from the mean (about 0 when uncentred) of v[1..n].
double linsquares(const TarrayD& v, int n, bool uncentred) {
    if (uncentred)
        return linsumsq(v, n);
    double m = 0.0;
    for (int i = 1; i <= n; ++i)
        m += v[static_cast<size_t>(i)];
    m /= n;
    double s = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = v[static_cast<size_t>(i)] - m;
        s += d * d;
    }
    return s;
}

// Standard error of the least-squares slope b of a line through the origin: the residual mean
// square over n - 1 degrees of freedom divided by the sum of squares of x.
double linoriginse(const TarrayD& x, const TarrayD& y, int n, double b) {
    double sse = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double e = y[static_cast<size_t>(i)] - b * x[static_cast<size_t>(i)];
        sse += e * e;
    }
    return std::sqrt(sse / (n - 1) / linsumsq(x, n));
}

// The ordinary least-squares line of numlib, unweighted. Through the origin the slope's standard
// error is the least-squares one (linoriginse): numlib's form |b| sqrt((1 - r0^2)/(n - 1)) is that
// value times |r0|.
bool linols(const TarrayD& x, const TarrayD& y, int n, bool zero, double& a, double& b, double& siga, double& sigb) {
    const TarrayD nosig;
    double chi2 = 0.0, q = 0.0;
    bool err = false;
    linfit(x, y, n, nosig, false, a, b, siga, sigb, chi2, q, zero, err);
    if (!err && zero)
        sigb = linoriginse(x, y, n, b);
    return !err;
}

// Refit of a bootstrap replicate by the method; false when the replicate fails.
bool linrefit(const TarrayD& x, const TarrayD& y, int n, const Tlinmodsettings& s, double& a, double& b) {
    const bool zero = s.zero;
    switch (s.method) {
    case Tlinmethod::ols: {
        double sa = 0.0, sb = 0.0;
        return linols(x, y, n, zero, a, b, sa, sb);
    }
    case Tlinmethod::robust: {
        bool ltserr = false;
        // fastlts takes the slope before the intercept, the reverse of linols.
        fastlts(x, y, n, b, a, ltserr, zero, true);
        return !ltserr;
    }
    case Tlinmethod::rma:
    case Tlinmethod::ma: {
        // Through the origin the means stay 0, so the sums below become raw sums of squares and
        // products.
        double mx = 0.0, my = 0.0;
        if (!zero) {
            for (int i = 1; i <= n; ++i) {
                mx += x[static_cast<size_t>(i)];
                my += y[static_cast<size_t>(i)];
            }
            mx /= n;
            my /= n;
        }
        double sxx = 0.0, syy = 0.0, sxy = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double dx = x[static_cast<size_t>(i)] - mx, dy = y[static_cast<size_t>(i)] - my;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
        }
        const double vx = sxx / (n - 1), vy = syy / (n - 1), c = sxy / (n - 1);
        if (s.method == Tlinmethod::rma) {
            // A resample can draw the same point n times, which leaves no variance; such a
            // replicate is dropped and bootstrap draws another.
            if (vx == 0.0 || vy == 0.0)
                return false;
            b = std::sqrt(vy) / std::sqrt(vx);
            // The ratio of standard deviations is positive, so the direction of the line has to
            // come from the covariance.
            if (veccov(x, y, n) < 0.0)
                b = -b;
        } else {
            // maslope divides by c, so a zero covariance is refused as well.
            if (vx == 0.0 || vy == 0.0 || c == 0.0)
                return false;
            b = maslope(vx, vy, c);
        }
        a = zero ? 0.0 : my - b * mx;
        return true;
    }
    case Tlinmethod::prais:
        break;
    }
    return false;
}

// The cross product d'e of two columns over rows 1..n.
double lindot(const TarrayD& d, const TarrayD& e, int n) { return linsumprod(d, e, n); }

} // namespace

// Sized numreg + 1 because regressions count from 1. A field added to this list also belongs in
// clearpair, or a refit could leave its old value standing.
void Tlinmodresults::resize(int numreg) {
    const auto size = static_cast<size_t>(numreg + 1);
    for (TarrayD* v :
         {&avec,     &bvec,  &sigavec, &sigbvec, &alovec,     &ahivec,    &blovec,     &bhivec,     &atvec,
          &apvec,    &rvec,  &tvec,    &pvec,    &ppermutvec, &rhovec,    &minxvec,    &maxxvec,    &meanxvec,
          &meanyvec, &sxvec, &sxxvec,  &s2vec,   &SEEvec,     &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
        v->assign(size, MISSING);
    n1vec.assign(size, 0);
    fitted.assign(size, 0);
}

// oneregress calls this first, so a pair that fails a check shows MISSING and not the numbers of
// an earlier run.
void Tlinmodresults::clearpair(int k) {
    const auto i = static_cast<size_t>(k);
    for (TarrayD* v :
         {&avec,     &bvec,  &sigavec, &sigbvec, &alovec,     &ahivec,    &blovec,     &bhivec,     &atvec,
          &apvec,    &rvec,  &tvec,    &pvec,    &ppermutvec, &rhovec,    &minxvec,    &maxxvec,    &meanxvec,
          &meanyvec, &sxvec, &sxxvec,  &s2vec,   &SEEvec,     &durbinvec, &durbinpvec, &breuschvec, &breuschpvec})
        (*v)[i] = MISSING;
    n1vec[i] = 0;
    fitted[i] = 0;
}

void Tlinscratch::resize(int numreg) {
    const auto size = static_cast<size_t>(numreg + 1);
    for (TarrayD* v : {&s2xi, &s2yi, &sxyi, &sumxx, &sumyy, &sumxy, &sumx, &sumy})
        v->assign(size, 0.0);
    n.assign(size, 0);
}

// Slope of the major axis from the variances and the covariance c, which must not be 0. The root
// exceeds |vy - vx|, so the numerator is positive and the slope takes the sign of c. For vx = 2,
// vy = 5, c = 2 it is (3 + √(9 + 16)) / 4 = 2.
double maslope(double vx, double vy, double c) {
    return (vy - vx + std::sqrt((vy - vx) * (vy - vx) + 4.0 * c * c)) / (2.0 * c);
}

// Least squares on data that fitline has already transformed with rho. The outputs are written
// only on success, so after a failure the caller still holds its previous line. Without an
// intercept there is no constant column, and rho plays no part.
bool praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, double& beta0, double& beta1, double& sig0,
                 double& sig1, double rho, bool zero) {
    if (zero) {
        beta1 = linsumprod(xvec, yvec, n) / linsumsq(xvec, n);
        beta0 = 0.0;
        sig0 = 0.0;
        sig1 = linoriginse(xvec, yvec, n, beta1);
        return true;
    }
    // The transformed constant column c. The two columns are made orthogonal before the sums
    // (x* less its projection on c, a QR step) instead of inverting the normal equations, which
    // lose every digit for x at UTM metres or calendar years; C = (c x*)ᵀ(c x*) inverted:
    // C22 = 1/Σx̃², C11 = 1/Σc² + (Σc·x*/Σc²)²/Σx̃².
    TarrayD c(static_cast<size_t>(n + 1), 1.0 - rho);
    // The constant gets the same treatment as the data: for rho = 0.6 the first row is 0.8 and the
    // others 0.4. With rho = 0 the column is all ones and the fit is ordinary least squares.
    c[1] = std::sqrt(1.0 - rho * rho);
    const double cc = lindot(c, c, n), kx = lindot(c, xvec, n) / cc, ky = lindot(c, yvec, n) / cc;
    double sxx = 0.0, sxy = 0.0, xx = 0.0;
    for (int i = 1; i <= n; ++i) {
        const auto j = static_cast<size_t>(i);
        const double xt = xvec[j] - kx * c[j];
        sxx += xt * xt;
        sxy += xt * (yvec[j] - ky * c[j]);
        xx += xvec[j] * xvec[j];
    }
    // x* along c (within the rounding of its sums) leaves no line.
    if (!(cc > 0) ||
        !(sxx > 64.0 * n * std::numeric_limits<double>::epsilon() * std::numeric_limits<double>::epsilon() * xx)) {
        nlmessage("Error in Gauss - ill conditioned matrix");
        return false;
    }
    // The slope comes from the parts of x* and y* orthogonal to c; b0 then puts back what the
    // projection removed, so that y* is fitted by b0·c + b1·x*.
    const double b1 = sxy / sxx, b0 = ky - b1 * kx;
    const double c22 = 1.0 / sxx, c11 = 1.0 / cc + kx * kx / sxx;
    double sse = 0.0;
    for (int i = 1; i <= n; ++i) {
        const auto j = static_cast<size_t>(i);
        const double e = (yvec[j] - ky * c[j]) - b1 * (xvec[j] - kx * c[j]);
        sse += e * e;
    }
    beta0 = b0;
    beta1 = b1;
    sig0 = std::sqrt(c11 * sse / (n - 2));
    sig1 = std::sqrt(c22 * sse / (n - 2));
    return true;
}

// Fits one line and its standard errors by the chosen method. vecmean, vecstd and vecvar are given
// no n, so x and y must end at index n. rho is written by the Prais method alone; otherwise the
// caller's value stays.
bool fitline(const TarrayD& x, const TarrayD& y, int n, const Tlinmodsettings& settings, const Tlinmodhooks& hooks,
             double& intercept, double& slope, double& se_a, double& se_b, double& rho) {
    const bool zero = settings.zero;
    const double xm = vecmean(x), ym = vecmean(y);
    switch (settings.method) {
    case Tlinmethod::ols:
        return linols(x, y, n, zero, intercept, slope, se_a, se_b);
    case Tlinmethod::rma: {
        const double sx = vecstd(x), sy = vecstd(y);
        // Rounding can push the ratio just past ±1, which would make 1 - r² negative under the
        // root below.
        const double r = std::clamp(veccov(x, y, n) / (sx * sy), -1.0, 1.0);
        const double sxx = linsumsq(x, n), syy = linsumsq(y, n), sxy = linsumprod(x, y, n);
        slope = zero ? std::sqrt(syy / sxx) : sy / sx;
        if (r < 0)
            slope = -slope;
        intercept = zero ? 0.0 : ym - slope * xm;
        if (zero) {
            const double r02 = sxy * sxy / (sxx * syy);
            se_b = std::fabs(slope) * std::sqrt(std::max(0.0, 1.0 - r02) / (n - 1));
        } else {
            // With slope 2, r = 0.8 and n = 11 this is 2 · √(0.36 / 9) = 0.4.
            se_b = std::fabs(slope) * std::sqrt((1.0 - r * r) / (n - 2));
        }
        TarrayD u(static_cast<size_t>(n + 1), 0.0);
        for (int i = 1; i <= n; ++i)
            u[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] - slope * x[static_cast<size_t>(i)];
        // The intercept's error joins the slope's error carried over the distance xm with the
        // error of the mean residual. u omits the intercept, which does not matter because a
        // constant leaves the variance unchanged.
        se_a = zero ? 0.0 : std::sqrt(se_b * se_b * xm * xm + vecvar(u) / n);
        return true;
    }
    case Tlinmethod::ma: {
        const double vx = zero ? linsumsq(x, n) / (n - 1) : vecvar(x);
        const double vy = zero ? linsumsq(y, n) / (n - 1) : vecvar(y);
        const double c = zero ? linsumprod(x, y, n) / (n - 1) : veccov(x, y, n);
        slope = maslope(vx, vy, c);
        intercept = zero ? 0.0 : ym - slope * xm;
        TarrayD u(static_cast<size_t>(n + 1), 0.0), w(static_cast<size_t>(n + 1), 0.0);
        for (int i = 1; i <= n; ++i) {
            const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
            // u measures the scatter across the line and w the spread along it, both larger by the
            // same factor, which cancels in the ratios below. For vx = 2, vy = 5, c = 2 and slope
            // 2, vu is 5 and vw is 30.
            u[static_cast<size_t>(i)] = yi - slope * xi;
            w[static_cast<size_t>(i)] = slope * yi + xi;
        }
        const double vu = linsquares(u, n, zero) / (n - 1), vw = linsquares(w, n, zero) / (n - 1);
        const double d = zero ? n - 1 : n - 2;
        se_b = (1.0 + slope * slope) / std::sqrt(d * (vu / vw + vw / vu - 1.0));
        se_a = zero ? 0.0 : std::sqrt(se_b * se_b * xm * xm + vu / n);
        return true;
    }
    case Tlinmethod::robust: {
        bool ltserr = false;
        fastlts(x, y, n, slope, intercept, ltserr, zero, false);
        // No standard errors are computed for this method; the zeros send oneregress to its last
        // branch, which stores 0 for both the t ratio and its p.
        se_a = se_b = 0.0;
        return !ltserr;
    }
    case Tlinmethod::prais: {
        linols(x, y, n, zero, intercept, slope, se_a, se_b);
        bool ok = true;
        rho = 0.0;
        double previous = MISSING;
        TarrayD e(static_cast<size_t>(n + 1), 0.0), e0(static_cast<size_t>(n), 0.0), e1(static_cast<size_t>(n), 0.0);
        TarrayD xs(static_cast<size_t>(n + 1), 0.0), ys(static_cast<size_t>(n + 1), 0.0);
        // Alternates between estimating rho from the residuals and refitting the line, until rho
        // moves by no more than 0.001 or ten passes are done.
        for (int it = 1; std::fabs(rho - previous) > 0.001 && it <= 10; ++it) {
            previous = rho;
            // Residuals are taken on the original data with the latest line, so each pass
            // transforms x and y afresh and not the already transformed series.
            for (int i = 1; i <= n; ++i)
                e[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] - slope * x[static_cast<size_t>(i)] - intercept;
            // Pairs each residual with its successor, n - 1 pairs in all; the slope of e1 on e0
            // through the origin is rho.
            for (int i = 1; i < n; ++i) {
                e0[static_cast<size_t>(i)] = e[static_cast<size_t>(i)];
                e1[static_cast<size_t>(i)] = e[static_cast<size_t>(i + 1)];
            }
            double ra = 0.0, rsa = 0.0, rsb = 0.0;
            if (!linols(e0, e1, n - 1, true, ra, rho, rsa, rsb))
                rho = 0.0;
            // The transformation needs |rho| < 1: beyond it the series has no stationary form.
            if (!(std::fabs(rho) < 1.0))
                return false;
            // The first point has no predecessor to subtract, so it is scaled by this factor
            // instead of being dropped, and n points remain.
            const double first = std::sqrt(1.0 - rho * rho);
            xs[1] = first * x[1];
            ys[1] = first * y[1];
            for (int i = 2; i <= n; ++i) {
                // With rho = 0.5 and x values 10, 12 the second transformed value is 12 - 5 = 7.
                xs[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] - rho * x[static_cast<size_t>(i - 1)];
                ys[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] - rho * y[static_cast<size_t>(i - 1)];
            }
            if (!praislinreg(xs, ys, n, intercept, slope, se_a, se_b, rho, zero)) {
                linsay(hooks, "Matrix not invertible - regression failed");
                ok = false;
            }
        }
        return ok;
    }
    }
    return false;
}

// Half the width of the 95% band at x, to be added to and subtracted from the line. After a
// log-log fit the stored means and sums are those of the log10 values, so x must be given on that
// scale too.
double bandhalfwidth(const Tlinmodresults& results, int k, bool zero, bool forecast, double x) {
    const auto i = static_cast<size_t>(k);
    const int n = results.n1vec[i];
    // 0.025 in each tail; fabs makes the sign of the quantile irrelevant.
    const double t = std::fabs(tinv(zero ? n - 1 : n - 2, 0.025));
    const double xm = results.meanxvec[i], sx = results.sxvec[i];
    const double sxx = results.sxxvec[i], s2 = results.s2vec[i], see = results.SEEvec[i];
    // A new observation's band: t·SEE·√(1 + 1/n + (x − xm)²/Σx²) with the uncentred Σx², also
    // through the origin (unlike the line's own band, which divides by the centred sum, this one
    // narrows towards t·SEE·√(1 + 1/n) for x far from 0).
    if (forecast)
        return t * std::sqrt(see * see + see * see / n * (1 + (x - xm) * (x - xm) / (sxx / n)));
    // A line through the origin is fixed at x = 0, so the band has no width there and grows in
    // proportion to |x|. For x = 3, sxx = 36 and s2 = 4 the root is 1.
    if (zero)
        return t * std::sqrt(x * x / sxx * s2);
    // sx²·(n - 1) recovers the centred sum of squares from the standard deviation; the band is
    // narrowest at the mean of x.
    return t * std::sqrt(((x - xm) * (x - xm) / (sx * sx * (n - 1)) + 1.0 / n) * s2);
}

// Resamples whole pairs, refits each sample with linrefit and derives limits for both
// coefficients. It returns false only when beginboot declines, and then leaves the limits and
// failed untouched; a run with too few usable replicates returns true with failed set and MISSING
// limits.
bool bootstrap(const TarrayD& vec1, const TarrayD& vec2, int n, double& alo, double& ahi, double& blo, double& bhi,
               double obsa, double obsb, const Tlinmodsettings& settings, const Tlinmodhooks& hooks, bool& failed) {
    if (hooks.beginboot && !hooks.beginboot())
        return false;
    TarrayD A(linbootreplicates + 1, 0.0), B(linbootreplicates + 1, 0.0);
    TarrayD x(static_cast<size_t>(n + 1), 0.0), y(static_cast<size_t>(n + 1), 0.0), u(static_cast<size_t>(n + 1));
    int good = 1;
    // good is the next free slot and moves on only after a successful refit, while tries bounds
    // the loop when many samples fail.
    for (int tries = 1; good <= linbootreplicates && tries < linboottries; ++tries) {
        if (good % 200 == 0 && hooks.progress)
            hooks.progress((100 * good - 100) / linbootreplicates);
        ran1fill(u, n);
        for (int j = 1; j <= n; ++j) {
            // Turns a uniform number below 1 into an index from 1 to n: with n = 5 and u = 0.62,
            // 3.1 is cut to 3 and gives 4. The same index serves x and y, which keeps the pairs
            // together.
            const auto i = static_cast<size_t>(static_cast<int>(n * u[static_cast<size_t>(j)]) + 1);
            x[static_cast<size_t>(j)] = vec1[i];
            y[static_cast<size_t>(j)] = vec2[i];
        }
        double a = 0.0, b = 0.0;
        if (linrefit(x, y, n, settings, a, b)) {
            A[static_cast<size_t>(good)] = a;
            B[static_cast<size_t>(good)] = b;
            ++good;
        }
    }
    // Called before the success test, so beginboot is matched by endboot after a failed run too.
    if (hooks.endboot)
        hooks.endboot();
    failed = good <= linbootreplicates;
    if (failed) {
        linsay(hooks, "Bootstrapping failed");
        alo = ahi = blo = bhi = MISSING;
        return true;
    }
    // The two coefficients are sorted separately, so afterwards equal ranks in A and B no longer
    // belong to the same replicate.
    heapsort(linbootreplicates, A);
    heapsort(linbootreplicates, B);
    // The limits mirror the percentiles about the observed value, so the upper percentile gives
    // the lower limit. With obsa = 5, A[50] = 4 and A[1950] = 7 they are 3 and 6.
    alo = 2 * obsa - A[1950];
    ahi = 2 * obsa - A[50];
    blo = 2 * obsb - B[1950];
    bhi = 2 * obsb - B[50];
    return true;
}

// Two-sided p for no association between x and y. It compares covariances, which is enough because
// shuffling changes neither standard deviation. y is shuffled in place and does not return to its
// order, so the caller must be done with it.
double permutationp(const TarrayD& x, TarrayD& y, int n) {
    // The covariance as veccov takes it (sums about the first pair), with the x part computed once.
    TarrayD dx(static_cast<size_t>(n + 1), 0.0), u(static_cast<size_t>(n + 1), 0.0);
    double sx = 0.0;
    for (int i = 1; i <= n; ++i) {
        // Deviations from the first value keep the sums small when the data lie far from 0, so
        // less precision is lost in the subtraction in cov.
        dx[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] - x[1];
        sx += dx[static_cast<size_t>(i)];
    }
    auto cov = [&] {
        const double y0 = y[1];
        double sy = 0.0, sxy = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double dy = y[static_cast<size_t>(i)] - y0;
            sy += dy;
            sxy += dx[static_cast<size_t>(i)] * dy;
        }
        return (n * sxy - sx * sy) / (static_cast<double>(n) * (n - 1));
    };
    const double c0 = cov();
    int count = 0;
    for (int perm = 1; perm <= linpermutations; ++perm) {
        ran1fill(u, n - 1);
        // Swaps each position from n down to 2 with a random one at or below it, itself included,
        // which makes all orders equally likely. That takes n - 1 random numbers, so k runs from 1
        // to n - 1.
        for (int j = n, k = 1; j >= 2; --j, ++k) {
            const int i = static_cast<int>(j * u[static_cast<size_t>(k)]) + 1;
            std::swap(y[static_cast<size_t>(i)], y[static_cast<size_t>(j)]);
        }
        const double c = cov();
        if (c * c >= c0 * c0)
            ++count;
    }
    // The observed order counts as one arrangement, so p is never 0: count = 0 gives 0.0001 and
    // count = 499 gives 0.05.
    return (count + 1) / 10000.0;
}

// Returns false with the results of the pair still cleared when a check or the fit fails. scratch
// may then be partly filled, and vec1bb and vec2bb are left as they were. vec1 and vec2 must reach
// at least index n1; longer vectors are cut in the copies.
bool oneregress(const TarrayD& vec1, const TarrayD& vec2, TarrayD& vec1bb, TarrayD& vec2bb, int n1, int regnum,
                const Tlinmodsettings& settings, Tlinmodresults& results, Tlinscratch& scratch,
                const Tlinmodhooks& hooks) {
    const auto k = static_cast<size_t>(regnum);
    const int n = n1;
    const bool zero = settings.zero;
    results.clearpair(regnum);
    scratch.n[k] = n;
    TarrayD x(vec1.begin(), vec1.begin() + n + 1), y(vec2.begin(), vec2.begin() + n + 1);
    if (settings.loglog) {
        // All values are checked before any is transformed, since log10 has no finite value at 0
        // or below.
        for (int i = 1; i <= n; ++i)
            if (x[static_cast<size_t>(i)] <= 0.0 || y[static_cast<size_t>(i)] <= 0.0) {
                linsay(hooks, "Cannot logplot zero or negative values");
                return false;
            }
        for (int i = 1; i <= n; ++i) {
            x[static_cast<size_t>(i)] = std::log10(x[static_cast<size_t>(i)]);
            y[static_cast<size_t>(i)] = std::log10(y[static_cast<size_t>(i)]);
        }
    }
    if (n <= 2) {
        linsay(hooks, "Too few data points (at least 3 needed)");
        return false;
    }
    const double sx = vecstd(x), sy = vecstd(y);
    const double sumxx = linsumsq(x, n), sumyy = linsumsq(y, n), sumxy = linsumprod(x, y, n);
    // Through the origin the second moments are taken about 0, otherwise about the mean; both are
    // divided by n - 1.
    scratch.s2xi[k] = zero ? sumxx / (n - 1) : sx * sx;
    // The centred deviation is tested in both modes, as the correlation below divides by sx and
    // sy.
    if (sx == 0.0) {
        linsay(hooks, "Zero variance on X");
        return false;
    }
    scratch.s2yi[k] = zero ? sumyy / (n - 1) : sy * sy;
    if (sy == 0.0) {
        linsay(hooks, "Zero variance on Y");
        return false;
    }
    const double sxy = veccov(x, y, n);
    scratch.sxyi[k] = zero ? sumxy / (n - 1) : sxy;
    scratch.sumxx[k] = sumxx;
    scratch.sumyy[k] = sumyy;
    scratch.sumxy[k] = sumxy;
    scratch.sumx[k] = vecsum(x);
    scratch.sumy[k] = vecsum(y);
    if (settings.method == Tlinmethod::ma && scratch.sxyi[k] == 0.0) {
        linsay(hooks, "Zero covariance - no major axis");
        return false;
    }

    // Correlation, always on the centred data.
    const double r = std::clamp(sxy / (sx * sy), -1.0, 1.0);
    // The small terms keep the divisor above 0 at r = ±1. For r = 0.6 and n = 18, t = 0.6 · √(16 /
    // 0.64) = 3.
    const double t = r * std::sqrt((n - 2) / ((1.0 + r + 1e-15) * (1.0 - r + 1e-15)));
    // The two-sided p of Student's t through the incomplete beta function; with t = 3 and 16
    // degrees of freedom its argument is 16 / 25 = 0.64.
    const double p = (n - 2) + t * t == 0.0 ? 1.0 : betai((n - 2) / 2.0, 0.5, (n - 2) / ((n - 2) + t * t));

    double a = 0.0, b = 0.0, se_a = 0.0, se_b = 0.0, rho = MISSING;
    const bool ok = fitline(x, y, n, settings, hooks, a, b, se_a, se_b, rho);
    double alo = MISSING, ahi = MISSING, blo = MISSING, bhi = MISSING;
    bool bootfailed = false;
    // linrefit has no Prais case, so every replicate would fail; the limits stay MISSING for that
    // method, and also when beginboot declines.
    if (settings.method != Tlinmethod::prais)
        bootstrap(x, y, n, alo, ahi, blo, bhi, a, b, settings, hooks, bootfailed);
    if (!ok) {
        linsay(hooks, "Error in regression");
        return false;
    }
    // The Prais method also estimates rho from the data, which costs one more degree of freedom.
    const int df = (zero ? n - 1 : n - 2) - (settings.method == Tlinmethod::prais ? 1 : 0);
    double ss = 0.0;
    for (int i = 1; i <= n; ++i) {
        // The residuals refer to x and y as fitted (log10 values after a log transform), for the
        // Prais method too and not to its transformed series.
        const double e = y[static_cast<size_t>(i)] - a - b * x[static_cast<size_t>(i)];
        ss += e * e;
    }
    results.s2vec[k] = ss / (zero ? n - 1 : n - 2);
    results.sxxvec[k] = sumxx;
    results.sxvec[k] = sx;
    // The range starts at index 1, because the unused element 0 could otherwise be taken for the
    // minimum or maximum.
    results.minxvec[k] = *std::min_element(x.begin() + 1, x.end());
    results.maxxvec[k] = *std::max_element(x.begin() + 1, x.end());
    results.meanxvec[k] = vecmean(x);
    results.meanyvec[k] = vecmean(y);
    results.n1vec[k] = n;
    if (se_b > 0.0 && df >= 1) {
        results.atvec[k] = std::fabs(b) / se_b;
        results.apvec[k] = betai(df / 2.0, 0.5, df / (df + results.atvec[k] * results.atvec[k]));
    } else if (se_b > 0.0) {
        results.atvec[k] = std::fabs(b) / se_b; // no degrees of freedom left: no p
    } else {
        results.atvec[k] = 0.0;
        results.apvec[k] = 0.0;
    }
    results.avec[k] = a;
    results.bvec[k] = b;
    results.sigavec[k] = se_a;
    results.sigbvec[k] = se_b;
    results.alovec[k] = alo;
    results.ahivec[k] = ahi;
    results.blovec[k] = blo;
    results.bhivec[k] = bhi;
    results.rvec[k] = r;
    results.tvec[k] = t;
    results.pvec[k] = p;
    results.rhovec[k] = rho;

    // The slope goes before the intercept here. SEE is needed later for the forecast band in
    // bandhalfwidth.
    const Tresidualstats d = residualstats(x, y, b, a);
    results.SEEvec[k] = d.SEE;
    results.durbinvec[k] = d.durbin;
    results.durbinpvec[k] = d.durbinp;
    results.breuschvec[k] = d.breusch;
    results.breuschpvec[k] = d.breuschp;

    // The data are handed out before the permutation test, which leaves y in shuffled order.
    vec1bb = x;
    vec2bb = y;
    results.ppermutvec[k] = permutationp(x, y, n);
    // Set last, so the mark stands only on a pair whose results are complete.
    results.fitted[k] = 1;
    return true;
}

} // namespace linmod
