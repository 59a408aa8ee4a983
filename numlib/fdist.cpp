/*
 * Finds the F value with a given upper tail probability by inverting the incomplete beta function.
 * finv restates the problem as a beta quantile, and inverseincompletebeta solves it by narrowing a
 * bracket and taking Newton steps, starting from a normal approximation when both parameters
 * exceed 1. Each trial point goes through incompletebeta, which picks a power series or one of two
 * continued fractions. The functions share only constants, so calls do not depend on one another.
 */
#include "numlib/fdist.h"

#include <cmath>
#include <utility>

#include "numlib/distributions.h"

namespace {

constexpr double EPS = 1.1102230246251565e-16;   // 2^-53
constexpr double CFTOL = 3.3306690738754696e-16; // 3 EPS
constexpr double HUGEV = 4503599627370496.0;     // 2^52
constexpr double TINYV = 2.220446049250313e-16;  // 2^-52
// The three limits guard the direct formulas: the gamma function overflows a double above GAMMAX,
// exp overflows above EXPMAX, and below EXPMIN exp drops under the smallest normal double.
constexpr double GAMMAX = 171.624376956302725;
constexpr double EXPMAX = 709.782712893384;
constexpr double EXPMIN = -708.3964185322641;

double gammaf(double z) { return std::exp(gammln(z)); }

// The continued fraction shared by betafraction1 and betafraction2; `step2` selects the second
// one's update of k2 and k6.
double betafraction(double k1, double k2, double k3, double k4, double k5, double k6, double k7, double k8, double x,
                    bool second) {
    double p2 = 0, q2 = 1, p1 = 1, q1 = 1;
    double f = 1, r = 1;
    // Each pass applies two terms of the fraction through the recurrence for numerators p and
    // denominators q. After 301 passes without convergence the latest value is returned with no
    // signal to the caller.
    for (int n = 0; n <= 300; ++n) {
        double e = -(x * k1 * k2) / (k3 * k4);
        double p = p1 + p2 * e;
        double q = q1 + q2 * e;
        p2 = p1;
        p1 = p;
        q2 = q1;
        q1 = q;
        e = (x * k5 * k6) / (k7 * k8);
        p = p1 + p2 * e;
        q = q1 + q2 * e;
        p2 = p1;
        p1 = p;
        q2 = q1;
        q1 = q;
        double t;
        if (q != 0)
            r = p / q;
        if (r != 0) {
            t = std::fabs((f - r) / r);
            f = r;
        } else
            t = 1;
        if (t < CFTOL)
            return f;
        k1 += 1;
        if (second) {
            k2 -= 1;
            k6 += 1;
        } else {
            k2 += 1;
            k6 -= 1;
        }
        k3 += 2;
        k4 += 2;
        k5 += 1;
        k7 += 2;
        k8 += 2;
        // Only the ratio p / q matters, so all four carried values are scaled together. The
        // factors are powers of 2, which keeps the ratio exact while preventing overflow or
        // underflow.
        if (std::fabs(q) + std::fabs(p) > HUGEV) {
            p2 *= TINYV;
            p1 *= TINYV;
            q2 *= TINYV;
            q1 *= TINYV;
        }
        if (std::fabs(q) < TINYV || std::fabs(p) < TINYV) {
            p2 *= HUGEV;
            p1 *= HUGEV;
            q2 *= HUGEV;
            q1 *= HUGEV;
        }
    }
    return f;
}

// The A tables are numerators and the B tables denominators. Pair 0 serves the middle of
// normalquantile, pair 1 the tails with x < 8, pair 2 the far tails.
const double A0[] = {-59.96335010141079, 98.00107541859997, -56.67628574690703, 13.931260938727968,
                     -1.2391658386738125};
const double B0[] = {1.9544885833814176, 4.676279128988815,  86.36024213908905, -225.46268785411937,
                     200.26021238006066, -82.03722561683334, 15.90562251262117, -1.1833162112133};
const double A1[] = {4.0554489230596245,  31.525109459989388,   57.16281922464213,
                     44.08050738932008,   14.684956192885803,   2.1866330685079025,
                     -0.1402560791713545, -0.03504246268278482, -0.0008574567851546854};
const double B1[] = {15.779988325646675, 45.39076351288792,    41.3172038254672,     15.04253856929075,
                     2.504649462083094,  -0.14218292285478779, -0.03808064076915783, -0.0009332594808954574};
const double A2[] = {3.2377489177694603,     6.915228890689842,      3.9388102529247444,
                     1.3330346081580755,     0.20148538954917908,    0.012371663481782003,
                     0.00030158155350823543, 2.6580697468673755e-06, 6.239745391849833e-09};
const double B2[] = {6.02427039364742,     3.6798356385616087,     1.3770209948908132,     0.21623699359449663,
                     0.013420400608854318, 0.00032801446468212774, 2.8924786474538068e-06, 6.790194080099813e-09};

} // namespace

