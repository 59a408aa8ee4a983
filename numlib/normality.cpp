#include "numlib/normality.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

double poly(const double* c, int nord, double x) {
    double result = c[0];
    if (nord > 1) {
        double p = x * c[nord - 1];
        for (int j = nord - 2; j > 0; --j)
            p = (p + c[j]) * x;
        result += p;
    }
    return result;
}

inline double sign(int v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }

// Mean and sum of squared deviations of v[1..n].
void meanss(const double* v, int n, double& mean, double& ss) {
    mean = shiftedmean(v, n);
    ss = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = v[i] - mean;
        ss += d * d;
    }
}

// Jarque-Bera statistic of v[1..n]; false when the sample has no spread.
bool jbstatistic(const double* v, int n, double& jb) {
    const double mean = shiftedmean(v, n);
    double m2 = 0.0, m3 = 0.0, m4 = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = v[i] - mean, d2 = d * d;
        m2 += d2;
        m3 += d2 * d;
        m4 += d2 * d2;
    }
    m2 /= n;
    m3 /= n;
    m4 /= n;
    if (m2 == 0.0)
        return false;
    const double skew = m3 / std::pow(m2, 1.5);
    const double kurt = m4 / (m2 * m2);
    jb = (skew * skew + (kurt - 3.0) * (kurt - 3.0) / 4.0) * n / 6.0;
    return true;
}

// Lilliefors' D of the sorted, standardised z[1..n].
double lillieforsd(const double* z, int n) {
    double d = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double f = alnorm(z[i], false);
        d = std::max(
            d, std::max(std::fabs(static_cast<double>(i) / n - f), std::fabs(static_cast<double>(i - 1) / n - f)));
    }
    return d;
}

// Sorts v[1..n] ascending by a least-significant-digit radix sort on the bit patterns (8 passes of
// 8 bits, passes in which all keys share the digit skipped); keys and work hold n entries each.
// The order of the values is that of any other sort; only the time differs.
void radixsort(double* v, int n, std::vector<uint64_t>& keys, std::vector<uint64_t>& work) {
    constexpr uint64_t signbit = uint64_t{1} << 63;
    for (int i = 0; i < n; ++i) {
        const uint64_t u = std::bit_cast<uint64_t>(v[i + 1]);
        keys[i] = (u & signbit) ? ~u : (u | signbit);
    }
    uint64_t *src = keys.data(), *dst = work.data();
    for (int shift = 0; shift < 64; shift += 8) {
        int count[257] = {};
        for (int i = 0; i < n; ++i)
            ++count[((src[i] >> shift) & 0xff) + 1];
        if (count[((src[0] >> shift) & 0xff) + 1] == n)
            continue;
        for (int b = 0; b < 256; ++b)
            count[b + 1] += count[b];
        for (int i = 0; i < n; ++i)
            dst[count[(src[i] >> shift) & 0xff]++] = src[i];
        std::swap(src, dst);
    }
    for (int i = 0; i < n; ++i) {
        const uint64_t k = src[i];
        v[i + 1] = std::bit_cast<double>((k & signbit) ? (k & ~signbit) : ~k);
    }
}

// Sorts the replicate v[1..n] and writes its standardised values into z; false without spread.
bool standardise(double* v, int n, double* z, std::vector<uint64_t>& keys, std::vector<uint64_t>& work) {
    radixsort(v, n, keys, work);
    double mean, ss;
    meanss(v, n, mean, ss);
    if (ss == 0.0)
        return false;
    const double sd = std::sqrt(ss / (n - 1));
    for (int i = 1; i <= n; ++i)
        z[i] = (v[i] - mean) / sd;
    return true;
}

