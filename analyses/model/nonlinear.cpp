/*
 * Fits ten equations to paired data and derives confidence limits by resampling. Start values come
 * from a linearised or moment form of each equation; for the straight line and the parabola this
 * step is already the final least-squares fit, while the other codes pass on to the
 * Levenberg-Marquardt minimiser. The bootstrap sends each resample along the same path, with a few
 * variants in the start values. The equation code ties everything together: it indexes the model
 * table and selects the branch in each switch.
 */
#include "analyses/model/nonlinear.h"

#include <algorithm>
#include <cmath>

#include "numlib/levenberg.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/svdfit.h"

// Indexed by equation code, so the order must match the cases of funcs and nlstart. The two
// numbers are the parameter counts k and kzero, without and with the zero constant; they differ
// for the first four equations alone, where a constant can be dropped.
const Tnlmodelinfo nlmodels[nlmodelcount] = {
    {"Linear", "with slope, intercept", 2, 1}, {"Quadratic", "2nd order polynomial", 3, 2},
    {"Power", "Allometric equation", 3, 2},    {"Exponential", "Increase or decay", 3, 2},
    {"von Bertalanffy", "Growth model", 3, 3}, {"Michaelis", "Michaelis-Menten", 2, 2},
    {"Logistic", "Sigmoidal", 3, 3},           {"Gompertz", "Growth model", 3, 3},
    {"Gaussian", "Normal distribution", 3, 3}, {"Hill", "Hill's sigmoidal", 4, 4},
};

Tnlranges nlranges(const TarrayD& x, const TarrayD& y, int N) {
    // The limits start reversed, so the first point replaces all four; with N = 0 they stay as set
    // here.
    Tnlranges r{2147483647.0, -2147483647.0, 2147483647.0, -2147483647.0};
    for (int i = 1; i <= N; ++i) {
        const double xi = x[static_cast<size_t>(i)], yi = y[static_cast<size_t>(i)];
        r.minx = std::min(r.minx, xi);
        r.maxx = std::max(r.maxx, xi);
        r.miny = std::min(r.miny, yi);
        r.maxy = std::max(r.maxy, yi);
    }
    return r;
}

// The zero flag matters for codes 0 to 3, where it removes the constant term. Parameters that an
// equation does not use are ignored, so callers can pass all four.
double funcs(int code, double a, double b, double c, double d, double x, bool zero) {
    switch (code) {
    case 0:
        return zero ? a * x : a * x + b;
    case 1:
        return zero ? a * x * x + b * x : a * x * x + b * x + c;
    case 2:
        return a * std::pow(x, b) + (zero ? 0.0 : c);
    case 3:
        return a * std::exp(b * x) + (zero ? 0.0 : c);
    case 4:
        return a * (1 - b * std::exp(-c * x));
    case 5:
        // At x = -b the hyperbola has its pole, and the missing-value code is returned instead of
        // a division by 0.
        return x + b == 0 ? MISSING : a * x / (x + b);
    case 6:
        return a / (1 + b * std::exp(-c * x));
    case 7:
        return a * std::exp(b * std::exp(c * x));
    case 8:
        return a * std::exp(-(x - b) * (x - b) / (2 * c * c));
    case 9:
        // "Zero constant" does not change the Hill model: its baseline d is always fitted and kept.
        return d + (a - d) / (1 + std::pow(b / x, c));
    default:
        return 0;
    }
}

// A zero constant is expressed by a column of zeros rather than by a shorter basis, so that the
// coefficients keep their places: 1 constant, 2 linear, 3 quadratic.
void quadfunc(long double x, TarrayE& basis, bool zero) {
    basis[1] = zero ? 0.0L : 1.0L;
    basis[2] = x;
    basis[3] = x * x;
}