// Horner's scheme with the highest power first; degree + 1 coefficients are read.
double polyeval(const double *coefficients, int degree, double x) {
    double ans = coefficients[0];
    for (int i = 1; i <= degree; ++i)
        ans = ans * x + coefficients[i];
    return ans;
}

// As polyeval, but the leading coefficient is an implied 1, so only degree coefficients are read:
// {3} with degree 1 at x = 4 gives 7.
double polyeval1(const double *coefficients, int degree, double x) {
    double ans = x + coefficients[0];
    for (int i = 1; i < degree; ++i)
        ans = ans * x + coefficients[i];
    return ans;
}

double normalquantile(double y) {
    if (y <= 0)
        return -1e40;
    if (y >= 1)
        return 1e40;
    bool sign = true;
    // The upper tail is mirrored to the lower one. A mirrored y falls below the next threshold, so
    // the central formula, which ignores sign, never receives one.
    if (y > 0.8646647167633873) {
        y = 1 - y;
        sign = false;
    }
    if (y > 0.1353352832366127) {
        y = y - 0.5;
        const double y2 = y * y;
        const double x = y + y * (y2 * polyeval(A0, 4, y2) / polyeval1(B0, 8, y2));
        return x * 2.5066282746310002;
    }
    double x = std::sqrt(-2 * std::log(y));
    const double x0 = x - std::log(x) / x;
    const double z = 1 / x;
    const double x1 =
        x < 8 ? z * polyeval(A1, 8, z) / polyeval1(B1, 8, z) : z * polyeval(A2, 8, z) / polyeval1(B2, 8, z);
    x = x0 - x1;
    return sign ? -x : x;
}

double betaseries(double a, double b, double x) {
    const double ai = 1 / a;
    double u = (1 - b) * x;
    double v = u / (a + 1);
    const double t1 = v;
    double t = u;
    double n = 2;
    double s = 0;
    const double z = EPS * ai;
    while (std::fabs(v) > z) {
        u = (n - b) * x / n;
        t = t * u;
        v = t / (a + n);
        s = s + v;
        n = n + 1;
    }
    s = s + t1;
    s = s + ai;
    u = a * std::log(x);
    if (a + b < GAMMAX && std::fabs(u) < EXPMAX) {
        t = gammaf(a + b) / (gammaf(a) * gammaf(b));
        return s * t * std::pow(x, a);
    }
    t = gammln(a + b) - gammln(a) - gammln(b) + u + std::log(s);
    return t < EXPMIN ? 0 : std::exp(t);
}

double betafraction1(double a, double b, double x) {
    return betafraction(a, a + b, a, a + 1, 1, b - 1, a + 1, a + 2, x, false);
}

double betafraction2(double a, double b, double x) {
    return betafraction(a, b - 1, a, a + 1, 1, a + b, a + 1, a + 2, x / (1 - x), true);
}