// Sorts the sample x[1..n] in place and writes into z[1..n] its values standardised by their mean
// and standard deviation (taken on the values scaled to order 1 where their magnitudes are
// extreme); false for an empty sample or one without spread.
bool standardisedsample(TarrayD& x, int n, TarrayD& z) {
    if (n < 1)
        return false;
    heapsort(n, x);
    TarrayD store;
    int e;
    const TarrayD& xs = moderatevalues(x, n, store, e);
    double mean, ss;
    meanss(xs.data(), n, mean, ss);
    if (ss == 0.0)
        return false;
    z.assign(static_cast<size_t>(n) + 1, 0.0);
    const double sd = std::sqrt(ss / (n - 1));
    for (int i = 1; i <= n; ++i)
        z[i] = (xs[i] - mean) / sd;
    return true;
}

} // namespace

double swpoly(const TarrayD& c, int nord, double x) { return poly(c.data(), nord, x); }

void swilk(bool& init, const TarrayD& x, int n, int n1, int n2, TarrayD& a, double& w, double& pw, int /*ifault*/) {
    static const double c1[6] = {0.0, 0.221157, -0.147981, -2.07119, 4.434685, -2.706056};
    static const double c2[6] = {0.0, 0.042981, -0.293762, -1.752461, 5.682633, -3.582633};
    static const double c3[4] = {0.544, -0.39978, 0.025054, -0.0006714};
    static const double c4[4] = {1.3822, -0.77857, 0.062767, -0.0020322};
    static const double c5[4] = {-1.5861, -0.31082, -0.083751, 0.0038915};
    static const double c6[3] = {-0.4803, -0.082676, 0.0030302};
    static const double c7[2] = {0.164, 0.533};
    static const double c8[2] = {0.1736, 0.315};
    static const double c9[2] = {0.256, -0.00635};
    constexpr double small = 1e-19;

    pw = 1.0;
    if (w >= 0.0)
        w = 1.0;
    if (n < 3 || n2 < n / 2)
        return;
    const double an = n;

    if (!init) {
        if (n == 3) {
            a[1] = 0.70711;
        } else {
            const double an25 = an + 0.25;
            double summ2 = 0.0;
            for (int i = 1; i <= n2; ++i) {
                a[i] = ppnd((i - 0.375) / an25);
                summ2 += a[i] * a[i];
            }
            summ2 *= 2.0;
            const double ssumm2 = std::sqrt(summ2);
            const double rsn = 1.0 / std::sqrt(an);
            const double a1 = poly(c1, 6, rsn) - a[1] / ssumm2;
            int i1;
            double fac;
            if (n > 5) {
                i1 = 3;
                const double a2 = -a[2] / ssumm2 + poly(c2, 6, rsn);
                fac =
                    std::sqrt((summ2 - 2.0 * a[1] * a[1] - 2.0 * a[2] * a[2]) / (1.0 - 2.0 * a1 * a1 - 2.0 * a2 * a2));
                a[2] = a2;
            } else {
                i1 = 2;
                fac = std::sqrt((summ2 - 2.0 * a[1] * a[1]) / (1.0 - 2.0 * a1 * a1));
            }
            a[1] = a1;
            for (int i = i1; i <= n / 2; ++i)
                a[i] = -a[i] / fac;
        }
        init = true;
    }

    if (n1 < 3)
        return;
    const int ncens = n - n1;
    if (ncens < 0 || (ncens > 0 && n < 20))
        return;
    const double delta = ncens / an;
    if (delta > 0.8)
        return;

    double w1;
    if (w < 0.0) {
        w1 = 1.0 + w;
    } else {
        // The values count relative to their range. Where the range overflows or falls below the
        // threshold, they are first scaled by the power of two that brings the largest magnitude
        // to order 1 (exactly, so the ratios are those of the data), so that only a sample without
        // range relative to its magnitude ends the test, whatever the data's unit.
        const TarrayD* xs = &x;
        TarrayD store;
        double range = x[n1] - x[1];
        if (!(std::isfinite(range) && range >= small)) {
            store.assign(static_cast<size_t>(n1) + 1, 0.0);
            const double big = std::max(std::fabs(x[1]), std::fabs(x[n1]));
            int e = 0;
            if (std::isfinite(big))
                std::frexp(big, &e);
            for (int i = 1; i <= n1; ++i)
                store[i] = std::ldexp(x[i], -e);
            xs = &store;
            range = store[n1] - store[1];
        }
        if (!(range >= small))
            return;
        const TarrayD& v = *xs;
        double sx = v[1] / range;
        double sa = -a[1];
        for (int i = 2; i <= n1; ++i) {
            const int j = n + 1 - i;
            sx += v[i] / range;
            if (i != j)
                sa += sign(i - j) * a[std::min(i, j)];
        }
        sa /= n1;
        sx /= n1;
        double ssa = 0.0, ssx = 0.0, sax = 0.0;
        for (int i = 1; i <= n1; ++i) {
            const int j = n + 1 - i;
            const double asa = i != j ? sign(i - j) * a[std::min(i, j)] - sa : -sa;
            const double xsx = v[i] / range - sx;
            ssa += asa * asa;
            ssx += xsx * xsx;
            sax += asa * xsx;
        }
        const double ssassx = std::sqrt(ssa * ssx);
        w1 = (ssassx - sax) * (ssassx + sax) / (ssa * ssx);
    }
    w = 1.0 - w1;

    if (n == 3) {
        pw = std::max(0.0, 1.909859 * (std::asin(std::sqrt(w)) - 1.047198));
        return;
    }
    double y = std::log(w1);
    const double lx = std::log(an);
    double m, s;
    if (n <= 11) {
        const double gamma = -2.273 + 0.459 * an;
        if (y >= gamma) {
            pw = 1e-19;
            return;
        }
        y = -std::log(gamma - y);
        m = poly(c3, 4, an);
        s = std::exp(poly(c4, 4, an));
    } else {
        m = poly(c5, 4, lx);
        s = std::exp(poly(c6, 3, lx));
    }
    if (ncens > 0) {
        // Censoring by the proportion ncens/n: mean and standard deviation of the normal
        // equivalent deviate of W.
        constexpr double z90 = 1.2816, z95 = 1.6449, z99 = 2.3263, zm = 1.7509, zss = 0.56268;
        constexpr double bf1 = 0.8378, xx90 = 0.556, xx95 = 0.622;
        const double ld = -std::log(delta);
        const double bf = 1.0 + lx * bf1;
        const double z90f = z90 + bf * std::pow(poly(c7, 2, std::pow(xx90, lx)), ld);
        const double z95f = z95 + bf * std::pow(poly(c8, 2, std::pow(xx95, lx)), ld);
        const double z99f = z99 + bf * std::pow(poly(c9, 2, lx), ld);
        const double zfm = (z90f + z95f + z99f) / 3.0;
        const double zsd = (z90 * (z90f - zfm) + z95 * (z95f - zfm) + z99 * (z99f - zfm)) / zss;
        const double zbar = zfm - zsd * zm;
        m += zbar * s;
        s *= zsd;
    }
    pw = alnorm((y - m) / s, true);
}