namespace {

enum Tnlstartoutcome { nlstartok, nlstartrefused, nlstartfailed };

// Straight-line fit of v on u over 1..N: intercept and slope; false without spread in u.
bool nllinefit(const TarrayD& u, const TarrayD& v, int N, double& intercept, double& slope) {
    double siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    static const TarrayD nosig;
    linfit(u, v, N, nosig, false, intercept, slope, siga, sigb, chi2, q, false, err);
    return !err;
}

// Start values (and the closed-form fits of codes 0 and 1). The checks of the data run only for
// the full data (boot false); a resample uses the bootstrap's variants of Logistic and Gaussian,
// with bhat the fitted b of the full data. u and v are work vectors of N + 1 entries.
Tnlstartoutcome nlstart(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, const Tnlranges& r, bool boot,
                        double bhat, Tnlparams& p, std::string& message, TarrayD& u, TarrayD& v) {
    const auto anyof = [&](auto pred) {
        for (int i = 1; i <= N; ++i)
            if (pred(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]))
                return true;
        return false;
    };
    // Sets the message and yields the outcome together, so that each check can leave with one
    // return statement.
    const auto refuse = [&](const char* text) {
        message = text;
        return nlstartrefused;
    };
    // A resample contains just points of the full data, so conditions on single points hold for it
    // once they hold there. The ranges in r are also those of the full data in both cases.
    if (!boot) {
        switch (code) {
        case 2:
            if (anyof([](double xi, double yi) { return xi < 0 || yi < 0; }))
                return refuse("Negative values not accepted for this equation");
            break;
        case 3:
        case 6:
        case 7:
            if (anyof([](double, double yi) { return yi < 0; }))
                return refuse("Negative y values not accepted for this equation");
            break;
        case 5:
            if (anyof([](double xi, double) { return xi == 0; }))
                return refuse("Cannot fit x=0 values");
            break;
        case 9:
            if (anyof([](double xi, double yi) { return xi <= 0 || yi <= 0; }))
                return refuse("Negative or zero values not accepted for this equation");
            break;
        default:
            break;
        }
        // Start values that would need the logarithm of a non-positive number or a division by 0.
        if ((code == 4 || code == 6 || code == 7) && r.maxy <= 0)
            return refuse("The largest y value must be positive for this equation");
        // The Hill start values divide by the range of y.
        if (code == 9 && r.maxy == r.miny)
            return refuse("All y values are identical");
        // The start centre divides by the sum of y, and the start width by the number of positive
        // y values less 1; these are the two conditions tested here.
        if (code == 8) {
            double sy = 0;
            int positive = 0;
            for (int i = 1; i <= N; ++i) {
                sy += y[static_cast<size_t>(i)];
                positive += y[static_cast<size_t>(i)] > 0 ? 1 : 0;
            }
            if (sy == 0 || positive < 2)
                return refuse("At least two positive y values and a nonzero sum of y are needed for this equation");
        }
    }
    const auto xi = [&](int i) { return x[static_cast<size_t>(i)]; };
    const auto yi = [&](int i) { return y[static_cast<size_t>(i)]; };
    double icpt = 0, slope = 0;
    switch (code) {
    case 0: {
        double siga = 0, sigb = 0, chi2 = 0, q = 0;
        bool err = false;
        static const TarrayD nosig;
        // Least squares gives the line directly, so the result is final and the minimiser is not
        // called for this code. The zero flag is passed on to linfit.
        linfit(x, y, N, nosig, false, icpt, slope, siga, sigb, chi2, q, zero, err);
        if (err)
            return nlstartfailed;
        p.a = slope;
        p.b = icpt;
        return nlstartok;
    }
    case 1: {
        // The parabola is fitted on x about its mean (with a constant term) and in units of its
        // spread about that point, where the columns 1, x and x² are far from collinear and of one
        // size also for x at calendar years or UTM metres and in any unit; the decomposition's
        // relative cut of small singular values would otherwise drop the x² column.
        double x0 = 0, sx = 0;
        // With a zero constant the origin must stay where it is: a parabola through x = 0 would
        // need a constant term once x is measured from the mean.
        if (!zero && N >= 1) {
            for (int i = 1; i <= N; ++i)
                x0 += xi(i);
            x0 /= N;
        }
        for (int i = 1; i <= N; ++i)
            sx += (xi(i) - x0) * (xi(i) - x0);
        sx = N >= 1 ? std::sqrt(sx / N) : 0.0;
        // If all x coincide, or the sum overflows, the unit falls back to 1 so that the division
        // below stays defined.
        if (!(sx > 0) || !std::isfinite(sx))
            sx = 1;
        TarrayE xe(static_cast<size_t>(N + 1), 0.0L), ye(static_cast<size_t>(N + 1), 0.0L);
        for (int i = 1; i <= N; ++i) {
            xe[static_cast<size_t>(i)] = (xi(i) - x0) / sx;
            ye[static_cast<size_t>(i)] = yi(i);
        }
        TarrayE coef(4, 0.0L), w(4, 0.0L);
        TarrayEE uu(static_cast<size_t>(N + 1), TarrayE(4, 0.0L)), vv(4, TarrayE(4, 0.0L));
        double chisq = 0, r2 = 0, F = 0;
        int err = 0;
        svdfit(
            xe, ye, N, coef, 3, uu, vv, w, chisq, r2, F,
            [zero](long double t, TarrayE& basis) { quadfunc(t, basis, zero); }, err);
        if (err != 0)
            return nlstartfailed;
        // Back from a((x - x0)/sx)² + b(x - x0)/sx + c.
        const double a = static_cast<double>(coef[3]) / (sx * sx), b = static_cast<double>(coef[2]) / sx,
                     c = static_cast<double>(coef[1]);
        // Expanding a(x - x0)² + b(x - x0) + c gives these three terms. With x0 = 10, a = 1, b = 3
        // and c = 5 the result is 1, -17 and 75; at x = 12 both forms give 15.
        p.a = a;
        p.b = b - 2 * a * x0;
        p.c = (a * x0 - b) * x0 + c;
        return nlstartok;
    }
    case 2:
    case 3:
        // ln(y) on ln(x) (Power) or on x (Exponential).
        for (int i = 1; i <= N; ++i) {
            // Zeros pass the checks for these equations, and the small addition keeps their
            // logarithms finite.
            u[static_cast<size_t>(i)] = code == 2 ? std::log(xi(i) + 1e-9) : xi(i);
            v[static_cast<size_t>(i)] = std::log(yi(i) + 1e-9);
        }
        if (!nllinefit(u, v, N, icpt, slope))
            return nlstartfailed;
        // In ln y = ln a + b ln x, or ln a + b x, the intercept is ln a and the slope is b. The
        // constant c has no place in this line and starts at 0; the minimiser adjusts it unless
        // the zero flag is set.
        p.a = std::exp(icpt);
        p.b = slope;
        p.c = 0;
        break;
    case 4:
    case 6:
    case 7: {
        // The asymptote is put 0.1 % above the largest y. At y equal to the maximum 1 - y / top is
        // then about 0.001 instead of 0, and its logarithm exists.
        const double top = 1.001 * r.maxy;
        for (int i = 1; i <= N; ++i) {
            u[static_cast<size_t>(i)] = xi(i) / r.maxx;
            const double t = yi(i);
            // Each equation turns into a straight line once a is fixed at top. Code 4 gives ln(1 -
            // y/a) = ln b - c x, code 6 gives ln(a/y - 1) = ln b - c x, and code 7 gives
            // ln(-ln(y/a)) = ln(-b) + c x. The small additions guard against y = 0.
            v[static_cast<size_t>(i)] = code == 4   ? std::log(1 - t / top)
                                        : code == 6 ? std::log(top / (t + (boot ? 1e-9 : 1e-6)) - 1)
                                                    : std::log(-std::log(t / top + 1e-9));
        }
        if (!nllinefit(u, v, N, icpt, slope))
            return nlstartfailed;
        p.a = top;
        // The Gompertz line has ln(-b) as intercept and +c as slope, the other two ln b and -c.
        // Since u was x / maxx, the slope is divided by maxx to return to units of x: intercept 0,
        // slope -2 and maxx 10 give b = -1 and c = -0.2 for code 7.
        if (code == 7) {
            p.b = -std::exp(icpt);
            p.c = slope / r.maxx;
        } else {
            p.b = std::exp(icpt);
            p.c = -slope / r.maxx;
        }
        break;
    }
    // Rearranged, the equation reads y = a - b (y/x), a line in u = y/x and v = y. The closed form
    // below uses the scatter of both variables, since y occurs in both. Points (2, 5) and (8, 8)
    // give ub = 1.75, vb = 6.5 and den = 11.25, hence b = 22.5 / 11.25 = 2 and a = 10.
    case 5: {
        for (int i = 1; i <= N; ++i) {
            u[static_cast<size_t>(i)] = yi(i) / xi(i);
            v[static_cast<size_t>(i)] = yi(i);
        }
        // The means are taken over the whole vectors, so u and v must have exactly N + 1 entries.
        const double ub = vecmean(u), vb = vecmean(v);
        double suu = 0, svv = 0, suv = 0;
        for (int i = 1; i <= N; ++i) {
            const double du = u[static_cast<size_t>(i)] - ub, dv = v[static_cast<size_t>(i)] - vb;
            suu += du * du;
            svv += dv * dv;
            suv += du * dv;
        }
        const double den = vb * suu - ub * suv;
        if (den == 0)
            return nlstartfailed;
        p.b = (ub * svv - vb * suv) / den;
        p.a = p.b * ub + vb;
        break;
    }
    case 8: {
        double sxy = 0, sy = 0;
        for (int i = 1; i <= N; ++i) {
            sxy += xi(i) * yi(i);
            sy += yi(i);
        }
        if (sy == 0)
            return nlstartfailed;
        // The height starts at the largest y and the centre at the mean of x weighted by y. The
        // width is the unweighted deviation of the x with positive y: x = 1, 2, 3 with y = 1, 2, 1
        // gives b = 8 / 4 = 2 and c = 1.
        p.a = r.maxy;
        p.b = sxy / sy;
        // A resample measures its width about the centre fitted to the full data and divides by m,
        // so a single positive y is enough there.
        const double centre = boot ? bhat : p.b;
        double ss = 0;
        int m = 0;
        for (int i = 1; i <= N; ++i)
            if (yi(i) > 0) {
                ss += (xi(i) - centre) * (xi(i) - centre);
                ++m;
            }
        if (m == 0 || (!boot && m < 2))
            return nlstartfailed;
        p.c = std::sqrt(ss / (boot ? m : m - 1));
        break;
    }
    case 9: {
        const double D = r.maxy - r.miny;
        for (int i = 1; i <= N; ++i) {
            u[static_cast<size_t>(i)] = std::log(xi(i));
            // This is the logarithm of (y - d) / (a - y), a line in ln x. The factors 0.999 and
            // 1.001 keep numerator and denominator above 0 at the extremes, which relies on
            // positive y: for y from 1 to 11 the ends give about -9.2 and 9.2.
            v[static_cast<size_t>(i)] = std::log(((yi(i) - 0.999 * r.miny) / D) / (1 - (yi(i) - 1.001 * r.miny) / D));
        }
        if (!nllinefit(u, v, N, icpt, slope))
            return nlstartfailed;
        // The line is c ln x - c ln b, so the slope is c and b follows from -intercept / slope.
        p.c = slope;
        p.b = std::exp(-icpt / slope);
        // a is the upper plateau and d the baseline.
        p.a = (r.maxy - r.miny) + r.miny;
        p.d = r.miny;
        break;
    }
    default:
        return nlstartfailed;
    }
    return nlstartok;
}

