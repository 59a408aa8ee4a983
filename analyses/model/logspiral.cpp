/*
 * Fits a spiral to points given in order along the curve, with radius either exponential or linear
 * in the angle. Only the centre is searched: for a trial centre, eval_logspiral unwraps the
 * angles, gets the two shape parameters from a straight-line fit, and returns the root mean square
 * error of the radii. logspiralfit starts from the centre guessed by spiralstart and moves a
 * three-vertex simplex downhill on that error.
 */
#include "analyses/model/logspiral.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/stats.h"

namespace {

// Adds or removes whole turns so that each angle lies within pi of its predecessor.
void spiralunwrap(TarrayD& theta, int first, int last) {
    // Runs upwards because each angle is compared with its already corrected predecessor. After
    // 3.0, an angle of -3.0 differs by -6 and becomes about 3.28. Neighbouring points must be less
    // than half a turn apart for the result to follow the curve.
    for (int i = first + 1; i <= last; ++i) {
        auto& t = theta[static_cast<size_t>(i)];
        const double prev = theta[static_cast<size_t>(i - 1)];
        while (t - prev < -M_PI)
            t += 2 * M_PI;
        while (t - prev > M_PI)
            t -= 2 * M_PI;
    }
}

} // namespace

void spiralangles(const TarrayD& x, const TarrayD& y, int N, double cx, double cy, TarrayD& theta) {
    theta.assign(static_cast<size_t>(N + 1), 0.0);
    for (int i = 1; i <= N; ++i)
        theta[static_cast<size_t>(i)] = std::atan2(y[static_cast<size_t>(i)] - cy, x[static_cast<size_t>(i)] - cx);
    spiralunwrap(theta, 1, N);
}

double eval_logspiral(double cx, double cy, const TarrayD& x, const TarrayD& y, int N, int spirtype,
                      Tspiraltrial& trial) {
    // Returned when a centre cannot be evaluated. The search then sees it as worse than any finite
    // vertex, and trial stays untouched.
    constexpr double infinite = std::numeric_limits<double>::infinity();
    TarrayD theta, r(static_cast<size_t>(N + 1), 0.0), v(static_cast<size_t>(N + 1), 0.0);
    spiralangles(x, y, N, cx, cy, theta);
    for (int i = 1; i <= N; ++i) {
        const auto k = static_cast<size_t>(i);
        r[k] = std::hypot(x[k] - cx, y[k] - cy);
        if (spirtype == spirallogarithmic) {
            // A centre on a data point has no logarithm of its radius.
            if (!(r[k] > 0))
                return infinite;
            v[k] = std::log(r[k]);
        } else
            v[k] = r[k];
    }
    double A = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    // Taking logarithms turns r = a exp(b theta) into ln r = ln a + b theta, so one line fit
    // serves both spiral types.
    linfit(theta, v, N, TarrayD(), false, A, b, siga, sigb, chi2, q, false, err);
    if (err)
        return infinite;
    const double a = spirtype == spirallogarithmic ? std::exp(A) : A;
    // The error is measured on the radii themselves, not on their logarithms, so it has the units
    // of the data for both types.
    double ss = 0;
    for (int i = 1; i <= N; ++i) {
        const auto k = static_cast<size_t>(i);
        const double model = spirtype == spirallogarithmic ? a * std::exp(b * theta[k]) : a + b * theta[k];
        ss += (r[k] - model) * (r[k] - model);
    }
    trial.afit = a;
    trial.bfit = b;
    trial.rms = std::sqrt(ss / N);
    return trial.rms;
}

void spiralstart(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy) {
    TarrayD d(static_cast<size_t>(N + 1), 0.0), phi = d;
    for (int i = 1; i <= N - 1; ++i) {
        const auto k = static_cast<size_t>(i);
        const double dx = x[k + 1] - x[k], dy = y[k + 1] - y[k];
        d[k] = std::hypot(dx, dy);
        phi[k] = std::atan2(dy, dx);
    }
    // Without this, a jump of a whole turn between two directions would be taken for a real bend.
    spiralunwrap(phi, 1, N - 1);
    double sx = 0, sy = 0;
    for (int i = 1; i <= N - 2; ++i) {
        const auto k = static_cast<size_t>(i);
        // Each pair of successive segments proposes a centre on the normal to the first one, at
        // distance d / tan(turn). With d = 1 and a turn of 0.1 that is about 9.97. A clockwise
        // turn makes rho negative and puts the centre on the other side.
        const double rho = d[k] * std::tan(M_PI / 2 - (phi[k + 1] - phi[k]));
        sx += x[k] + rho * std::cos(phi[k] + M_PI / 2);
        sy += y[k] + rho * std::sin(phi[k] + M_PI / 2);
    }
    cx = sx / (N - 2);
    cy = sy / (N - 2);
    // Nearly straight stretches push the estimate towards infinity. The negated comparisons also
    // catch a value that is not a number; in both cases the mean of the points is the start.
    if (!(std::fabs(cx) <= 1e6) || !(std::fabs(cy) <= 1e6)) {
        cx = 0;
        cy = 0;
        for (int i = 1; i <= N; ++i) {
            cx += x[static_cast<size_t>(i)];
            cy += y[static_cast<size_t>(i)];
        }
        cx /= N;
        cy /= N;
    }
}

namespace {

// The simplex of three vertices in the plane with the objective's values.
struct Tspiralsimplex {
    // Vertices and coordinates count from 1. y[i] belongs to vertex p[i], and psum holds the
    // coordinate sums over the three vertices; the three must be kept in step.
    double p[4][3] = {};
    double y[4] = {};
    double psum[3] = {};
};

} // namespace