void jarquebera(const TarrayD& x, int n, int nsim, double& jb, double& p, double& pmc) {
    TarrayD store;
    int e;
    if (n < 1 || !jbstatistic(moderatevalues(x, n, store, e).data(), n, jb)) {
        jb = MISSING;
        return;
    }
    p = gammq(1.0, jb / 2.0);
    if (nsim <= 0) {
        pmc = 1.0;
        return;
    }
    TarrayD v(static_cast<size_t>(n) + 1);
    int count = 0;
    for (int r = 0; r < nsim; ++r) {
        gasdevfill(v, n);
        double stat;
        if (jbstatistic(v.data(), n, stat) && stat >= jb)
            ++count;
    }
    pmc = (count + 1.0) / (nsim + 1.0);
}

void lilliefors(TarrayD& x, int n, int nsim, double& d, double& p, double& pmc) {
    TarrayD z;
    if (!standardisedsample(x, n, z)) {
        d = MISSING;
        return;
    }
    d = lillieforsd(z.data(), n);

    // Molin and Abdi (1998). Their polynomial in A was fitted over the tail of the distribution
    // (A up to about 5.5, p up to about 0.96); beyond A = 5.6, which very normal samples and the
    // smallest samples reach, it rises past 1 like A^10. The p value is kept in [0, 1] there.
    const double b = n + 1.3074818507879;
    const double aa =
        (std::sqrt(b * b - 4.0 * 0.08861783849346 * (0.37872256037043 - 1.0 / (d * d))) - b) / (2.0 * 0.08861783849346);
    const double pa[11] = {-0.37782822932809, 1.67819837908004,  -3.02959249450445, 2.80015798142101,
                           -1.39874347510845, 0.40466213484419,  -0.06353440854207, 0.00287462087623,
                           0.0006965001311,   -0.00011872227037, 0.00000575586834};
    double pv = 0.0, power = 1.0;
    for (int k = 0; k <= 10; ++k) {
        pv += pa[k] * power;
        power *= aa;
    }
    p = pv < 0.0 ? 0.0001 : std::min(pv, 1.0);

    if (nsim <= 1) {
        pmc = 1.0;
        return;
    }
    TarrayD v(static_cast<size_t>(n) + 1);
    std::vector<uint64_t> keys(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    int count = 0;
    for (int r = 0; r < nsim; ++r) {
        gasdevfill(v, n);
        if (standardise(v.data(), n, z.data(), keys, work) && lillieforsd(z.data(), n) >= d)
            ++count;
    }
    pmc = (count + 1.0) / (nsim + 1.0);
}

void andersondarling(TarrayD& x, int n, int nsim, double& a2, double& p, double& pmc) {
    TarrayD z;
    if (!standardisedsample(x, n, z)) {
        a2 = MISSING;
        return;
    }
    TarrayD pr(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        pr[i] = alnorm(z[i], false);
    double s = 0.0;
    for (int i = 1; i <= n; ++i) {
        // 1 - P is the upper tail, taken from alnorm directly: alnorm sets the lower tail above
        // z = 7 to exactly 1, and 1 - P would be 0 (then 1e-300) where the tail is about 1e-12.
        double lo = pr[i], hi = alnorm(z[n + 1 - i], true);
        if (lo <= 0.0)
            lo = 1e-300;
        if (hi <= 0.0)
            hi = 1e-300;
        s += (2.0 * i - 1.0) * (std::log(lo) + std::log(hi));
    }
    a2 = -n - s / n;

    const double dn = n;
    const double as = a2 * (1.0 + 0.75 / dn + 2.25 / (dn * dn));
    if (as > 100.0)
        p = 0.0;
    else if (as >= 0.6)
        p = std::exp(1.2937 - 5.709 * as + 0.0186 * as * as);
    else if (as > 0.34)
        p = std::exp(0.9177 - 4.279 * as - 1.38 * as * as);
    else if (as > 0.2)
        p = 1.0 - std::exp(-8.318 + 42.796 * as - 59.938 * as * as);
    else
        p = 1.0 - std::exp(-13.436 + 101.14 * as - 223.73 * as * as);

    if (nsim <= 1) {
        pmc = 1.0;
        return;
    }
    TarrayD v(static_cast<size_t>(n) + 1);
    std::vector<uint64_t> keys(static_cast<size_t>(n)), work(static_cast<size_t>(n));
    int count = 0;
    for (int r = 0; r < nsim; ++r) {
        gasdevfill(v, n);
        if (!standardise(v.data(), n, z.data(), keys, work))
            continue;
        for (int i = 1; i <= n; ++i)
            pr[i] = erfcc(-z[i] / 1.414213562) / 2.0;
        double sr = 0.0;
        for (int i = 1; i <= n; ++i)
            sr += (2.0 * i - 1.0) * (std::log(pr[i]) + std::log(1.0 - pr[n + 1 - i]));
        if (-n - sr / n >= a2)
            ++count;
    }
    pmc = (count + 1.0) / (nsim + 1.0);
}
