/*
 * Computes test statistics, p values and 95% limits from plain counts and proportions, keeping no
 * state between calls. Results that cannot be formed are set to NaN, which callers have to expect.
 * Both ratios of riskodds() share one interval routine, and proportiontest() rounds to whole
 * successes before asking for the exact interval.
 */
#include "analyses/univariate/proportions.h"

#include <cmath>
#include <limits>

#include "numlib/distributions.h"
#include "numlib/fdist.h"

namespace {

constexpr double undefinedvalue = std::numeric_limits<double>::quiet_NaN();

// Two-sided normal p value of z.
double twosided(double z) { return erfcc(std::fabs(z) / std::sqrt(2.0)); }

// A 95% interval of a ratio by its log standard error s; z and p of the ratio against 1. All NaN
// when s is not a positive number (a zero cell).
void ratiointerval(double ratio, double s, double& low, double& high, double& z, double& p) {
    // The negated comparisons also catch NaN, which s <= 0 would let through.
    if (!(s > 0) || !std::isfinite(s) || !(ratio > 0) || !std::isfinite(ratio)) {
        low = high = z = p = undefinedvalue;
        return;
    }
    // The interval is symmetric on the log scale: ratio 2 with s = 0.5 gives f = 2.664, limits
    // 0.751 and 5.329, and z = 1.386.
    const double f = std::exp(1.96 * s);
    low = ratio / f;
    high = ratio * f;
    z = std::log(ratio) / s;
    p = twosided(z);
}

double finiteor(double v) { return std::isfinite(v) ? v : undefinedvalue; }

} // namespace

Tmantelresult mantelcochran(const TarrayD& col1, const TarrayD& col2, int32_t numrows) {
    Tmantelresult r;
    const int32_t k = numrows / 2;
    double num = 0.0, den = 0.0;
    for (int32_t i = 1; i <= k; ++i) {
        const double a = col1[2 * i - 1], b = col2[2 * i - 1], c = col1[2 * i], d = col2[2 * i];
        const double t = a + b + c + d;
        if (t == 0)
            continue;
        // Observed minus expected count of the first cell: for rows 10 5 and 4 11 it is 10 - 15 *
        // 14 / 30 = 3.
        r.S += a - (a + b) * (a + c) / t;
        const double tt = t * t * t - t * t;
        if (tt != 0)
            r.V += (a + b) * (a + c) * (b + d) * (c + d) / tt;
        num += a * d / t;
        den += b * c / t;
    }
    const double s = std::fabs(r.S) - 0.5;
    if (r.V > 0) {
        r.chi2 = s * s / r.V;
        // Upper tail of chi-square with one degree of freedom.
        r.p = gammq(0.5, 0.5 * r.chi2);
    } else
        r.chi2 = r.p = undefinedvalue;
    r.oddsratio = den != 0 ? num / den : undefinedvalue;
    return r;
}

Triskoddsresult riskodds(double a, double b, double c, double d) {
    Triskoddsresult r;
    const double r1 = a + b, r2 = c + d, t = r1 + r2;
    const double p1 = a / r1, p2 = c / r2;
    r.rd = p1 - p2;
    r.rdse = std::sqrt(p2 * (1 - p2) / r2 + p1 * (1 - p1) / r1);
    r.rdlow = r.rd - 1.96 * r.rdse;
    r.rdhigh = r.rd + 1.96 * r.rdse;
    // Common risk of both groups, used for the z that assumes equal risks.
    const double q = (a + c) / t;
    const double pooledse = std::sqrt(q * (1 - q) * (1 / r2 + 1 / r1));
    r.zpooled = pooledse > 0 ? r.rd / pooledse : undefinedvalue;
    r.ppooled = twosided(r.zpooled);
    // Both risks 0 or 1: no unpooled standard error.
    r.zunpooled = r.rdse > 0 ? r.rd / r.rdse : undefinedvalue;
    r.punpooled = twosided(r.zunpooled);

    r.rr = finiteor(p1 / p2);
    const double srr = std::sqrt(1 / a - 1 / r1 + 1 / c - 1 / r2);
    ratiointerval(r.rr, srr, r.rrlow, r.rrhigh, r.rrz, r.rrp);

    // With a = 0 and b, c above 0 the ratio is a valid 0, but its interval is NaN.
    r.oddsratio = finiteor(a * d / (b * c));
    const double sor = std::sqrt(1 / b + 1 / a + 1 / c + 1 / d);
    ratiointerval(r.oddsratio, sor, r.orlow, r.orhigh, r.orz, r.orp);
    return r;
}

// Needs 0 <= k <= n. The two end cases are split off because they would give F zero degrees of
// freedom. For k = 3, n = 10 the pairs are 6, 16 and 8, 14.
void clopperpearson(int32_t k, int32_t n, double& lower, double& upper) {
    if (k == 0)
        lower = 0.0;
    else {
        const double f = finv(2.0 * k, 2.0 * (n - k + 1), 0.975);
        lower = 1.0 / (1.0 + (n - k + 1) / (k * f));
    }
    if (k == n)
        upper = 1.0;
    else {
        const double f = finv(2.0 * (k + 1), 2.0 * (n - k), 0.025);
        upper = 1.0 / (1.0 + (n - k) / ((k + 1) * f));
    }
}

// 2.5 becomes 2 and 7.5 becomes 8 in the default rounding mode.
int32_t successcount(double pobs, double n) { return static_cast<int32_t>(std::nearbyint(pobs * n)); }

Tproportionresult proportiontest(double pobs, int32_t n, double p0) {
    Tproportionresult r;
    r.k = successcount(pobs, n);
    r.z = (pobs - p0) / std::sqrt(p0 * (1 - p0) / n);
    r.p = twosided(r.z);
    // Uses pobs, whereas z uses p0. At pobs 0 or 1 it is 0, so both normal limits coincide.
    const double s = std::sqrt(pobs * (1 - pobs) / n);
    r.normallow = pobs - 1.96 * s;
    r.normalhigh = pobs + 1.96 * s;
    clopperpearson(r.k, n, r.exactlow, r.exacthigh);
    return r;
}
