/*
 * Smooths y against x by fitting a weighted straight line around each point, and builds a
 * bootstrap band around the curve. lowess slides a window over the sorted x, has lowest fit the
 * chosen points, fills skipped ones by interpolation, and turns the residuals into weights that
 * damp outliers in the next pass. lowest writes its weights into the residual array, which is free
 * until the pass ends. loessbootstrap takes the fit and residuals of an earlier lowess call and
 * repeats the smoothing on resampled data.
 */
#include "analyses/model/loess.h"

#include <algorithm>
#include <cmath>

#include "analyses/model/deboor.h"
#include "numlib/random.h"
#include "numlib/stats.h"

void lowest(const TarrayD& x, const TarrayD& y, int n, double x0, double& ys, int lo, int hi, TarrayD& w, bool robust,
            const TarrayD& rho, bool& ok) {
    const double range = x[static_cast<size_t>(n)] - x[1];
    const double h = std::max(x0 - x[static_cast<size_t>(lo)], x[static_cast<size_t>(hi)] - x0);
    const double h9 = 0.999 * h, h1 = 0.001 * h;
    double a = 0;
    int e = n;
    // The scan may run past hi: later points that still lie within h9 of x0, such as ties, take
    // part too. e ends as the last index that counts, and the sums below rely on it.
    for (int j = lo; j <= n; ++j) {
        const auto k = static_cast<size_t>(j);
        w[k] = 0;
        const double r = std::fabs(x[k] - x0);
        if (r > h9) {
            if (x[k] > x0) {
                e = j - 1;
                break;
            }
            continue;
        }
        if (r <= h1)
            w[k] = 1;
        else {
            // Tricube weight, falling from 1 at x0 to 0 at distance h; halfway, q = 0.5 gives (1 -
            // 0.125)^3, about 0.67.
            const double q = r / h;
            const double t = 1 - q * q * q;
            w[k] = t * t * t;
        }
        if (robust)
            w[k] *= rho[k];
        a += w[k];
    }
    // Happens when rho has zeroed the points in reach. ys is left unwritten, and lowess then takes
    // the observed y.
    if (a <= 0) {
        ok = false;
        return;
    }
    ok = true;
    // The normalising division fused with the first sums, the linear-fit factor with the last.
    // x is taken relative to x0 and y relative to the first y of the window: the weights sum to 1
    // only to rounding, and with raw values far from 0 that rounding would be multiplied by them.
    double* wp = w.data();
    const double* xp = x.data();
    const double* yp = y.data();
    const double yref = yp[lo];
    if (h > 0) {
        double center = 0;
        for (int j = lo; j <= e; ++j) {
            wp[j] /= a;
            center += wp[j] * (xp[j] - x0);
        }
        double c = 0;
        for (int j = lo; j <= e; ++j) {
            const double d = (xp[j] - x0) - center;
            c += wp[j] * d * d;
        }
        // A slope is used only if the weighted spread of x exceeds a thousandth of the whole
        // range. Below that, dividing by c would magnify rounding, so the weighted mean at the end
        // serves instead.
        if (std::sqrt(c) > 0.001 * range) {
            // The value of the least-squares line at x0, expressed as weights on y. The weights
            // still sum to 1, because the weighted deviations from center sum to 0, so yref can be
            // subtracted and added back.
            const double b = -center / c;
            double s = 0;
            for (int j = lo; j <= e; ++j) {
                wp[j] *= b * ((xp[j] - x0) - center) + 1;
                s += wp[j] * (yp[j] - yref);
            }
            ys = yref + s;
            return;
        }
    } else {
        for (int j = lo; j <= e; ++j)
            wp[j] /= a;
    }
    double s = 0;
    for (int j = lo; j <= e; ++j)
        s += wp[j] * (yp[j] - yref);
    ys = yref + s;
}

