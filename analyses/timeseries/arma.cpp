/*
 * Fits an autoregressive moving-average model to one stretch of a series by maximum likelihood,
 * then estimates the effect of an intervention next to that stretch. armafit drives the work:
 * dtarma searches unconstrained parameters with a simplex, and each trial goes through armalk to
 * lkhood, which gets its starting covariances from wilson. With the coefficients fixed, myarmalk
 * filters both the series and trial intervention shapes, and a regression relates the two. Data
 * and coefficients start at index 1. A positive ier means failure, while a negative one from
 * lkhood is a success.
 */
#include "analyses/timeseries/arma.h"

#include <algorithm>
#include <cmath>

#include "numlib/stats.h"

void armanegate(TarrayD& a, int n) {
    for (int i = 1; i <= n; ++i)
        a[i] = -a[i];
}

// Computes the model's autocovariances in units of the innovation variance into acf, lag 0 at
// index 1, and the covariances with past innovations into cvli. The model is y[t] = sum
// alpha[j]*y[t-j] + e[t] - sum beta[j]*e[t-j]. For np = 0, nq = 1 and beta[1] = 0.5 the results
// are acf = 1.25, -0.5 and cvli = 1, -0.5.
void wilson(const TarrayD& alpha, int np, const TarrayD& beta, int nq, TarrayD& acf, int ma, TarrayD& cvli, int mxpqp1,
            TarrayD& alph, int mxpq, int& ier) {
    ier = 0;
    // The tests continue after a hit, so the highest failing code is the one reported.
    if (np < 0 || nq < 0)
        ier = 1;
    if (mxpq != std::max(np, nq))
        ier = 2;
    if (mxpqp1 != mxpq + 1)
        ier = 3;
    if (ma < mxpqp1)
        ier = 4;
    if (ier > 0)
        return;
    acf[1] = 1;
    cvli[1] = 1;
    if (ma == 1)
        return;
    for (int i = 2; i <= ma; ++i)
        acf[i] = 0;
    if (mxpqp1 == 1)
        return;
    for (int i = 2; i <= mxpqp1; ++i)
        cvli[i] = 0;
    for (int k = 1; k <= mxpq; ++k)
        alph[k] = 0;
    // Moving-average part.
    for (int k = 1; k <= nq; ++k) {
        cvli[k + 1] = -beta[k];
        double s = -beta[k];
        for (int j = 1; j <= nq - k; ++j)
            s += beta[j] * beta[j + k];
        acf[k + 1] = s;
        acf[1] += beta[k] * beta[k];
    }
    // A pure moving-average model is finished here. For the others cvli now becomes scratch space
    // and is rebuilt at the end.
    if (np == 0)
        return;
    for (int k = 1; k <= np; ++k) {
        alph[k] = alpha[k];
        cvli[k] = alpha[k];
    }
    // Reflection coefficients, from the highest order down.
    for (int k = 1; k <= mxpq; ++k) {
        // Each pass reduces order kc + 1 by one and leaves that order's reflection coefficient in
        // alph[kc + 1] for the upward pass.
        const int kc = mxpq - k;
        if (kc < np) {
            // A reflection coefficient of size 1 or more means a non-stationary model: alpha[1] =
            // 1 gives div = 0 and code 5.
            const double div = 1 - alph[kc + 1] * alph[kc + 1];
            if (div <= 1e-20) {
                ier = 5;
                return;
            }
            if (kc == 0)
                continue;
            for (int j = 1; j <= kc; ++j)
                alph[j] = (cvli[j] + alph[kc + 1] * cvli[kc + 1 - j]) / div;
        }
        if (kc >= 1 && kc < nq)
            for (int j = std::max(kc + 1 - np, 1); j <= kc; ++j)
                acf[j + 1] += acf[kc + 2] * alph[kc + 1 - j];
        if (kc >= 1 && kc < np)
            for (int j = 1; j <= kc; ++j)
                cvli[j] = alph[j];
    }
    // Lag 0 counts twice in the symmetric sums, so it is halved here and doubled again after the
    // upward pass.
    acf[1] = acf[1] / 2;
    for (int k = 1; k <= std::min(mxpq, np); ++k) {
        const double div = 1 - alph[k] * alph[k];
        // The new values go to cvli first, because both acf[j] and its mirror acf[k + 2 - j] are
        // needed in their old state.
        for (int j = 1; j <= k + 1; ++j)
            cvli[j] = (acf[j] + alph[k] * acf[k + 2 - j]) / div;
        for (int j = 1; j <= k + 1; ++j)
            acf[j] = cvli[j];
    }
    // Rising i matters, since each lag builds on finished lower lags. For alpha[1] = 0.5 and nq =
    // 0, acf enters as 0.6667, 0.3333; lag 1 becomes 0.6667, and doubling lag 0 gives 1.3333 = 1 /
    // (1 - 0.25).
    for (int i = 1; i <= ma; ++i) {
        const int top = std::min(i - 1, np);
        for (int j = 1; j <= top; ++j)
            acf[i] += alpha[j] * acf[i - j];
    }
    acf[1] = 2 * acf[1];
    cvli[1] = 1;
    // With alpha[1] = 0.5 and beta[1] = 0.2, cvli[2] = -0.2 + 0.5 * 1 = 0.3.
    for (int k = 1; k <= nq; ++k) {
        double s = -beta[k];
        for (int j = 1; j <= std::min(k, np); ++j)
            s += alpha[j] * cvli[k + 1 - j];
        cvli[k + 1] = s;
    }
}