Tspiralfit logspiralfit(const TarrayD& x, const TarrayD& y, int N, int spirtype) {
    constexpr int ndim = 2, nmax = 5000;
    constexpr double ftol = 0.00000001;
    Tspiralfit fit;
    fit.spirtype = spirtype;
    Tspiraltrial last;
    const auto f = [&](double px, double py) {
        Tspiraltrial t;
        const double v = eval_logspiral(px, py, x, y, N, spirtype, t);
        if (std::isfinite(v))
            last = t;
        return v;
    };
    double cx = 0, cy = 0;
    spiralstart(x, y, N, cx, cy);
    // Steps of the start simplex: a tenth of the coordinate, or of the points' range where it is 0.
    const auto step = [&](double c, const TarrayD& v) {
        // A centre coordinate of 50 puts the second vertex at 55. A step of 0 would flatten the
        // simplex, and it could then never leave that line.
        if (c != 0)
            return c / 10;
        const auto [lo, hi] = std::minmax_element(v.begin() + 1, v.begin() + N + 1);
        return (*hi - *lo) / 10;
    };
    Tspiralsimplex s;
    s.p[1][1] = cx;
    s.p[1][2] = cy;
    s.p[2][1] = cx + step(cx, x);
    s.p[2][2] = cy;
    s.p[3][1] = cx;
    s.p[3][2] = cy + step(cy, y);
    for (int i = 1; i <= 3; ++i)
        s.y[i] = f(s.p[i][1], s.p[i][2]);
    const auto getpsum = [&] {
        for (int j = 1; j <= ndim; ++j)
            s.psum[j] = s.p[1][j] + s.p[2][j] + s.p[3][j];
    };
    getpsum();
    const auto amotry = [&](int ihi, double fac) {
        // Moves the worst vertex along the line through the midpoint of the other two: fac = -1
        // reflects it, 2 doubles its distance, 0.5 halves it. For -1 the factors are 1 and 2,
        // giving psum - 2 p, the mirror image.
        const double fac1 = (1 - fac) / ndim, fac2 = fac1 - fac;
        double ptry[3];
        for (int j = 1; j <= ndim; ++j)
            ptry[j] = s.psum[j] * fac1 - s.p[ihi][j] * fac2;
        const double ytry = f(ptry[1], ptry[2]);
        // Only an improvement is stored, and psum is adjusted by the difference instead of being
        // summed again.
        if (ytry < s.y[ihi]) {
            s.y[ihi] = ytry;
            for (int j = 1; j <= ndim; ++j) {
                s.psum[j] += ptry[j] - s.p[ihi][j];
                s.p[ihi][j] = ptry[j];
            }
        }
        return ytry;
    };
    int nfunk = 0;
    for (;;) {
        int ilo = 1, ihi, inhi;
        if (s.y[1] > s.y[2]) {
            ihi = 1;
            inhi = 2;
        } else {
            ihi = 2;
            inhi = 1;
        }
        // Finds the best, worst and second worst vertices, which decide the kind of step below.
        for (int i = 1; i <= 3; ++i) {
            if (s.y[i] <= s.y[ilo])
                ilo = i;
            if (s.y[i] > s.y[ihi]) {
                inhi = ihi;
                ihi = i;
            } else if (s.y[i] > s.y[inhi] && i != ihi)
                inhi = i;
        }
        const double yhi = s.y[ihi], ylo = s.y[ilo];
        // Both values 0 (an exact spiral) count as converged.
        const double rtol = yhi == 0 && ylo == 0 ? 0 : 2 * std::fabs(yhi - ylo) / (std::fabs(yhi) + std::fabs(ylo));
        // With one infinite vertex the quotient is not a number, the test fails and the search
        // goes on.
        if (rtol < ftol) {
            // The result is read from vertex 1 after the loop.
            std::swap(s.y[1], s.y[ilo]);
            for (int j = 1; j <= ndim; ++j)
                std::swap(s.p[1][j], s.p[ilo][j]);
            break;
        }
        if (nfunk > nmax) {
            fit.capped = true;
            break;
        }
        // Counts two evaluations in advance; the last branch takes one back when the reflection
        // alone was enough.
        nfunk += 2;
        double ytry = amotry(ihi, -1);
        if (ytry <= s.y[ilo])
            amotry(ihi, 2);
        else if (ytry >= s.y[inhi]) {
            // The reflected point is still no better than the second worst, so try halfway to the
            // midpoint. If that fails too, the other vertices are drawn halfway towards the best
            // one.
            const double ysave = s.y[ihi];
            ytry = amotry(ihi, 0.5);
            if (ytry >= ysave) {
                for (int i = 1; i <= 3; ++i)
                    if (i != ilo) {
                        for (int j = 1; j <= ndim; ++j)
                            s.p[i][j] = 0.5 * (s.p[i][j] + s.p[ilo][j]);
                        s.y[i] = f(s.p[i][1], s.p[i][2]);
                    }
                nfunk += ndim;
                // Two vertices have moved, so the sums are rebuilt.
                getpsum();
            }
        } else
            --nfunk;
    }
    fit.nfunk = nfunk;
    fit.xfit = s.p[1][1];
    fit.yfit = s.p[1][2];
    fit.rms = s.y[1];
    fit.afit = last.afit;
    fit.bfit = last.bfit;
    TarrayD theta;
    // The angles are unwrapped about the final centre, so th_min to th_max can span several turns.
    spiralangles(x, y, N, fit.xfit, fit.yfit, theta);
    fit.th_min = *std::min_element(theta.begin() + 1, theta.end());
    fit.th_max = *std::max_element(theta.begin() + 1, theta.end());
    return fit;
}