// Parameters refined by the minimiser and the zero flag it receives.
int nlparcount(int code, bool zero) {
    // Power and Exponential lose c with the zero flag. As c follows a and b in the parameter
    // array, a count of 2 leaves it out.
    switch (code) {
    case 2:
    case 3:
        return zero ? 2 : 3;
    case 5:
        return 2;
    case 9:
        return 4;
    default:
        return 3;
    }
}

// Refines p with the minimiser (codes 2 to 9); status receives its outcome.
void nlrefine(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, Tnlparams& p, lm_status_struct& status) {
    static const lm_control_struct control;
    double par[4] = {p.a, p.b, p.c, p.d};
    // Just these two equations have a constant that the minimiser has to drop; the zero flag
    // changes nothing in the values of codes 4 to 9.
    const bool flag = zero && (code == 2 || code == 3);
    // The Gaussian runs on x measured from its smallest value: the minimiser's difference steps
    // and tolerances are relative to the parameters, so a centre at calendar years or UTM metres
    // would get steps of whole units.
    double x0 = 0;
    if (code == 8 && N >= 1) {
        x0 = *std::min_element(x.begin() + 1, x.begin() + N + 1);
        // Shifting x moves the centre b by the same amount and leaves height and width alone. The
        // shift is undone when the result is copied back.
        par[1] -= x0;
    }
    TarrayD xs;
    if (x0 != 0) {
        xs = x;
        for (int i = 1; i <= N; ++i)
            xs[static_cast<size_t>(i)] -= x0;
    }
    lmmin(nlparcount(code, zero), par, x0 != 0 ? xs : x, y, N, code, flag, control, status, false);
    // On these outcomes p keeps its start values, and the caller must look at status before using
    // it.
    if (status.info == lm_nonfinitestart || status.info == lm_nonfinite || status.info == 0)
        return;
    p.a = par[0];
    // For the other equations x0 is 0, so the addition has no effect on them.
    p.b = par[1] + x0;
    p.c = par[2];
    p.d = par[3];
    if (flag)
        p.c = 0;
}