void lowess(const TarrayD& x, const TarrayD& y, int n, double f, int K, double D, TarrayD& ys, TarrayD& rho,
            TarrayD& res) {
    if (n < 1)
        return;
    if (n == 1) {
        ys[1] = y[1];
        return;
    }
    // f·n may be huge or not a number: clamp before converting.
    const double fn = f * n;
    // The fraction is truncated: f = 0.25 with n = 50 gives 12 points. A value that is not a
    // number fails both comparisons and gives 0, which the window start below raises to 2.
    const int q = fn >= n ? n : (fn > 0 ? static_cast<int>(fn) : 0);
    for (int iter = 1; iter <= K + 1; ++iter) {
        int lo = 1, hi = std::max(q, 2), last = 0, i = 1;
        for (;;) {
            // Shift the window right while its left end is farther from x[i] than the point just
            // beyond its right end. Since i only grows within a pass, lo and hi never need to move
            // back.
            while (hi < n && x[static_cast<size_t>(i)] - x[static_cast<size_t>(lo)] >
                                 x[static_cast<size_t>(hi + 1)] - x[static_cast<size_t>(i)]) {
                ++lo;
                ++hi;
            }
            bool ok = false;
            lowest(x, y, n, x[static_cast<size_t>(i)], ys[static_cast<size_t>(i)], lo, hi, res, iter > 1, rho, ok);
            if (!ok)
                ys[static_cast<size_t>(i)] = y[static_cast<size_t>(i)];
            if (last < i - 1) {
                // Not zero: points tied with x[last] were already absorbed by the loop below, so
                // x[i] is larger.
                const double denom = x[static_cast<size_t>(i)] - x[static_cast<size_t>(last)];
                for (int j = last + 1; j <= i - 1; ++j) {
                    const double alpha = (x[static_cast<size_t>(j)] - x[static_cast<size_t>(last)]) / denom;
                    ys[static_cast<size_t>(j)] =
                        alpha * ys[static_cast<size_t>(i)] + (1 - alpha) * ys[static_cast<size_t>(last)];
                }
            }
            last = i;
            const double limit = x[static_cast<size_t>(last)] + D;
            int j = last + 1;
            // Ties copy the fitted value and advance last; other points within D are passed over
            // for interpolation.
            for (; j <= n; ++j) {
                if (x[static_cast<size_t>(j)] > limit)
                    break;
                if (x[static_cast<size_t>(j)] == x[static_cast<size_t>(last)]) {
                    ys[static_cast<size_t>(j)] = ys[static_cast<size_t>(last)];
                    last = j;
                }
            }
            if (last >= n)
                break;
            // Go to the farthest point within D, but at least one step on. With D = 0 this is the
            // next distinct x.
            i = std::max(last + 1, j - 1);
        }
        for (int k = 1; k <= n; ++k)
            res[static_cast<size_t>(k)] = y[static_cast<size_t>(k)] - ys[static_cast<size_t>(k)];
        if (iter > K)
            break;
        for (int k = 1; k <= n; ++k)
            rho[static_cast<size_t>(k)] = std::fabs(res[static_cast<size_t>(k)]);
        heapsort(n, rho);
        // Six times the median absolute residual: for n = 10 it adds elements 6 and 5, for n = 9
        // element 5 twice.
        const double M6 = 3 * (rho[static_cast<size_t>(n / 2 + 1)] + rho[static_cast<size_t>(n - n / 2)]);
        for (int k = 1; k <= n; ++k) {
            // Sorting has destroyed the point order in rho, so the absolute residual is taken from
            // res again.
            const double r = std::fabs(res[static_cast<size_t>(k)]);
            double wt;
            if (r <= 0.001 * M6)
                wt = 1;
            else if (r > 0.999 * M6)
                wt = 0;
            else {
                const double u = r / M6;
                wt = (1 - u * u) * (1 - u * u);
            }
            rho[static_cast<size_t>(k)] = wt;
        }
    }
}

void loessbootstrap(const TarrayD& x, const TarrayD& y, int n, double f, const TarrayD& ys, const TarrayD& res,
                    TarrayD& bootlo, TarrayD& boothi, const std::function<void(int)>& progress, int threads) {
    constexpr int B = 999, chunk = 200;
    double m = 0;
    for (int j = 1; j <= n; ++j)
        m += res[static_cast<size_t>(j)];
    m /= n;
    // values[j][i]: replicate i's smoothed value at point j.
    std::vector<TarrayD> values(static_cast<size_t>(n + 1), TarrayD(B + 1, 0));
    const int t = splinethreads(threads);
    struct Tloessworker {
        TarrayD ystar, ysb, rho, resb;
    };
    std::vector<Tloessworker> workers(static_cast<size_t>(t));
    for (Tloessworker& w : workers)
        w.ystar = w.ysb = w.rho = w.resb = TarrayD(static_cast<size_t>(n + 1), 0);
    std::vector<TarrayD> u(chunk, TarrayD(static_cast<size_t>(n + 1), 0));
    for (int first = 1; first <= B; first += chunk) {
        const int now = std::min(chunk, B - first + 1);
        for (int c = 0; c < now; ++c) {
            const int i = first + c;
            if (i % 200 == 0 && progress)
                progress((i - 1) * 100 / B);
            // Drawn outside the parallel part, so the random sequence does not depend on the
            // number of threads.
            ran1fill(u[static_cast<size_t>(c)], n);
        }
        splineparallel(now, t, [&](int c, int thread) {
            Tloessworker& w = workers[static_cast<size_t>(thread)];
            const TarrayD& uc = u[static_cast<size_t>(c)];
            for (int j = 1; j <= n; ++j) {
                // Maps a draw below 1 to an index from 1 to n: 0.5 with n = 10 gives 6.
                const int k = static_cast<int>(n * uc[static_cast<size_t>(j)]) + 1;
                w.ystar[static_cast<size_t>(j)] = y[static_cast<size_t>(j)] + res[static_cast<size_t>(k)] - m;
            }
            lowess(x, w.ystar, n, f, 2, 0, w.ysb, w.rho, w.resb);
            for (int j = 1; j <= n; ++j)
                values[static_cast<size_t>(j)][static_cast<size_t>(first + c)] = w.ysb[static_cast<size_t>(j)];
        });
    }
    bootlo.assign(static_cast<size_t>(n + 1), 0);
    boothi = bootlo;
    for (int j = 1; j <= n; ++j) {
        TarrayD& v = values[static_cast<size_t>(j)];
        heapsort(B, v);
        // The band mirrors the replicates about the fit, so the high one sets the low limit: ys =
        // 10, v[975] = 12 and v[25] = 9 give 8 and 11.
        bootlo[static_cast<size_t>(j)] = 2 * ys[static_cast<size_t>(j)] - v[975];
        boothi[static_cast<size_t>(j)] = 2 * ys[static_cast<size_t>(j)] - v[25];
    }
}