double incompletebeta(double a, double b, double x) {
    if (a <= 0 || b <= 0)
        return 0;
    if (x <= 0 || x >= 1)
        return x == 1 ? 1 : 0;
    if (b * x <= 1 && x <= 0.95)
        return betaseries(a, b, x);
    double xc = 1 - x;
    bool exchanged = false;
    // Beyond the mean a / (a + b) the complement is computed, with a and b exchanged and x
    // replaced by 1 - x. For a = 2, b = 3, x = 0.6 this evaluates (3, 2, 0.4) = 0.1792 and returns
    // 0.8208.
    if (x > a / (a + b)) {
        exchanged = true;
        std::swap(a, b);
        std::swap(x, xc);
    }
    double t;
    if (exchanged && b * x <= 1 && x <= 0.95) {
        t = betaseries(a, b, x);
    } else {
        // betafraction2 works in x / (1 - x), so its result needs the extra division by xc.
        const double w = x * (a + b - 2) - (a - 1) < 0 ? betafraction1(a, b, x) : betafraction2(a, b, x) / xc;
        const double y = a * std::log(x);
        const double u = b * std::log(xc);
        // The direct product is used only while no factor can overflow; otherwise logarithms are
        // summed and an underflow becomes 0.
        if (a + b < GAMMAX && std::fabs(y) < EXPMAX && std::fabs(u) < EXPMAX) {
            t = std::pow(xc, b);
            t *= std::pow(x, a);
            t /= a;
            t *= w;
            t *= gammaf(a + b) / (gammaf(a) * gammaf(b));
        } else {
            const double s = y + u + gammln(a + b) - gammln(a) - gammln(b) + std::log(w / a);
            t = s < EXPMIN ? 0 : std::exp(s);
        }
    }
    if (!exchanged)
        return t;
    // The complement is held at 1 - EPS at most, so rounding cannot turn it into exactly 1.
    return t <= EPS ? 1 - EPS : 1 - t;
}