// Runs y through an exact prediction-error filter. r is the variance of the next prediction error
// relative to the innovation variance, e the error divided by sqrt(r), and fact the geometric mean
// of the r values. vw carries the state prediction, vl and vk the gain terms; they need indices up
// to max(np, nq) + 1. r does not depend on y, so the filter is linear in the data.
void lkhood(const TarrayD& alpha, int np, const TarrayD& beta, int nq, const TarrayD& y, TarrayD& e, int n,
            double& sumsq, double& fact, TarrayD& vw, TarrayD& vl, TarrayD& vk, double tol, int& ier) {
    const int mr = std::max(np, nq + 1);
    const int mxpq = std::max(np, nq);
    sumsq = 0;
    fact = 0;
    wilson(alpha, np, beta, nq, vw, mxpq + 1, vl, mxpq + 1, vk, mxpq, ier);
    if (ier > 0)
        return;
    // vk must be complete before the loop after it, which clears vw and overwrites vl.
    vk[1] = vw[1];
    for (int k = 2; k <= mr; ++k) {
        double s = 0;
        for (int j = k; j <= np; ++j)
            s += alpha[j] * vw[j - k + 2];
        for (int j = k; j <= nq + 1; ++j)
            s -= beta[j - 1] * vl[j - k + 1];
        vk[k] = s;
    }
    double r = vk[1];
    vl[mr] = 0;
    for (int j = 1; j <= mr; ++j) {
        vw[j] = 0;
        if (j != mr)
            vl[j] = vk[j + 1];
        if (j <= np)
            vl[j] += alpha[j] * r;
        vk[j] = vl[j];
    }
    const int last = np - nq + 1;
    int loop = np;
    int jfrom = np + 1;
    // These elements are read as j + 1 at the end of the recursions and have to start at zero.
    vw[np + 1] = 0;
    vl[mxpq + 1] = 0;
    if (n <= 0) {
        ier = 9;
        return;
    }
    // Determinant as mantissa * 2^c.
    double m = 1;
    int c = 0;
    int quick = 0;
    for (int i = 1; i <= n; ++i) {
        if (i == last) {
            loop = std::min(np, nq);
            jfrom = loop + 1;
            if (nq <= 0) {
                quick = i;
                break;
            }
        }
        // This test also protects the divisions by r and the scaling loops, which would not end
        // for a product of zero.
        if (r <= 1e-10) {
            ier = 8;
            return;
        }
        // Waiting for i > mxpq keeps the indices t - j of the short recursions at 1 or more.
        if (std::fabs(r - 1) < tol && i > mxpq) {
            quick = i;
            break;
        }
        // m is kept from 0.0625 up to 1 so that long products do not overflow or underflow. A
        // first r of 1.3333 becomes m = 0.08333 and c = 4, and 0.08333 * 16 = 1.3333.
        m *= r;
        while (std::fabs(m) >= 1) {
            m *= 0.0625;
            c += 4;
        }
        while (std::fabs(m) < 0.0625) {
            m *= 16;
            c -= 4;
        }
        const double w1 = vw[1];
        const double d = y[i] - w1;
        e[i] = d / std::sqrt(r);
        const double q = d / r;
        sumsq += d * q;
        const double l1 = vl[1];
        const double f = l1 / r;
        r -= f * l1;
        // Rising j reads vl[j + 1] and vw[j + 1] before they change. vk[j] is updated last,
        // because the two lines before it need its old value.
        for (int j = 1; j <= loop; ++j) {
            const double g = vl[j + 1] + alpha[j] * l1;
            vw[j] = vw[j + 1] + alpha[j] * w1 + q * vk[j];
            vl[j] = g - f * vk[j];
            vk[j] -= f * g;
        }
        for (int j = jfrom; j <= nq; ++j) {
            vw[j] = vw[j + 1] + q * vk[j];
            vl[j] = vl[j + 1] - f * vk[j];
            vk[j] -= f * vl[j + 1];
        }
        for (int j = jfrom; j <= np; ++j)
            vw[j] = vw[j + 1] + alpha[j] * y[i];
    }
    if (quick > 0) {
        // The prediction variance has settled: plain recursions for the remaining residuals.
        ier = -quick;
        for (int t = quick; t <= n; ++t) {
            double s = y[t];
            for (int j = 1; j <= np; ++j)
                s -= alpha[j] * y[t - j];
            for (int j = 1; j <= nq; ++j)
                s += beta[j] * e[t - j];
            e[t] = s;
        }
        // There is no division by r and no further factor in m, since r counts as 1 from the
        // switch on.
        for (int t = quick; t <= n; ++t)
            sumsq += e[t] * e[t];
    }
    fact = std::pow(m, 1.0 / n) * std::pow(2.0, static_cast<double>(c) / n);
}

