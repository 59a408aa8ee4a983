/*
 * Evaluates cumulative probabilities, quantiles and the special functions behind them by series,
 * continued fractions, rational approximations and numerical integration. The log-gamma functions
 * feed the incomplete gamma and beta integrals, the chi-square quantile is found by searching on
 * the incomplete gamma function or from a normal quantile, and the t quantile starts from a normal
 * one. The two studentized range routines integrate over normal tail areas, each with its own
 * normal function. No state is kept between calls, so the functions can be called in any order.
 * Trouble is reported in several ways, depending on the function: a message, NaN, a flag, or an
 * output argument left unchanged.
 */
#include "numlib/distributions.h"

#include <cmath>
#include <iostream>
#include <limits>

#include "numlib/messages.h"

namespace {
constexpr double PI_PASCAL = 3.14159265358979; // the value of pi used by the t quantiles
} // namespace

// ---------------------------------------------------------------------------------------------
// Gamma family

double gammln(double x) {
    // Zero and negative arguments give plus infinity before any logarithm is taken.
    if (x <= 0.0)
        return std::numeric_limits<double>::infinity();
    static const double cof[6] = {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-6};
    // Lanczos approximation of ln Gamma(x), written for Gamma(y + 1), hence the shift by one. The
    // loop divides the coefficients by x, x + 1, ..., x + 5 in turn, so y has to be raised before
    // each division.
    double y = x - 1.0;
    double t = y + 5.5;
    t -= (y + 0.5) * std::log(t);
    double s = 1.0;
    for (int j = 0; j < 6; ++j) {
        y += 1.0;
        s += cof[j] / y;
    }
    // 2.50662827465 is sqrt(2 pi). Adding logarithms instead of multiplying keeps the result
    // finite where Gamma(x) itself would overflow.
    return -t + std::log(2.50662827465 * s);
}

// A Lanczos approximation of ln Gamma(x) with more terms and digits than gammln, used by ptukey.
// Arguments at or below 0 give -1e29 here, whereas gammln gives plus infinity, so the two are not
// interchangeable there.
double lngamma9(double x) {
    if (x <= 0.0)
        return -1e29;
    const double a = 0.9999999999995183 + 676.5203681218835 / x - 1259.139216722289 / (x + 1.0) +
                     771.3234287757674 / (x + 2.0) - 176.6150291498386 / (x + 3.0) + 12.50734324009056 / (x + 4.0) -
                     0.1385710331296526 / (x + 5.0) + 9.934937113930748e-6 / (x + 6.0) +
                     1.659470187408462e-7 / (x + 7.0);
    // 0.9189385332046727 is ln(2 pi) / 2.
    return std::log(a) + 0.9189385332046727 - (x + 6.5) + (x - 0.5) * std::log(x + 6.5);
}

// Lower regularized incomplete gamma function P(a, x) by its power series, for use where x < a +
// 1. gln receives ln Gamma(a) on every path, even when x <= 0 returns early with gamser = 0.
void gser(double &gamser, double &gln, double a, double x) {
    gln = gammln(a);
    if (x <= 0.0) {
        if (x < 0.0)
            nlmessage("Internal error: GSER - x less than 0");
        gamser = 0.0;
        return;
    }
    // Term k of the series is x^k / (a (a + 1) ... (a + k)), so each del comes from the one before
    // by the factor x / ap. The sum starts at the k = 0 term, 1 / a.
    double ap = a;
    double del = 1.0 / a;
    double sum = del;
    bool converged = false;
    for (int k = 1; k <= 1000; ++k) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * 3e-7) {
            converged = true;
            break;
        }
    }
    if (!converged)
        nlmessage("Internal error: GSER - a too large, itmax too small");
    // The factor x^a e^-x / Gamma(a) is formed as one exponential so that its large parts cancel
    // before exponentiation. When the series has not converged, the partial sum is still returned
    // after the message.
    gamser = sum * std::exp(-x + a * std::log(x) - gln);
}

// Upper regularized incomplete gamma function Q(a, x) by its continued fraction, for use where x
// >= a + 1. x must be positive because its logarithm is taken.
void gcf(double &gammcf, double &gln, double a, double x) {
    gln = gammln(a);
    double a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, fac = 1.0, gold = 0.0, g = 0.0;
    for (int n = 1; n <= 1000; ++n) {
        const double an = n;
        const double ana = an - a;
        // Each pass advances the recurrence by two steps of the fraction, first a0 and b0, then a1
        // and b1 from those new values, so the order of the four assignments matters.
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = an * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        // Rescaling by fac brings the denominator a1 back to 1 at the next step, which stops the
        // recurrence from overflowing. A zero a1 would make the division impossible, so that pass
        // keeps the old fac and makes no convergence test.
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            g = b1 * fac;
            if (std::fabs((g - gold) / g) < 3e-7)
                break;
            gold = g;
        }
    }
    gammcf = std::exp(-x + a * std::log(x) - gln) * g;
}