bool nlstartfinite(const Tnlparams& p) {
    return std::isfinite(p.a) && std::isfinite(p.b) && std::isfinite(p.c) && std::isfinite(p.d);
}

} // namespace

// Forms start values from the checked data and refines them for codes 2 to 9. Each failing path
// returns before res.p is assigned, and the message or err tells the caller what happened.
Tnlfitresult nonlinearfit(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, const Tnlranges& r) {
    Tnlfitresult res;
    TarrayD u(static_cast<size_t>(N + 1), 0.0), v(static_cast<size_t>(N + 1), 0.0);
    Tnlparams p;
    const Tnlstartoutcome s = nlstart(code, x, y, N, zero, r, false, 0, p, res.message, u, v);
    if (s == nlstartrefused) {
        if (code == 5)
            res.err = 1;
        return res;
    }
    if (s == nlstartfailed) {
        // A line fit without spread ends the fit silently; the Michaelis start values divide by
        // v̄·Suu − ū·Suv, which such data make zero.
        if (code == 5)
            res.message = "The start values of this equation cannot be formed from these data";
        res.err = 1;
        return res;
    }
    if (code >= 2) {
        // Logarithms, exponentials and quotients in the start values can overflow or become
        // undefined, so this is tested before the minimiser runs.
        if (!nlstartfinite(p)) {
            res.message = "The start values of this equation cannot be formed from these data";
            return res;
        }
        lm_status_struct status;
        nlrefine(code, x, y, N, zero, p, status);
        if (status.info == 0) {
            res.message = "Too few value pairs to fit this equation";
            return res;
        }
        if (status.info == lm_nonfinitestart) {
            res.message = "This equation cannot be evaluated at its start values for these data";
            return res;
        }
        if (status.info == lm_nonfinite) {
            res.message = "The fit failed: the equation gave values that are not finite numbers";
            return res;
        }
        // Reaching the limit of evaluations is no failure: the parameters are kept and the flag
        // goes with them.
        res.calllimit = status.info == 5;
    }
    res.p = p;
    return res;
}