// Turns partial autocorrelations into autoregressive coefficients in place, raising the order one
// step at a time, and then negates them. For 0.5, 0.4 the first value becomes 0.5 * (1 - 0.4) =
// 0.3, and the result is -0.3, -0.4.
void partar(TarrayD& alpha, int p) {
    for (int k = 2; k <= p; ++k) {
        const double s = alpha[k];
        for (int j = 1; j <= k / 2; ++j) {
            const double aj = alpha[j], akj = alpha[k - j];
            if (j == k - j) {
                alpha[j] = aj * (1 - s);
            } else {
                alpha[j] = aj - s * akj;
                alpha[k - j] = akj - s * aj;
            }
        }
    }
    armanegate(alpha, p);
}

namespace {

// theta[from + 1 .. from + k] to inner-convention coefficients a[1..k].
void armatransform(const TarrayD& theta, int from, int k, TarrayD& a) {
    if (k <= 0)
        return;
    for (int i = 1; i <= k; ++i) {
        // The result lies between -1 and 1 for moderate theta; 0 gives 0 and 2 gives 0.76. Through
        // partar this yields a stationary or invertible set, so the search needs no bounds.
        const double t = std::exp(-theta[from + i]);
        a[i] = (1 - t) / (1 + t);
    }
    partar(a, k);
    armanegate(a, k);
}

} // namespace