// Upper tail Q(a, x), from whichever expansion converges quickly at x. With a = 1 and x = 0.5, x <
// a + 1 = 2 selects the series: P = 0.3935, so Q = 0.6065.
double gammq(double a, double x) {
    if (x < 0.0 || a <= 0.0) {
        std::cout << "pause in GAMMQ - invalid arguments" << std::endl;
        // Bad arguments still yield a number: 1 for x <= 0 and 0 for a positive x with a <= 0.
        return x <= 0.0 ? 1.0 : 0.0;
    }
    double gln;
    if (x < a + 1.0) {
        double gamser;
        gser(gamser, gln, a, x);
        return 1.0 - gamser;
    }
    double gammcf;
    gcf(gammcf, gln, a, x);
    return gammcf;
}

// Lower tail P(a, x), with the same switch at a + 1 as gammq but without its argument check. For a
// > 0, an x of 0 or less goes to gser, which returns 0.
double gammp(double a, double x) {
    double gln;
    if (x < a + 1.0) {
        double gamser;
        gser(gamser, gln, a, x);
        return gamser;
    }
    double gammcf;
    gcf(gammcf, gln, a, x);
    return 1.0 - gammcf;
}

// ---------------------------------------------------------------------------------------------
// Beta family

double betacf(double a, double b, double x) {
    // Continued fraction of the incomplete beta function, without the leading factor that betai
    // supplies. It converges fast for x < (a + 1) / (a + b + 2), and betai makes sure it is called
    // only on that side.
    const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
    double am = 1.0, bm = 1.0, az = 1.0;
    double bz = 1.0 - qab * x / qap;
    for (int m = 1; m <= 100; ++m) {
        const double em = m, tem = em + em;
        // The even step of the recurrence gives ap and bp; the odd step below builds app and bpp
        // from them.
        double d = em * (b - em) * x / ((qam + tem) * (a + tem));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + em) * (qab + em) * x / ((qap + tem) * (a + tem));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        const double aold = az;
        // Dividing everything by bpp makes the new bz exactly 1, so az is itself the current value
        // of the fraction and can be compared directly with aold.
        am = ap / bpp;
        bm = bp / bpp;
        az = app / bpp;
        bz = 1.0;
        if (std::fabs(az - aold) < 3e-7 * std::fabs(az))
            return az;
    }
    nlmessage("Error in betacf");
    return az;
}

// Regularized incomplete beta function I_x(a, b). With a = b = 1 and x = 0.2 the switch lies at 2
// / 4 = 0.5, bt = 0.2 * 0.8 = 0.16, the fraction is 1.25 and the result is 0.2.
double betai(double a, double b, double x) {
    double bt = 0.0;
    if (x > 0.0 && x < 1.0)
        bt = std::exp(gammln(a + b) - gammln(a) - gammln(b) + a * std::log(x) + b * std::log(1.0 - x));
    // bt is also 0 when the exponential underflows, and then the result is the nearer limit, 0 or
    // 1.
    if (bt == 0.0) // x outside (0, 1): no continued fraction, so no message
        return x < (a + 1.0) / (a + b + 2.0) ? 0.0 : 1.0;
    if (x < (a + 1.0) / (a + b + 2.0))
        return bt * betacf(a, b, x) / a;
    // Uses the symmetry I_x(a, b) = 1 - I_(1-x)(b, a) to move the fraction into its fast region; a
    // and b must be swapped together with x.
    return 1.0 - bt * betacf(b, a, 1.0 - x) / b;
}

// ---------------------------------------------------------------------------------------------
// Normal family

double erfcc(double x) {
    // Complementary error function from an exponential of a polynomial in t. The fit holds for z
    // >= 0 only, so negative x is reflected at the end by erfc(-z) = 2 - erfc(z).
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.5 * z);
    const double r =
        t * std::exp(
                -z * z - 1.26551223 +
                t * (1.00002368 +
                     t * (0.37409196 +
                          t * (0.09678418 +
                               t * (-0.18628806 +
                                    t * (0.27886807 + t * (-1.13520398 +
                                                           t * (1.48851587 + t * (-0.82215223 + t * 0.17087277)))))))));
    return x >= 0.0 ? r : 2.0 - r;
}

// Standard normal distribution function: density times a fifth-degree polynomial in t gives the
// upper tail at |x|, which is subtracted from 1. Negative x uses the symmetry of the curve.
double normcdf(double x) {
    const double z = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.2316419 * z);
    const double density = std::exp(-z * z / 2.0) / std::sqrt(6.283185308);
    const double p =
        1.0 -
        density * t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
    return x >= 0.0 ? p : 1.0 - p;
}