double nlakaike(int code, const Tnlparams& p, const TarrayD& x, const TarrayD& y, int N, bool zero, bool& defined) {
    // The number of parameters comes from the model table, so a zero constant lowers the penalty
    // where the equation has one.
    const int k = zero ? nlmodels[code].kzero : nlmodels[code].k;
    double rss = 0;
    for (int i = 1; i <= N; ++i) {
        const double e = y[static_cast<size_t>(i)] - funcs(code, p, x[static_cast<size_t>(i)], zero);
        rss += e * e;
    }
    defined = N - k - 1 > 0;
    // With N = 10 and k = 3 this is 6 + rss + 24 / 6 = rss + 10. When N - k - 1 is not positive
    // the returned 0 has no meaning, and defined tells the caller so.
    return defined ? 2.0 * k + rss + 2.0 * k * (k + 1) / (N - k - 1) : 0.0;
}

// Refits the equation to resampled pairs until all replicates are stored, then reads the limits
// from the sorted values. The fitted parameters of the full data serve for their b, about which
// the Gaussian start width is measured.
Tnlbootresult nlbootstrap(int code, const TarrayD& x, const TarrayD& y, int N, bool zero, const Tnlranges& r,
                          const Tnlparams& fitted, const std::function<void(int)>& progress) {
    Tnlbootresult res;
    const size_t nrep = nlreplicates, npts = nlcurvepoints;
    TarrayD A(nrep + 1, 0.0), B(nrep + 1, 0.0), C(nrep + 1, 0.0), D(nrep + 1, 0.0);
    // The replicate curves by point: curve[m][r], so that each point's values sort in place.
    TarrayDD curve(npts + 1, TarrayD(nrep + 1, 0.0));
    res.curvex.assign(npts + 1, 0.0);
    // Points are spaced by 1/199 of the x range, so the first lies at minx and the 200th at maxx.
    for (size_t m = 1; m <= npts; ++m)
        res.curvex[m] = r.minx + (r.maxx - r.minx) * static_cast<double>(m - 1) / 199.0;
    TarrayD xs(static_cast<size_t>(N + 1), 0.0), ys(static_cast<size_t>(N + 1), 0.0);
    TarrayD u(static_cast<size_t>(N + 1), 0.0), v(static_cast<size_t>(N + 1), 0.0);
    std::string message;
    int stored = 0;
    for (int rep = 1; rep <= nlreplicates; ++rep) {
        // Reports a whole percentage at each 200th replicate: 19900 / 1999 gives 9 at the first
        // report, and replicate 2000 gives 100.
        if (rep % 200 == 0 && progress)
            progress((100 * rep - 100) / 1999);
        bool done = false;
        while (!done) {
            // The count runs over all replicates together and includes rejected draws, so data
            // that can hardly be fitted end the loop instead of holding it for ever.
            if (++res.draws > nlmaxdraws)
                break;
            for (int i = 1; i <= N; ++i) {
                // One index serves both coordinates, which keeps the pairs together; the same pair
                // may be drawn several times.
                const size_t j = static_cast<size_t>(platformrandomint(N) + 1);
                xs[static_cast<size_t>(i)] = x[j];
                ys[static_cast<size_t>(i)] = y[j];
            }
            Tnlparams p;
            // A resample without spread, for instance one pair drawn N times, has no start values.
            // It is replaced by a new draw for the same replicate number.
            if (nlstart(code, xs, ys, N, zero, r, true, fitted.b, p, message, u, v) != nlstartok)
                continue;
            if (code >= 2) {
                lm_status_struct status;
                nlrefine(code, xs, ys, N, zero, p, status);
                // Replicates the minimiser could not fit are drawn again.
                if (!lmusable(status.info))
                    continue;
            }
            const size_t rr = static_cast<size_t>(rep);
            A[rr] = p.a;
            B[rr] = p.b;
            C[rr] = p.c;
            D[rr] = p.d;
            for (size_t m = 1; m <= npts; ++m)
                curve[m][rr] = funcs(code, p, res.curvex[m], zero);
            done = true;
        }
        if (!done)
            break;
        stored = rep;
    }
    // The ranks used below presume a full set of replicates, so with fewer no limits are formed at
    // all.
    if (stored < nlreplicates) {
        res.failed = true;
        return res;
    }
    // Each parameter is sorted by itself, so the four lower limits need not stem from one
    // replicate, and neither need the upper ones.
    heapsort(nlreplicates, A);
    heapsort(nlreplicates, B);
    heapsort(nlreplicates, C);
    heapsort(nlreplicates, D);
    // Among 2000 sorted values ranks 50 and 1950 mark 2.5 % and 97.5 %, which encloses the middle
    // 95 %.
    res.lo = Tnlparams{A[50], B[50], C[50], D[50]};
    res.hi = Tnlparams{A[1950], B[1950], C[1950], D[1950]};
    res.conflo.assign(npts + 1, 0.0);
    res.confhi.assign(npts + 1, 0.0);
    // The band is formed separately at each x from the sorted curve heights there. Sorting in
    // place loses the link between height and replicate, which is no longer needed at this stage.
    for (size_t m = 1; m <= npts; ++m) {
        heapsort(nlreplicates, curve[m]);
        res.conflo[m] = curve[m][50];
        res.confhi[m] = curve[m][1950];
    }
    return res;
}