// Returns -2 ln L with the innovation variance replaced by its best value, rv. theta holds np
// autoregressive parameters followed by nq moving-average ones. On success alpha and beta come
// back with the opposite signs to those lkhood uses. The 0 returned on failure is not a
// likelihood, so ier must be tested first.
double armalk(const TarrayD& theta, int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta, TarrayD& e,
              TarrayD& vw, TarrayD& vl, TarrayD& vk, double& rv, int& ier) {
    armatransform(theta, 0, np, alpha);
    armatransform(theta, np, nq, beta);
    double sumsq = 0, fact = 0;
    lkhood(alpha, np, beta, nq, y, e, n, sumsq, fact, vw, vl, vk, 1e-4, ier);
    if (ier > 0)
        return 0;
    armanegate(alpha, np);
    armanegate(beta, nq);
    rv = sumsq / n;
    // 8 * atan(1) is 2 pi. fact is already an n-th root, so n * log(fact) is the log of the whole
    // product.
    return n * (std::log(8 * std::atan(1.0)) + 1 + std::log(rv) + std::log(fact));
}

// Filters y with given coefficients, which carry the signs that armalk returns, not theta values.
// The residuals in e are the result; sumsq and fact are dropped.
void myarmalk(int np, int nq, int n, const TarrayD& y, TarrayD& alpha, TarrayD& beta, TarrayD& e, TarrayD& vw,
              TarrayD& vl, TarrayD& vk, int& ier) {
    armanegate(alpha, np);
    armanegate(beta, nq);
    double sumsq = 0, fact = 0;
    lkhood(alpha, np, beta, nq, y, e, n, sumsq, fact, vw, vl, vk, 1e-4, ier);
    // The window's signs come back whatever lkhood did.
    armanegate(alpha, np);
    armanegate(beta, nq);
}

// The filter vectors are indexed up to maxorder + 1, hence the + 2. The other arrays serve the
// simplex, whose k + 1 vertices fit because armafit passes a maxorder of at least p + q.
Tarmawork::Tarmawork(int maxorder)
    : vw(static_cast<size_t>(maxorder) + 2, 0.0), vl(static_cast<size_t>(maxorder) + 2, 0.0),
      vk(static_cast<size_t>(maxorder) + 2, 0.0), y(static_cast<size_t>(2 * maxorder) + 2, 0.0),
      centre(static_cast<size_t>(2 * maxorder) + 1, 0.0), pstar(static_cast<size_t>(2 * maxorder) + 1, 0.0),
      p2star(static_cast<size_t>(2 * maxorder) + 1, 0.0) {}