// Area of the standard normal curve above x if upper is true, below x otherwise. The tail area is
// computed for z = |x|, so a negative x swaps the side wanted. alnorm(-1, true) has up = false and
// z = 1; the tail is 0.1587 and the result 0.8413.
double alnorm(double x, bool upper) {
    // Algorithm AS 66 (Hill 1973).
    constexpr double ltone = 7.0, utzero = 18.66, con = 1.28;
    constexpr double p = 0.398942280444, q = 0.39990348504, r = 0.398942280385;
    constexpr double a1 = 5.75885480458, a2 = 2.62433121679, a3 = 5.92885724438;
    constexpr double b1 = -29.8213557807, b2 = 48.6959930692;
    constexpr double c1 = -3.8052e-8, c2 = 3.98064794e-4, c3 = -0.151679116635, c4 = 4.8385912808, c5 = 0.742380924027,
                     c6 = 3.99019417011;
    constexpr double d1 = 1.00000615302, d2 = 1.98615381364, d3 = 5.29330324926, d4 = -15.1508972451, d5 = 30.789933034;
    bool up = upper;
    double z = x;
    if (z < 0.0) {
        up = !up;
        z = -z;
    }
    double result;
    // A small upper tail is still worth computing up to 18.66, but a lower area beyond 7 differs
    // from 1 by so little that the tail is taken as 0.
    if (z <= ltone || (up && z <= utzero)) {
        const double y = 0.5 * z * z;
        if (z > con)
            result = r * std::exp(-y) /
                     (z + c1 + d1 / (z + c2 + d2 / (z + c3 + d3 / (z + c4 + d4 / (z + c5 + d5 / (z + c6))))));
        else
            result = 0.5 - z * (p - q * y / (y + a1 + b1 / (y + a2 + b2 / (y + a3))));
    } else {
        result = 0.0;
    }
    if (!up)
        result = 1.0 - result;
    return result;
}

