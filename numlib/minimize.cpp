/*
 * Finds a minimum of a one-variable function in two stages. The first walks downhill with growing
 * steps until three points enclose a minimum; the second shrinks such a triple around its best
 * point, by a parabola where that can be trusted and by golden section elsewhere. The triple and
 * its middle point pass from one to the other through the caller's variables.
 */
#include "numlib/minimize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

void mnbrak(const Tfunction1& func, double& ax, double& bx, double& cx, double& fa, double& fb, double& fc) {
    constexpr double GOLD = 1.618034, GLIMIT = 100.0, TINY = 1e-20;
    fa = func(ax);
    fb = func(bx);
    // Makes ax to bx the downhill direction, so the search may run towards smaller x and cx may
    // end up below ax.
    if (fb > fa) {
        std::swap(ax, bx);
        std::swap(fa, fb);
    }
    cx = bx + GOLD * (bx - ax);
    fc = func(cx);
    while (fb > fc) {
        const double r = (bx - ax) * (fb - fc);
        const double q = (bx - cx) * (fb - fa);
        const double denom = std::max(std::fabs(q - r), TINY);
        // Vertex of the parabola through the three points; denom keeps the sign of q - r but not a
        // zero size. For (x - 3)^2 from 0 and 1, cx = 2.618, r = 3.854 and q = 8.090, which gives
        // u = 3.
        double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * (q - r >= 0.0 ? denom : -denom));
        const double ulim = bx + GLIMIT * (cx - bx);
        double fu;
        if ((bx - u) * (u - cx) > 0.0) {
            fu = func(u);
            if (fu < fc) {
                // The minimum lies between bx and cx, so u becomes the middle point.
                ax = bx;
                bx = u;
                fa = fb;
                fb = fu;
                return;
            }
            if (fu > fb) {
                // u lies higher than bx, so ax, bx, u already form the bracket.
                cx = u;
                fc = fu;
                return;
            }
            u = cx + GOLD * (cx - bx);
            fu = func(u);
        } else if ((cx - u) * (u - ulim) > 0.0) {
            fu = func(u);
            if (fu < fc) {
                // Still falling at u: the points move on by one and a further golden step is
                // tried, so that the shift below keeps the three newest.
                bx = cx;
                cx = u;
                u = cx + GOLD * (cx - bx);
                fb = fc;
                fc = fu;
                fu = func(u);
            }
        } else if ((u - ulim) * (ulim - cx) >= 0.0) {
            u = ulim;
            fu = func(u);
        } else {
            u = cx + GOLD * (cx - bx);
            fu = func(u);
        }
        ax = bx;
        bx = cx;
        cx = u;
        fa = fb;
        fb = fc;
        fc = fu;
    }
}

double brent(const Tfunction1& func, double ax, double bx, double cx, double tol, double& xmin) {
    bool converged = true;
    const double fmin = brent(func, ax, bx, cx, tol, 1e-10, xmin, converged);
    if (!converged) {
        std::puts("pause in routine BRENT - too many iterations");
        std::fflush(stdout);
    }
    return fmin;
}

double brent(const Tfunction1& func, double ax, double bx, double cx, double tol, double ZEPS, double& xmin,
             bool& converged) {
    constexpr int ITMAX = 100;
    constexpr double CGOLD = 0.381966;
    converged = true;
    double a = std::min(ax, cx), b = std::max(ax, cx);
    double x = bx, w = bx, v = bx;
    double fx = func(x), fw = fx, fv = fx;
    double d = 0.0, e = 0.0;
    auto withsign = [](double magnitude, double s) { return s >= 0.0 ? std::fabs(magnitude) : -std::fabs(magnitude); };
    for (int iter = 1; iter <= ITMAX; ++iter) {
        const double xm = 0.5 * (a + b);
        const double tol1 = tol * std::fabs(x) + ZEPS, tol2 = 2.0 * tol1;
        // Equivalent to the farther end of [a, b] being within tol2 of x.
        if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
            xmin = x;
            return fx;
        }
        // e is the step before last; it starts at 0, so the first pass is a golden section.
        if (std::fabs(e) > tol1) {
            double r = (x - w) * (fx - fv);
            double q = (x - v) * (fx - fw);
            double p = (x - v) * q - (x - w) * r;
            q = 2.0 * (q - r);
            if (q > 0.0)
                p = -p;
            q = std::fabs(q);
            const double etemp = e;
            e = d;
            // The parabolic step is refused unless it is shorter than half the step before last
            // and lands strictly inside (a, b); this keeps the steps shrinking.
            if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                e = x >= xm ? a - x : b - x;
                d = CGOLD * e;
            } else {
                d = p / q;
                const double u = x + d;
                if (u - a < tol2 || b - u < tol2)
                    d = withsign(tol1, xm - x);
            }
        } else {
            // Steps into the longer part: with a = 0, b = 1 and x = 0.3, e = 0.7 and u is about
            // 0.567.
            e = x >= xm ? a - x : b - x;
            d = CGOLD * e;
        }
        const double u = std::fabs(d) >= tol1 ? x + d : x + withsign(tol1, d);
        const double fu = func(u);
        if (fu <= fx) {
            if (u >= x)
                a = x;
            else
                b = x;
            v = w;
            w = x;
            x = u;
            fv = fw;
            fw = fx;
            fx = fu;
        } else {
            if (u < x)
                a = u;
            else
                b = u;
            // x is the best point, w the second best and v the one before; the equality tests
            // replace duplicates left from the start, when all three coincide.
            if (fu <= fw || w == x) {
                v = w;
                w = u;
                fv = fw;
                fw = fu;
            } else if (fu <= fv || v == x || v == w) {
                v = u;
                fv = fu;
            }
        }
    }
    converged = false;
    xmin = x;
    return fx;
}