// Minimises armalk with a downhill simplex. Column j of p is a vertex and y[j] its value; s1 and
// s2 are running sums of y and its squares for the convergence test. eps must be positive and k at
// most 20, otherwise nothing is evaluated. start is changed by a restart.
void dtarma(TarrayD& start, double eps, int maxit, const TarrayD& dat, int ny, TarrayD& e, int np, int nq,
            TarrayD& alpha, TarrayD& beta, int nppnq, TarrayDD& p, double& rv, double& am2ll, int& ier, double& vvar,
            Tarmawork& work) {
    const int k = nppnq;
    const double step = 1, rcoeff = 1, ecoeff = 2, ccoeff = 0.5;
    int icount = 0;
    if (eps <= 0)
        icount = -1;
    if (k > 20)
        icount -= 10;
    if (icount < 0)
        return;
    TarrayD& y = work.y;
    TarrayD& c = work.centre;
    TarrayD& ps = work.pstar;
    TarrayD& p2 = work.p2star;
    // Each evaluation also overwrites alpha, beta, e, rv and ier, so they belong to the last point
    // tried, not to the best one.
    auto f = [&](const TarrayD& x) {
        return armalk(x, np, nq, ny, dat, alpha, beta, e, work.vw, work.vl, work.vk, rv, ier);
    };
    const int k1 = k + 1;
    const double dn = k;
    double scale = 1;
    for (;;) {
        // The simplex around start.
        for (int i = 1; i <= k; ++i)
            p[i][k1] = start[i];
        y[k1] = f(start);
        if (ier > 0)
            return;
        double s1 = y[k1], s2 = y[k1] * y[k1];
        for (int j = 1; j <= k; ++j) {
            const double keep = start[j];
            start[j] = keep + step * scale;
            for (int i = 1; i <= k; ++i)
                p[i][j] = start[i];
            y[j] = f(start);
            if (ier > 0)
                return;
            start[j] = keep;
            s1 += y[j];
            s2 += y[j] * y[j];
        }
        int ihi = 1;
        int iterations = 0;
        for (;;) {
            double ylo = y[1], yhi = y[1];
            int ilo = 1;
            ihi = 1;
            for (int i = 2; i <= k1; ++i) {
                if (y[i] < ylo) {
                    ylo = y[i];
                    ilo = i;
                }
                if (y[i] > yhi) {
                    yhi = y[i];
                    ihi = i;
                }
            }
            // The worst vertex leaves the sums here. Its replacement enters them at the end of the
            // step, unless a shrink has rebuilt them.
            s1 -= yhi;
            s2 -= yhi * yhi;
            for (int i = 1; i <= k; ++i) {
                double z = 0;
                for (int j = 1; j <= k1; ++j)
                    z += p[i][j];
                c[i] = (z - p[i][ihi]) / dn;
            }
            // Reflection.
            for (int i = 1; i <= k; ++i)
                ps[i] = (1 + rcoeff) * c[i] - rcoeff * p[i][ihi];
            const double ystar = f(ps);
            if (ier > 0)
                return;
            ++icount;
            auto replace = [&](const TarrayD& x, double value) {
                for (int i = 1; i <= k; ++i)
                    p[i][ihi] = x[i];
                y[ihi] = value;
            };
            bool added = false; // the new value of vertex ihi still has to enter s1 and s2
            if (ystar < ylo) {
                // In one dimension, with c = 0 and the worst vertex at 1, reflection gives -1,
                // expansion -2 and contraction 0.5.
                for (int i = 1; i <= k; ++i)
                    p2[i] = ecoeff * ps[i] + (1 - ecoeff) * c[i];
                const double y2 = f(p2);
                if (ier > 0)
                    return;
                ++icount;
                if (y2 < ylo)
                    replace(p2, y2);
                else
                    replace(ps, ystar);
                added = true;
            } else {
                // L counts the vertices worse than the reflected point. With more than one, the
                // point is accepted as it is. With exactly one it replaces the worst vertex and is
                // then contracted from the far side; with none, the old vertex is contracted.
                int L = 0;
                for (int i = 1; i <= k1; ++i)
                    if (y[i] > ystar)
                        ++L;
                if (L > 1) {
                    replace(ps, ystar);
                    added = true;
                } else {
                    if (L == 1)
                        replace(ps, ystar);
                    for (int i = 1; i <= k; ++i)
                        p2[i] = ccoeff * c[i] + (1 - ccoeff) * p[i][ihi];
                    const double y2 = f(p2);
                    if (ier > 0)
                        return;
                    ++icount;
                    if (y2 <= y[ihi]) {
                        replace(p2, y2);
                        added = true;
                    } else {
                        // Shrink towards the lowest vertex.
                        s1 = 0;
                        s2 = 0;
                        for (int j = 1; j <= k1; ++j) {
                            for (int i = 1; i <= k; ++i) {
                                p[i][j] = (p[i][j] + p[i][ilo]) * 0.5;
                                ps[i] = p[i][j];
                            }
                            y[j] = f(ps);
                            if (ier > 0)
                                return;
                            s1 += y[j];
                            s2 += y[j] * y[j];
                        }
                        icount += k1;
                    }
                }
            }
            if (added) {
                s1 += y[ihi];
                s2 += y[ihi] * y[ihi];
            }
            ++iterations;
            // Both stopping tests wait for every tenth step, so icount can pass maxit before the
            // loop ends.
            if (iterations % 10 != 0)
                continue;
            if (icount > maxit)
                break;
            vvar = (s2 - s1 * s1 / k1) / dn;
            if (vvar < eps)
                break;
        }
        // The candidate is the vertex handled last.
        for (int i = 1; i <= k; ++i)
            ps[i] = p[i][ihi];
        const double ymin = y[ihi];
        if (icount > maxit) {
            ier = 1;
            return;
        }
        // Axis test around the candidate.
        const double d = 0.001 * step;
        bool restart = false;
        for (int i = 1; i <= k && !restart; ++i) {
            // A probe that finds a lower value leaves ps at the shifted point, and the restart
            // begins there. Otherwise the coordinate is put back.
            const double keep = ps[i];
            ps[i] = keep + d;
            double z = f(ps);
            if (ier > 0)
                return;
            if (z < ymin) {
                restart = true;
                break;
            }
            ps[i] = keep - d;
            z = f(ps);
            if (ier > 0)
                return;
            if (z < ymin) {
                restart = true;
                break;
            }
            ps[i] = keep;
        }
        if (!restart) {
            // Evaluated once more so that alpha, beta, e and rv match the returned point and not
            // the last axis probe.
            am2ll = f(ps);
            return;
        }
        for (int i = 1; i <= k; ++i)
            start[i] = ps[i];
        // The new simplex is a thousand times smaller. icount runs on across restarts, so maxit
        // applies to the search as a whole.
        scale = 0.001;
        ++icount;
    }
}