namespace {
// Abramowitz and Stegun 26.2.23.
double as26223(double p) {
    // Works on the smaller tail and restores the sign at the end. p must lie strictly between 0
    // and 1, since q = 0 makes the logarithm infinite.
    const double q = std::min(p, 1.0 - p);
    const double t = std::sqrt(std::log(1.0 / (q * q)));
    const double a = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                             (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    return p <= 0.5 ? -a : a;
}
} // namespace

// One correction of the rough quantile: as26223(p) really belongs to probability
// normcdf(as26223(p)), so the miss, p minus that value, is added to p and the approximation is
// taken again.
double norminv(double p) { return as26223(2.0 * p - normcdf(as26223(p))); }

// Standard normal quantile in two pieces: a rational function of q * q for p from 0.08 to 0.92,
// and one of sqrt(-ln r) for the tails, where r is the smaller tail area. A p at or beyond 0 or 1
// gives 0, the same value as p = 0.5.
double ppnd(double p) {
    // Algorithm AS 111 (Beasley and Springer 1977).
    constexpr double split = 0.42;
    constexpr double a0 = 2.50662823884, a1 = -18.61500062529, a2 = 41.39119773534, a3 = -25.44106049637;
    constexpr double b1 = -8.47351093090, b2 = 23.08336743743, b3 = -21.06224101826, b4 = 3.13082909833;
    constexpr double c0 = -2.78718931138, c1 = -2.29796479134, c2 = 4.85014127135, c3 = 2.32121276858;
    constexpr double d1 = 3.54388924762, d2 = 1.63706781897;
    const double q = p - 0.5;
    if (std::fabs(q) <= split) {
        const double r = q * q;
        return q * (((a3 * r + a2) * r + a1) * r + a0) / ((((b4 * r + b3) * r + b2) * r + b1) * r + 1.0);
    }
    double r = q > 0.0 ? 1.0 - p : p;
    if (r <= 0.0)
        return 0.0;
    r = std::sqrt(-std::log(r));
    const double v = (((c3 * r + c2) * r + c1) * r + c0) / ((d2 * r + d1) * r + 1.0);
    return q < 0.0 ? -v : v;
}

// Standard normal quantile stored in z. z is written only for 0 <= p < 1; for other finite p it
// keeps the caller's value, so initialize it first. p = 0 gives a large negative finite number in
// place of minus infinity.
void gauinv(double &z, double p) {
    // Algorithm AS 70 (Odeh and Evans 1974).
    if (p < 0.0 || p >= 1.0)
        return;
    if (p == 0.0) {
        z = -2147483647.0;
        return;
    }
    if (p == 0.5) {
        z = 0.0;
        return;
    }
    const double r = std::min(p, 1.0 - p);
    const double y = std::sqrt(-2.0 * std::log(r));
    double v =
        y +
        ((((-0.0000453642210148 * y - 0.0204231210245) * y - 0.342242088547) * y - 1.0) * y - 0.322232431088) /
            ((((0.0038560700634 * y + 0.10353775285) * y + 0.531103462366) * y + 0.588581570495) * y + 0.099348462606);
    // v is the positive quantile for the smaller tail r, so the lower half of the range needs the
    // minus sign.
    z = p < 0.5 ? -v : v;
}

// Value-returning form that also covers p = 1, mirroring the result for p = 0.
double gauinv(double p) {
    if (p == 1.0)
        return 2147483647.0;
    // The negated test also catches a NaN p, which would pass the separate comparisons of the
    // other overload.
    if (!(p >= 0.0 && p < 1.0))
        return std::numeric_limits<double>::quiet_NaN();
    double z = 0.0;
    gauinv(z, p);
    return z;
}

// Standard normal quantile by bisection. erfcc(m / sqrt(2)) is the area in both tails beyond m, so
// p is doubled first: p = 0.025 gives target 0.05, m settles near 1.96 and -1.96 is returned.
double getz(double p) {
    // The lower end is slightly below 0 so that the root for p near 0.5, m = 0, lies inside the
    // bracket and not on its edge.
    double lo = -0.1, hi = 10.0, m = 0.0;
    if (p < 0.5) {
        const double target = 2.0 * p;
        for (int iter = 1; iter <= 100; ++iter) {
            m = 0.5 * (lo + hi);
            const double v = erfcc(m / 1.414213562);
            if (std::fabs(v - target) < 1e-5)
                return -m;
            // The two-tailed area falls as m grows, so a value that is too large means m must
            // increase. In the upper half of p the function is 1 - erfcc, which rises, and the two
            // updates are therefore reversed.
            if (v > target)
                lo = m;
            else
                hi = m;
        }
        nlmessage("Error in GETZ: Iter > ItMax");
        return -m;
    }
    const double target = 2.0 * (p - 0.5);
    for (int iter = 1; iter <= 100; ++iter) {
        m = 0.5 * (lo + hi);
        const double v = 1.0 - erfcc(m / 1.414213562);
        if (std::fabs(v - target) < 1e-5)
            return m;
        if (v > target)
            hi = m;
        else
            lo = m;
    }
    nlmessage("Error in GETZ: Iter > ItMax");
    return m;
}

// Chi-square value whose upper tail area is p: df = 1 and p = 0.05 give about 3.84. err is set to
// 1 only when the bisection runs out of steps and is otherwise left alone, so the caller must
// clear it.
double getchi2(int &err, double df, double p) {
    if (df > 30.0) {
        // Wilson-Hilferty approximation, in which the cube root of chi-square / df is nearly
        // normal. For df = 40 and p = 0.05, z = 1.645 and c = 0.00556, so v = 1.117 and the result
        // is about 55.76. The minus sign turns getz's lower quantile into an upper one.
        const double z = -getz(p);
        const double c = 2.0 / (9.0 * df);
        const double v = 1.0 - c + z * std::sqrt(c);
        return df * v * v * v;
    }
    // The tolerance scales with the smaller tail, so a small p is matched to the same relative
    // accuracy as a moderate one.
    const double tol = 0.001 * std::min(p, 1.0 - p);
    double lo = 0.0, hi = 1000.0, m = 0.0;
    for (int iter = 1; iter <= 100; ++iter) {
        m = 0.5 * (lo + hi);
        const double upper = 1.0 - gammp(df / 2.0, m / 2.0);
        if (std::fabs(upper - p) <= tol)
            return m;
        if (upper > p)
            lo = m;
        else
            hi = m;
    }
    nlmessage("Error in GETCHI2: Iter > ItMax");
    err = 1;
    return m;
}

// Student t quantile for lower tail probability p. t stays unchanged for p outside (0, 1) or df <
// 1. Degrees of freedom 1 and 2 have closed forms: df = 2 and p = 0.975 give 0.7071 * 0.95 /
// sqrt(0.024375) = 4.303.
void tinv(int df, double &t, double p) {
    if (p <= 0.0 || p >= 1.0 || df < 1)
        return;
    if (df == 1) {
        t = -std::cos(PI_PASCAL * p) / std::sin(PI_PASCAL * p);
        return;
    }
    if (df == 2) {
        t = 0.707106781 * (2.0 * p - 1.0) / std::sqrt(p * (1.0 - p));
        return;
    }
    double z = 0.0;
    gauinv(z, p);
    const double nu = df;
    const double z2 = z * z, z3 = z2 * z, z5 = z3 * z2, z7 = z5 * z2, z9 = z7 * z2;
    // Expansion of the t quantile around the normal quantile z in powers of 1 / nu. It improves as
    // df grows, so df above 6 uses it as it stands and smaller df only as a starting point.
    const double g1 = (z3 + z) / 4.0;
    const double g2 = (5.0 * z5 + 16.0 * z3 + 3.0 * z) / 96.0;
    const double g3 = (3.0 * z7 + 19.0 * z5 + 17.0 * z3 - 15.0 * z) / 384.0;
    const double g4 = (79.0 * z9 + 776.0 * z7 + 1482.0 * z5 - 1920.0 * z3 - 945.0 * z) / 92160.0;
    double tt = z + g1 / nu + g2 / (nu * nu) + g3 / (nu * nu * nu) + g4 / (nu * nu * nu * nu);
    if (df >= 3 && df <= 6) {
        // Newton steps on theta = arctan(t / sqrt(df)) against the exact distribution function.
        const double rnu = std::sqrt(nu);
        double theta = std::atan(tt / rnu);
        for (int step = 0; step < 5; ++step) {
            const double c = std::cos(theta), s = std::sin(theta);
            // Each case adds f / (-f'), where f is the distribution function in theta, scaled and
            // centred, minus its target u. Odd df contain theta itself and so scale u by pi; even
            // df are purely trigonometric and scale it by 2. For df = 3, f = s * c + theta - u and
            // f' = 2 * c * c. A changed f needs its derivative changed too.
            switch (df) {
            case 3: {
                const double u = (p - 0.5) * PI_PASCAL;
                theta += (s * c + theta - u) / (-2.0 * c * c);
                break;
            }
            case 4: {
                const double u = 2.0 * (p - 0.5);
                theta += ((1.0 + c * c / 2.0) * s - u) / (-1.5 * c * c * c);
                break;
            }
            case 5: {
                const double u = (p - 0.5) * PI_PASCAL;
                theta += ((c + (2.0 / 3.0) * c * c * c) * s + theta - u) / (-(8.0 / 3.0) * c * c * c * c);
                break;
            }
            default: {
                const double u = 2.0 * (p - 0.5);
                const double c2 = c * c;
                theta += ((1.0 + c2 / 2.0 + 0.375 * c2 * c2) * s - u) / (-1.875 * c2 * c2 * c);
                break;
            }
            }
        }
        tt = rnu * std::sin(theta) / std::cos(theta);
    }
    t = tt;
}

double tinv(int df, double p) {
    // Repeats the range test of the other overload so that bad input, NaN included, yields NaN and
    // not the initial 0.
    if (!(p > 0.0 && p < 1.0) || df < 1)
        return std::numeric_limits<double>::quiet_NaN();
    double t = 0.0;
    tinv(df, t, p);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Bessel functions in logarithmic form

double lnbessi0(double x) {
    // ln I0(x), with a polynomial below 3.75 and an asymptotic form above it. In the latter, e^a
    // enters as the plain term a, so the result stays finite where I0 itself would overflow.
    if (std::fabs(x) < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return std::log(
            1.0 +
            y * (3.5156229 + y * (3.0899424 + y * (1.2067492 + y * (0.2659732 + y * (0.0360768 + y * 0.0045813))))));
    }
    const double a = std::fabs(x);
    const double y = 3.75 / a;
    return a - 0.5 * std::log(a) +
           std::log(0.39894228 +
                    y * (0.01328592 +
                         y * (0.00225319 +
                              y * (-0.00157565 +
                                   y * (0.00916281 +
                                        y * (-0.02057706 + y * (0.02635537 + y * (-0.01647633 + y * 0.00392377))))))));
}

double lnbessi1(double x) {
    // ln |I1(x)|. The reflection recurses once at most, and x = 0 gives minus infinity because
    // I1(0) = 0.
    if (x < 0.0)
        return lnbessi1(-x); // |I1| is even
    if (x < 3.75) {
        const double y = (x / 3.75) * (x / 3.75);
        return std::log(
            x *
            (0.5 + y * (0.87890594 +
                        y * (0.51498869 + y * (0.15084934 + y * (0.02658733 + y * (0.00301532 + y * 0.00032411)))))));
    }
    const double a = x;
    const double y = 3.75 / a;
    return a - 0.5 * std::log(a) +
           std::log(0.39894228 +
                    y * (-0.03988024 +
                         y * (-0.00362018 +
                              y * (0.00163801 +
                                   y * (-0.01031555 +
                                        y * (0.02282967 + y * (-0.02895312 + y * (0.01787654 + y * -0.00420059))))))));
}

// ---------------------------------------------------------------------------------------------
// Studentized range

double prtrng(double q, double v, double r, int &ifault) {
    // Algorithm AS 190 (Lund and Lund 1983).
    constexpr double pcutj = 0.00003, pcutk = 0.0001, step = 0.45, vmax = 120.0;
    constexpr double cv1 = 0.193064705, cv2 = 0.293525326, cvmax = 0.39894228;
    constexpr double cv[4] = {0.318309886, -0.00268132716, 0.00347222222, 0.0833333333};
    constexpr int jmin = 3, jmax = 15, kmin = 7, kmax = 15;
    double result = 0.0;
    // Probability that the studentized range of r values with v degrees of freedom is below q.
    // ifault is reset on each call and becomes 1 for v < 1 or r < 2, with result 0; q <= 0 gives 0
    // without a fault.
    ifault = 0;
    if (v < 1.0 || r < 2.0)
        ifault = 1;
    if (q <= 0.0 || ifault == 1)
        return 0.0;

    const double g = step * std::pow(r, -0.2);
    const double gmid = 0.5 * std::log(r);
    const double r1 = r - 1.0;
    // c is the logarithm of the constant in front of the sum, step widths included. Above 120
    // degrees of freedom v is treated as infinite: this value stands, h stays 0 and the inner sum
    // over the scale is skipped.
    double c = std::log(r * g * cvmax);
    double h = 0.0;
    if (v <= vmax) {
        h = step / std::sqrt(v);
        const double v2 = v * 0.5;
        if (v == 1.0)
            c = cv1;
        else if (v == 2.0)
            c = cv2;
        else
            c = std::sqrt(v2) * cv[0] / (1.0 + ((cv[1] / v2 + cv[2]) / v2 + cv[3]) / v2);
        c = std::log(c * r * g * h);
    }

    double qw[2 * jmax + 1], vw[2 * jmax + 1]; // used from index 1
    double gstep = g;
    // A qw entry of -1 means not computed yet. Entries 1 to 15 serve positive h and 16 to 30
    // negative h, so the first entry of each half needs the mark.
    qw[1] = -1.0;
    qw[jmax + 1] = -1.0;
    double pk1 = 1.0, pk2 = 1.0;
    for (int k = 1; k <= kmax; ++k) {
        // Together with the sign flip below, this visits gmid once, then gmid + g and gmid - g,
        // then gmid + 2g and gmid - 2g. After each pair gstep is negative, so subtracting g widens
        // the next one.
        gstep -= g;
        do {
            gstep = -gstep;
            const double gk = gmid + gstep;
            double pk = 0.0;
            // pk2 is the term from two passes back, on the same side of gmid. Once it is
            // negligible and k is above kmin, that side contributes 0 without further work.
            if (!(pk2 <= pcutk && k > kmin)) {
                const double w0 = c - gk * gk * 0.5;
                const double pz = alnorm(gk, true);
                // x is the normal area between gk - q and gk: one value sits at gk and the other r
                // - 1 must fall within q below it, hence the power r1.
                double x = alnorm(gk - q, true) - pz;
                if (x > 0.0)
                    pk = std::exp(w0 + r1 * std::log(x));
                if (v <= vmax) {
                    for (int jump = 0; jump <= jmax; jump += jmax) {
                        for (int j = 1; j <= jmax; ++j) {
                            const int jj = j + jump;
                            // qw and vw depend on the scale step but not on gk, so they are
                            // computed once and reused for later k. Filling an entry marks the
                            // next one as empty; the test on jmax keeps that mark inside its own
                            // half of the array.
                            if (qw[jj] <= 0.0) {
                                const double hj = h * j;
                                if (j < jmax)
                                    qw[jj + 1] = -1.0;
                                const double ehj = std::exp(hj);
                                qw[jj] = q * ehj;
                                vw[jj] = v * (hj + 0.5 - ehj * ehj * 0.5);
                            }
                            double pj = 0.0;
                            x = alnorm(gk - qw[jj], true) - pz;
                            if (x > 0.0)
                                pj = std::exp(w0 + vw[jj] + r1 * std::log(x));
                            pk += pj;
                            // The break leaves only the j loop, so h below is still flipped twice
                            // per pass and recovers its sign. With k up to kmin, the first three
                            // terms of the positive half are summed however small they are.
                            if (pj <= pcutj && (jj > jmin || k > kmin))
                                break;
                        }
                        h = -h;
                    }
                }
            }
            result += pk;
            // Stops only when both sides of gmid have become negligible.
            if (k > kmin && pk <= pcutk && pk1 <= pcutk)
                return result;
            pk2 = pk1;
            pk1 = pk;
        } while (gstep > 0.0);
    }
    return result;
}

namespace {
// Phi(x) from erfcc, for the Copenhaver-Holland integrals.
double phierfcc(double x) { return 0.5 * erfcc(-x / 1.4142135623730951); }
} // namespace

// Probability that the range of cc normal values is below w, raised to the power rr for rr
// independent ranges. It is (2 Phi(w/2) - 1)^cc plus an integral from w/2 to 8, so for w >= 16 the
// result is simply 1.
double wprob(double w, double rr, double cc) {
    constexpr int nleg = 12, ihalf = 6;
    constexpr double C1 = -30.0, C2 = -50.0, C3 = 60.0, bb = 8.0, wlar = 3.0, wincr1 = 2.0, wincr2 = 3.0;
    static const double xleg[ihalf] = {0.981560634246719250690549090149, 0.904117256370474856678465866119,
                                       0.769902674194304687036893833213, 0.587317954286617447296702418941,
                                       0.367831498998180193752691536644, 0.125233408511468915472441369464};
    static const double aleg[ihalf] = {0.047175336386511827194615961485, 0.106939325995318430960254718194,
                                       0.160078328543346226334652529543, 0.203167426723065921749064455810,
                                       0.233492536538354808760849898925, 0.249147045813402785000562436043};
    const double qsqz = w * 0.5;
    if (qsqz >= bb)
        return 1.0;
    double pr_w = 2.0 * phierfcc(qsqz) - 1.0;
    // Compares before taking the power: a result below e^-50 is set to 0.
    if (pr_w >= std::exp(C2 / cc))
        pr_w = std::pow(pr_w, cc);
    else
        pr_w = 0.0;
    // Gauss-Legendre panels of equal width cover w/2 to 8. For w = 4 there are two, [2, 5] and [5,
    // 8]; for w <= 3 there are three, as the interval is longer.
    const double wincr = w > wlar ? wincr1 : wincr2;
    double blb = qsqz;
    const double binc = (bb - qsqz) / wincr;
    double bub = blb + binc;
    double einsum = 0.0;
    const double cc1 = cc - 1.0;
    for (double wi = 1; wi <= wincr; wi += 1.0) {
        double elsum = 0.0;
        const double a = 0.5 * (bub + blb);
        const double b = 0.5 * (bub - blb);
        for (int jj = 1; jj <= nleg; ++jj) {
            int j;
            double xx;
            if (ihalf < jj) {
                j = (nleg - jj) + 1;
                xx = xleg[j - 1];
            } else {
                j = jj;
                xx = -xleg[j - 1];
            }
            const double ac = a + b * xx;
            const double qexpo = ac * ac;
            // Nodes are visited in increasing order, from -0.98 to 0.98 on the unit scale, so once
            // one is too far out the rest of the panel is too.
            if (qexpo > C3)
                break;
            const double pplus = 2.0 * phierfcc(ac);
            const double pminus = 2.0 * phierfcc(ac - w);
            double rinsum = pplus * 0.5 - pminus * 0.5;
            if (rinsum >= std::exp(C1 / cc1)) {
                rinsum = aleg[j - 1] * std::exp(-(0.5 * qexpo)) * std::pow(rinsum, cc1);
                elsum += rinsum;
            }
        }
        // b rescales the weights from [-1, 1] to the panel; the remaining factors belong to the
        // integrand.
        elsum *= 2.0 * b * cc / 2.5066282746310002; // sqrt(2 pi)
        einsum += elsum;
        blb = bub;
        bub += binc;
    }
    pr_w += einsum;
    if (pr_w <= std::exp(C1 / rr))
        return 0.0;
    pr_w = std::pow(pr_w, rr);
    return pr_w >= 1.0 ? 1.0 : pr_w;
}

// Distribution function of the studentized range for rr ranges of cc means and df degrees of
// freedom. It averages wprob over the distribution of the estimated scale; above 25000 degrees of
// freedom the scale counts as known and wprob is used directly.
double ptukey(double q, double rr, double cc, double df) {
    constexpr int nlegq = 16, ihalfq = 8;
    constexpr double eps1 = -30.0, eps2 = 1.0e-14;
    constexpr double dhaf = 100.0, dquar = 800.0, deigh = 5000.0, dlarg = 25000.0;
    static const double xlegq[ihalfq] = {0.989400934991649932596154173450, 0.944575023073232576077988415535,
                                         0.865631202387831743880467897712, 0.755404408355003033895101194847,
                                         0.617876244402643748446671764049, 0.458016777657227386342419442984,
                                         0.281603550779258913230460501460, 0.950125098376374401853193354250e-1};
    static const double alegq[ihalfq] = {0.271524594117540948517805724560e-1, 0.622535239386478928628438369944e-1,
                                         0.951585116824927848099251076022e-1, 0.124628971255533872052476282192,
                                         0.149595988816576732081501730547,    0.169156519395002538189312079030,
                                         0.182603415044923588866763667969,    0.189450610455068496285396723208};
    if (q <= 0.0)
        return 0.0;
    if (df < 2.0 || rr < 1.0 || cc < 2.0)
        return std::numeric_limits<double>::quiet_NaN();
    if (df > dlarg)
        return wprob(q, rr, cc);

    const double f2 = df * 0.5;
    // Logarithm of the constant of the scale density. The half-width ulen is added to it below, so
    // the quadrature sums need no further scaling.
    double f2lf = f2 * std::log(df) - df * 0.6931471805599453 - lngamma9(f2);
    const double f21 = f2 - 1.0;
    const double ff4 = df * 0.25;
    // The density narrows as df grows, so the panels shrink with it. Panel i runs from (2i - 2) *
    // ulen to 2i * ulen: df = 200 gives ulen = 0.5 and panels [0, 1], [1, 2] and so on.
    double ulen;
    if (df <= dhaf)
        ulen = 1.0;
    else if (df <= dquar)
        ulen = 0.5;
    else if (df <= deigh)
        ulen = 0.25;
    else
        ulen = 0.125;
    f2lf += std::log(ulen);

    double ans = 0.0, otsum = 0.0;
    for (int i = 1; i <= 50; ++i) {
        otsum = 0.0;
        const double twa1 = (2 * i - 1) * ulen;
        for (int jj = 1; jj <= nlegq; ++jj) {
            int j;
            double t1;
            if (ihalfq < jj) {
                j = jj - ihalfq - 1;
                t1 = (f2lf + f21 * std::log(twa1 + xlegq[j] * ulen)) - (xlegq[j] * ulen + twa1) * ff4;
            } else {
                j = jj - 1;
                t1 = (f2lf + f21 * std::log(twa1 - xlegq[j] * ulen)) + (xlegq[j] * ulen - twa1) * ff4;
            }
            // t1 is the logarithm of the density at the node. Terms below e^-30 are dropped, which
            // also spares the costly wprob call.
            if (t1 >= eps1) {
                double qsqz;
                if (ihalfq < jj)
                    qsqz = q * std::sqrt((xlegq[j] * ulen + twa1) * 0.5);
                else
                    qsqz = q * std::sqrt((-(xlegq[j] * ulen) + twa1) * 0.5);
                otsum += wprob(qsqz, rr, cc) * alegq[j] * std::exp(t1);
            }
        }
        // A negligible panel ends the sum only after the range 0 to 2 is covered. The density
        // peaks at f21 / ff4 = 2 - 4 / df, so an early panel can be tiny while the bulk still lies
        // ahead.
        if (i * ulen >= 1.0 && otsum <= eps2)
            break;
        ans += otsum;
    }
    if (otsum > eps2)
        return 1.0;
    return ans > 1.0 ? 1.0 : ans;
}

// ---------------------------------------------------------------------------------------------
// Kolmogorov-Smirnov, Fresnel, Filliben

double probks(double alam) {
    // Kolmogorov-Smirnov tail probability 2 * sum of (-1)^(j-1) exp(-2 j^2 alam^2). For small alam
    // the terms shrink slowly and the value is 1 to many digits, so the series is skipped.
    if (alam <= 0.22)
        return 1.0;
    const double a2 = -2.0 * alam * alam;
    double fac = 2.0, sum = 0.0, termbf = 0.0;
    for (int j = 1; j <= 100; ++j) {
        const double term = fac * std::exp(a2 * j * j);
        sum += term;
        // Stops when a term is small against the previous one or against the sum. For alam = 1 the
        // terms are 0.27067, -0.00067 and 3e-8; the third ends it at 0.27000.
        if (std::fabs(term) <= 0.001 * termbf || std::fabs(term) <= 1e-8 * sum)
            return sum;
        fac = -fac;
        termbf = std::fabs(term);
    }
    return sum;
}

// Fresnel integrals S(x) and C(x) with the integrand in pi t^2 / 2. s and c are assigned only at
// the end, so when an expansion fails to converge they keep the caller's values.
void frenel(double &s, double &c, double x) {
    constexpr double eps = 6e-8, fpmin = 1e-30, xmin = 1.5;
    constexpr int maxit = 100;
    constexpr double piby2 = 1.5707963267948966;
    const double ax = std::fabs(x);
    double ss, cs;
    // For tiny arguments the integrals are their leading terms, C = x and S = 0, and the squaring
    // in the series cannot underflow.
    if (ax < std::sqrt(fpmin)) {
        ss = 0.0;
        cs = ax;
    } else if (ax <= xmin) {
        double sum = 0.0, sums = 0.0, sumc = ax, sign = 1.0;
        const double fact = piby2 * ax * ax;
        bool odd = true, converged = false;
        double term = ax;
        int n = 3;
        for (int k = 1; k <= maxit; ++k) {
            term *= fact / k;
            sum += sign * term / n;
            const double test = std::fabs(sum) * eps;
            // One run of terms serves both series: odd passes extend S, even passes extend C, and
            // sum is swapped to the other partial sum each time. The sign flips after odd passes
            // only, which makes each series alternate on its own.
            if (odd) {
                sign = -sign;
                sums = sum;
                sum = sumc;
            } else {
                sumc = sum;
                sum = sums;
            }
            if (term < test) {
                converged = true;
                break;
            }
            odd = !odd;
            n += 2;
        }
        if (!converged)
            return;
        ss = sums;
        cs = sumc;
    } else {
        // Complex continued fraction for erfc by the modified Lentz method.
        const double pix2 = 2.0 * piby2 * ax * ax;
        double br = 1.0, bi = -pix2;
        // Lentz's method starts from an infinite c; 1 / fpmin is a finite number large enough to
        // act as one.
        double ccr = 1.0 / fpmin, cci = 0.0;
        // d = h = 1/b
        double den = br * br + bi * bi;
        double dr = br / den, di = -bi / den;
        double hr = dr, hi = di;
        int n = -1;
        bool converged = false;
        for (int k = 2; k <= maxit; ++k) {
            n += 2;
            const double a = -static_cast<double>(n) * (n + 1);
            br += 4.0;
            // d = 1 / (a*d + b)
            const double tr = a * dr + br, ti = a * di + bi;
            den = tr * tr + ti * ti;
            dr = tr / den;
            di = -ti / den;
            // cc = b + a / cc
            den = ccr * ccr + cci * cci;
            ccr = br + a * ccr / den;
            cci = bi - a * cci / den;
            // del = cc * d
            const double delr = ccr * dr - cci * di, deli = ccr * di + cci * dr;
            const double nhr = hr * delr - hi * deli, nhi = hr * deli + hi * delr;
            hr = nhr;
            hi = nhi;
            if (std::fabs(delr - 1.0) + std::fabs(deli) < eps) {
                converged = true;
                break;
            }
        }
        if (!converged)
            return;
        // h = (ax - i ax) * h
        const double h2r = ax * hr + ax * hi, h2i = ax * hi - ax * hr;
        // cs = (0.5 + 0.5i) * (1 - (cos + i sin) * h)
        const double co = std::cos(0.5 * pix2), si = std::sin(0.5 * pix2);
        const double pr = 1.0 - (co * h2r - si * h2i), pi = -(co * h2i + si * h2r);
        cs = 0.5 * pr - 0.5 * pi;
        ss = 0.5 * pi + 0.5 * pr;
    }
    // Both integrals are odd functions and were computed for |x|.
    if (x < 0.0) {
        cs = -cs;
        ss = -ss;
    }
    s = ss;
    c = cs;
}

// Approximate median of the i-th smallest of n uniform values, with i from 1 to n. The extremes
// use exact medians; the middle formula keeps positions i and n + 1 - i adding up to 1. For n =
// 10, i = 1, 2 and 10 give 0.0670, 0.1623 and 0.9330.
double filliben(int i, int n) {
    if (i == 1)
        return 1.0 - std::pow(0.5, 1.0 / n);
    if (i == n)
        return std::pow(0.5, 1.0 / n);
    return (i - 0.3175) / (n + 0.365);
}