double inverseincompletebeta(double a, double b, double y0) {
    const double ga = a, gb = b, gy = y0;
    double x0 = 0, yl = 0, x1 = 1, yh = 1;
    bool reversed = false, newton = false;
    double x = 0, y = 0, tolerance, d, s;
    int k;

    if (y0 <= 0)
        return 0;
    if (y0 >= 1)
        return 1;
    // The normal approximation below divides by 2a - 1 and 2b - 1, so small parameters start from
    // the mean instead.
    if (a <= 1 || b <= 1) {
        tolerance = 1e-6;
        x = a / (a + b);
        y = incompletebeta(a, b, x);
        goto halving;
    }
    {
        // The braces here and around the Newton steps are required: C++ forbids a goto that jumps
        // past an initialized variable into its scope.
        tolerance = 1e-4;
        double z = -normalquantile(y0);
        if (y0 > 0.5) {
            reversed = true;
            std::swap(a, b);
            y0 = 1 - y0;
            z = -z;
        }
        const double g = (z * z - 3) / 6;
        const double h = 2 / (1 / (2 * a - 1) + 1 / (2 * b - 1));
        d = 2 * (z * std::sqrt(h + g) / h - (1 / (2 * b - 1) - 1 / (2 * a - 1)) * (g + 5.0 / 6 - 2 / (3 * h)));
        if (d < EXPMIN) {
            x = 0;
            goto done;
        }
        x = a / (a + b * std::exp(d));
        y = incompletebeta(a, b, x);
        if (std::fabs((y - y0) / y0) < 0.2)
            goto newtonsteps;
    }

halving:
    k = 0;
    s = 0.5;
    // The first pass only places the x and y already at hand into the bracket; later passes
    // evaluate a new point at fraction s of it.
    for (int i = 0; i < 100; ++i) {
        if (i != 0) {
            x = x0 + s * (x1 - x0);
            if (x == 1)
                x = 1 - EPS;
            if (x == 0) {
                s = 0.5;
                x = x0 + s * (x1 - x0);
                if (x == 0)
                    goto done;
            }
            y = incompletebeta(a, b, x);
            if (std::fabs((x1 - x0) / (x1 + x0)) < tolerance || std::fabs((y - y0) / y0) < tolerance)
                goto newtonsteps;
        }
        if (y < y0) {
            x0 = x;
            yl = y;
            // k counts successive moves of the same end, positive for the lower and negative for
            // the upper. Repeated moves push s towards the other end: from 0.5 it goes to 0.75,
            // 0.875, then 1 - 0.125² = 0.984375. A change of side resets s to 0.5.
            if (k < 0) {
                k = 0;
                s = 0.5;
            } else if (k > 3)
                s = 1 - (1 - s) * (1 - s);
            else if (k > 1)
                s = 0.5 * s + 0.5;
            else
                s = (y0 - y) / (yh - yl);
            k = k + 1;
            // A root near 1 would lose digits in 1 - x, so the mirrored problem is solved instead.
            // The saved arguments are restored rather than exchanged again, and the old bracket is
            // discarded because it belongs to the other orientation.
            if (x0 > 0.75) {
                reversed = !reversed;
                if (reversed) {
                    a = gb;
                    b = ga;
                    y0 = 1 - gy;
                } else {
                    a = ga;
                    b = gb;
                    y0 = gy;
                }
                x = 1 - x;
                y = incompletebeta(a, b, x);
                x0 = 0;
                yl = 0;
                x1 = 1;
                yh = 1;
                goto halving;
            }
        } else {
            x1 = x;
            if (reversed && x1 < EPS) {
                x = 0;
                goto done;
            }
            yh = y;
            if (k > 0) {
                k = 0;
                s = 0.5;
            } else if (k < -3)
                s = s * s;
            else if (k < -1)
                s = 0.5 * s;
            else
                s = (y - y0) / (yh - yl);
            k = k - 1;
        }
    }
    if (x0 >= 1) {
        x = 1 - EPS;
        goto done;
    }
    if (x <= 0) {
        x = 0;
        goto done;
    }

newtonsteps:
    // Newton runs once. A second arrival means that halving has finished with the tighter
    // tolerance set below, so x is accepted.
    if (newton)
        goto done;
    newton = true;
    {
        const double g = gammln(a + b) - gammln(a) - gammln(b);
        for (int i = 0; i < 8; ++i) {
            if (i != 0)
                y = incompletebeta(a, b, x);
            if (y < yl) {
                x = x0;
                y = yl;
            } else if (y > yh) {
                x = x1;
                y = yh;
            } else if (y < y0) {
                x0 = x;
                yl = y;
            } else {
                x1 = x;
                yh = y;
            }
            if (x == 1 || x == 0)
                break;
            // d is the logarithm of the beta density, the slope of incompletebeta at x; the step
            // further down divides by its exponential.
            d = (a - 1) * std::log(x) + (b - 1) * std::log(1 - x) + g;
            if (d < EXPMIN)
                goto done;
            if (d > EXPMAX)
                break;
            d = (y - y0) / std::exp(d);
            double xt = x - d;
            // A step leaving the bracket is replaced by a point inside it. With x0 = 0.2, x = x1 =
            // 0.6 and a step to 0.1, q is 1 and xt becomes 0.4.
            if (xt <= x0) {
                const double q = (x - x0) / (x1 - x0);
                xt = x0 + 0.5 * q * (x - x0);
                if (xt <= 0)
                    break;
            }
            if (xt >= x1) {
                const double q = (x1 - x) / (x1 - x0);
                xt = x1 - 0.5 * q * (x1 - x);
                if (xt >= 1)
                    break;
            }
            x = xt;
            if (std::fabs(d / x) < 128 * EPS)
                goto done;
        }
    }
    tolerance = 256 * EPS;
    goto halving;

done:
    if (reversed)
        return x <= EPS ? 1 - EPS : 1 - x;
    return x;
}

double finv(double df1, double df2, double p) {
    if (df1 < 1 || df2 < 1 || p <= 0 || p > 1)
        return 0;
    double w = incompletebeta(df2 / 2, df1 / 2, 0.5);
    // Either form gives the same F value; the choice keeps the beta quantile at or below about
    // 0.5, so 1 - w keeps its digits. A tiny p also stays here because 1 - p would round it away.
    // For df1 = df2 = 2 and p = 0.05, w is 0.05 and the result is 1.9 / 0.1 = 19.
    if (w > p || p < 0.001) {
        w = inverseincompletebeta(df2 / 2, df1 / 2, p);
        return (df2 - df2 * w) / (df1 * w);
    }
    w = inverseincompletebeta(df1 / 2, df2 / 2, 1 - p);
    return df2 * w / (df1 * (1 - w));
}