// Builds a pulse at V or a step from V on, then adds delta times the previous value. For n = 5, V
// = 3 and delta = 0.5 a pulse gives 0, 0, 1, 0.5, 0.25 and a step 0, 0, 1, 1.5, 1.75. A V outside
// 1..n leaves zeros.
void armaindicator(TarrayD& indicator, int n, int V, bool step, double delta) {
    for (int t = 1; t <= n; ++t)
        indicator[t] = 0;
    if (V >= 1 && V <= n) {
        if (step)
            for (int t = V; t <= n; ++t)
                indicator[t] = 1;
        else
            indicator[V] = 1;
    }
    for (int t = 2; t <= n; ++t)
        indicator[t] += delta * indicator[t - 1];
}

namespace {

// The regression of the residuals e on the filtered regressor S over t = V..n.
struct Tarmaregression {
    // A is the sum of squares of S. If it is 0 no slope exists and omega and rss stay 0, so
    // callers test A first.
    double A = 0, omega = 0, rss = 0;
};

Tarmaregression armaregress(const TarrayD& e, const TarrayD& S, int V, int n) {
    Tarmaregression r;
    double Z = 0;
    for (int t = V; t <= n; ++t) {
        Z += e[t] * S[t];
        r.A += S[t] * S[t];
    }
    if (r.A != 0) {
        r.omega = Z / r.A;
        for (int t = V; t <= n; ++t) {
            const double u = e[t] - r.omega * S[t];
            r.rss += u * u;
        }
    }
    return r;
}

} // namespace

// The model is fitted to first..last alone, which must touch one end of the series so that the
// intervention has a single position V. The search leaves ier at 1 when it gives up, and a failing
// filter afterwards gives 2.
Tarmaresult armafit(const TarrayD& dat, int n, int first, int last, int p, int q, bool step) {
    Tarmaresult res;
    const int nsub = last - first + 1;
    const int k = p + q;
    Tarmawork work(std::max(std::max(p, q), k));
    TarrayD w(static_cast<size_t>(nsub) + 1, 0.0);
    for (int i = 1; i <= nsub; ++i)
        w[i] = dat[first + i - 1];
    res.mean = vecmean(w);
    for (int i = 1; i <= nsub; ++i)
        w[i] -= res.mean;
    res.alpha.assign(static_cast<size_t>(p) + 1, 0.0);
    res.beta.assign(static_cast<size_t>(q) + 1, 0.0);
    TarrayD ework(static_cast<size_t>(std::max(n, nsub)) + 1, 0.0);
    TarrayD start(static_cast<size_t>(k) + 1, 0.0);
    TarrayDD simplex(static_cast<size_t>(k) + 2, TarrayD(static_cast<size_t>(k) + 3, 0.0));
    res.ier = 0;
    // A range without spread has the likelihood -2 ln L = -inf everywhere: the search would only
    // shrink its simplex until maxit evaluations were spent, and end with code 1. Say so at once.
    if (std::all_of(w.begin() + 1, w.end(), [](double v) { return v == 0; })) {
        res.ier = 1;
        return res;
    }
    dtarma(start, 0.001, 1000000, w, nsub, ework, p, q, res.alpha, res.beta, k, simplex, res.rv, res.am2ll, res.ier,
           res.vvar, work);
    if (res.ier > 0)
        return res;
    // Residuals of the whole series, centred by the mean of the analysed range.
    TarrayD centred(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        centred[i] = dat[i] - res.mean;
    res.e.assign(static_cast<size_t>(n) + 1, 0.0);
    int ier = 0;
    myarmalk(p, q, n, centred, res.alpha, res.beta, res.e, work.vw, work.vl, work.vk, ier);
    if (ier > 0) {
        res.ier = 2;
        return res;
    }
    // The intervention sample.
    if (first == 1)
        res.V = last + 1;
    else if (last == n)
        res.V = first;
    else {
        res.rangeok = false;
        return res;
    }
    // For n = 100, both 1..60 and 61..100 give V = 61. A range covering the whole series gives V =
    // n + 1, which leaves the regressions empty and A at 0.
    const int V = res.V;
    res.indicator.assign(static_cast<size_t>(n) + 1, 0.0);
    res.deltavec.assign(1002, 0.0);
    res.sevec.assign(1002, 0.0);
    TarrayD S(static_cast<size_t>(n) + 1, 0.0);
    // The n - V + 1 observations less three: n = 100 and V = 61 leave 37.
    const double dof = n - V - 2;
    double best = 1e10, bestdelta = 0;
    double delta = 0;
    int j = 0;
    // Covers delta = 0 to 1 in steps of 0.001. The count j ends the loop at 1001 values, so
    // rounding in delta cannot push it past the tables.
    while (delta <= 1.001 && j < 1001) {
        ++j;
        armaindicator(res.indicator, n, V, step, delta);
        // The shape passes through the same linear filter as the series, which makes S comparable
        // with the residuals in res.e.
        myarmalk(p, q, n, res.indicator, res.alpha, res.beta, S, work.vw, work.vl, work.vk, ier);
        if (ier > 0) {
            res.ier = 2;
            return res;
        }
        const Tarmaregression r = armaregress(res.e, S, V, n);
        if (r.A != 0) {
            // The strict comparison keeps the smaller delta on a tie.
            if (r.rss < best) {
                best = r.rss;
                bestdelta = delta;
            }
            res.deltavec[j] = delta;
            res.sevec[j] = dof > 0 ? std::sqrt(r.rss / dof) : NAN;
        }
        delta += 0.001;
    }
    // The estimate at the best delta.
    armaindicator(res.indicator, n, V, step, bestdelta);
    myarmalk(p, q, n, res.indicator, res.alpha, res.beta, S, work.vw, work.vl, work.vk, ier);
    const Tarmaregression r = armaregress(res.e, S, V, n);
    res.A = r.A;
    if (r.A != 0) {
        res.omega = r.omega;
        res.delta = bestdelta;
        res.sedefined = dof > 0;
        res.se = res.sedefined ? std::sqrt(r.rss / dof) / std::sqrt(r.A) : 0;
        // The returned indicator is the fitted effect in the units of the data, not the unit
        // shape.
        for (int t = 1; t <= n; ++t)
            res.indicator[t] *= r.omega;
    }
    return res;
}
