#include "analyses/univariate/unisummary.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The ten statistics that have replicates of their own, and the rows they belong to.
enum Tstat { sMean, sStdev, sVariance, sMedian, sP25, sP75, sSkewness, sKurtosis, sGeomean, sCoeffvar, NSTATS };
constexpr Tunirow statrow[NSTATS] = {urMean, urStdev,    urVariance, urMedian,  urP25,
                                     urP75,  urSkewness, urKurtosis, urGeomean, urCoeffvar};

// Skewness and kurtosis of n values from the sums of their third and fourth powers of z-scores.
void shapestats(int n, double s3, double s4, double* out) {
    const double dn = n;
    out[sSkewness] = n < 3 ? 0.0 : dn / ((dn - 1.0) * (dn - 2.0)) * s3;
    out[sKurtosis] = n > 3 ? dn * (dn + 1.0) / ((dn - 1.0) * (dn - 2.0) * (dn - 3.0)) * s4 -
                                 3.0 * (dn - 1.0) * (dn - 1.0) / ((dn - 2.0) * (dn - 3.0))
                           : s4 / dn - 3.0;
}

// The median and the 25th and 75th percentiles of n ascending values v(1..n).
template <typename V> void orderstats(V v, int n, double* out) {
    out[sMedian] = n % 2 == 1 ? v((n + 1) / 2) : 0.5 * (v(n / 2) + v(n / 2 + 1));
    for (const auto& [stat, p] : {std::pair{sP25, 0.25}, std::pair{sP75, 0.75}}) {
        const double pos = p * (n + 1);
        const double k = std::floor(pos);
        const int ki = static_cast<int>(k);
        out[stat] = k <= 0.0 ? v(1) : (k >= n ? v(n) : v(ki) + (v(ki + 1) - v(ki)) * (pos - k));
    }
}

// The ten statistics of the ascending r[1..n] (n >= 1), equal to those of the library routines
// (vecmean, vecstd, vecvar, vecmedian, vecpercentile, vecskew, veckurt, vecgeomean) but in fewer
// passes. lnr[1..n] holds the logarithms of the values in the data's own unit: ln of the value
// where it is positive, -infinity elsewhere (r may be the data scaled by a power of two, whose
// smallest values can have fallen to 0). The geometric mean is 0 as soon as a value of this sample
// is 0 or negative: for the ascending sample, as soon as the first is.
void tenstats(const double* r, const double* lnr, int n, double* out) {
    const bool positive = lnr[1] != -std::numeric_limits<double>::infinity();
    double sum = 0.0;
    for (int i = 1; i <= n; ++i)
        sum += r[i];
    const double m = sum / n;
    double ss = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = r[i] - m;
        ss += d * d;
    }
    const double var = n < 2 ? 0.0 : ss / (n - 1);
    const double s = std::sqrt(var);
    out[sMean] = m;
    out[sStdev] = s;
    out[sVariance] = var;
    orderstats([r](int k) { return r[k]; }, n, out);
    if (s == 0.0) {
        out[sSkewness] = 0.0;
        out[sKurtosis] = 0.0;
    } else {
        double s3 = 0.0, s4 = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double z = (r[i] - m) / s;
            s3 += z * z * z;
            s4 += z * z * z * z;
        }
        shapestats(n, s3, s4, out);
    }
    if (positive) {
        double sl = 0.0;
        for (int i = 1; i <= n; ++i)
            sl += lnr[i];
        out[sGeomean] = std::exp(sl / n);
    } else {
        out[sGeomean] = 0.0;
    }
    out[sCoeffvar] = 100.0 * s / m;
}

// Index of a limit among B sorted replicates, kept within 1..B; -1 when it is undefined.
int limitindex(double alpha, int B) {
    const double q = alpha * (B + 1);
    if (!std::isfinite(q))
        return -1;
    if (q < 1.0)
        return 1;
    if (q > B)
        return B;
    return static_cast<int>(std::floor(q));
}

// The power of the data's unit in each row: the rows of the data scaled by 2^-e are multiplied by
// 2^(power e) to give those of the data. The geometric mean comes from the data's own logarithms.
constexpr int unitpower[URROWS + 1] = {0, 0, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0};

void unscalerows(Tunistats& st, int e) {
    for (int row = 1; row <= URROWS; ++row)
        if (unitpower[row] > 0)
            st[row] = std::ldexp(st[row], unitpower[row] * e);
}

// ln x[i] where x[i] > 0, -infinity elsewhere.
std::vector<double> logvalues(const TarrayD& x) {
    std::vector<double> lnx(x.size(), -std::numeric_limits<double>::infinity());
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i] > 0.0)
            lnx[i] = std::log(x[i]);
    return lnx;
}

// The statistics of the ascending xs[1..n] with the logarithms lnx of the data (see tenstats).
Tunistats scaledstatistics(const TarrayD& xs, const std::vector<double>& lnx) {
    const int n = static_cast<int>(xs.size()) - 1;
    Tunistats st;
    st.fill(NaN);
    double ten[NSTATS];
    tenstats(xs.data(), lnx.data(), n, ten);
    for (int s = 0; s < NSTATS; ++s)
        st[statrow[s]] = ten[s];
    st[urN] = n;
    st[urMin] = xs[1];
    st[urMax] = xs[n];
    st[urSum] = vecsum(xs);
    st[urMean] = st[urSum] / n;
    st[urStderr] = st[urStdev] / std::sqrt(static_cast<double>(n));
    return st;
}

} // namespace

Tunistats unistatistics(const TarrayD& x) {
    const int n = static_cast<int>(x.size()) - 1;
    // Extreme magnitudes: the statistics of the data scaled to order 1, returned to their unit.
    TarrayD store;
    int e;
    const TarrayD& xs = moderatevalues(x, n, store, e);
    Tunistats st = scaledstatistics(xs, logvalues(x));
    if (e != 0) {
        unscalerows(st, e);
        st[urMin] = x[1];
        st[urMax] = x[n];
        st[urSum] = vecsum(x); // may overflow where the mean does not
    }
    return st;
}

double bcavalue(const TarrayD& data) {
    const int n = static_cast<int>(data.size()) - 1;
    // The constant does not depend on the values' unit: extreme magnitudes are scaled to order 1.
    TarrayD store;
    int e;
    const TarrayD& values = moderatevalues(data, n, store, e);
    double mean = 0.0;
    for (int i = 1; i <= n; ++i)
        mean += values[i];
    mean /= n;
    double s2 = 0.0, s3 = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = mean - values[i];
        s2 += d * d;
        s3 += d * d * d;
    }
    if (s2 == 0.0)
        return 0.0;
    return s3 / (6.0 * std::pow(s2, 1.5));
}

void jackknifestats(const TarrayD& x, const std::vector<double>& lnx, std::vector<TarrayD>& jack) {
    const int n = static_cast<int>(x.size()) - 1;
    jack.assign(NSTATS, TarrayD(static_cast<size_t>(std::max(n, 0)) + 1));
    if (n < 2)
        return;
    const int n1 = n - 1;
    double ten[NSTATS];
    std::vector<double> sub(static_cast<size_t>(n)), lnsub(static_cast<size_t>(n));
    // The statistics of the sample without x[j], recomputed from its values.
    const auto direct = [&](int j) {
        int k = 0;
        for (int i = 1; i <= n; ++i)
            if (i != j) {
                ++k;
                sub[k] = x[i];
                lnsub[k] = lnx[i];
            }
        tenstats(sub.data(), lnsub.data(), n1, ten);
        for (int s = 0; s < NSTATS; ++s)
            jack[s][j] = ten[s];
    };
    // Small samples: every value recomputed (quick, and exactly as the statistics themselves).
    if (n < 64) {
        for (int j = 1; j <= n; ++j)
            direct(j);
        return;
    }
    // Larger samples: from sums of the deviations d = x - mean and their powers, less the one
    // left out; the moments about the new mean follow by the binomial shift. The order statistics
    // come from the ascending sample with one place skipped, the log sum less the one left out.
    double total = 0.0;
    for (int i = 1; i <= n; ++i)
        total += x[i];
    const double mean = total / n;
    double D1 = 0.0, D2 = 0.0, D3 = 0.0, D4 = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double d = x[i] - mean, d2 = d * d;
        D1 += d;
        D2 += d2;
        D3 += d2 * d;
        D4 += d2 * d2;
    }
    // A constant sample: every value left out gives the same sample.
    if (x[1] == x[n]) {
        direct(1);
        for (int s = 0; s < NSTATS; ++s)
            std::fill(jack[s].begin() + 2, jack[s].end(), jack[s][1]);
        return;
    }
    // Values that are not positive (their logarithm -infinity) sit at the start of the ascending
    // sample.
    constexpr double nolog = -std::numeric_limits<double>::infinity();
    int nonpositive = 0;
    while (nonpositive < n && lnx[nonpositive + 1] == nolog)
        ++nonpositive;
    double logsum = 0.0;
    for (int i = nonpositive + 1; i <= n; ++i)
        logsum += lnx[i];
    const double dn1 = n1;
    for (int j = 1; j <= n; ++j) {
        const double dj = x[j] - mean, dj2 = dj * dj;
        const double e1 = D1 - dj, e2 = D2 - dj2, e3 = D3 - dj2 * dj, e4 = D4 - dj2 * dj2;
        const double delta = e1 / dn1; // new mean - mean
        const double m2 = e2 - dn1 * delta * delta;
        // Sums that cancel to a small part of the whole (a sample nearly constant without x[j])
        // lose their digits: recompute that one.
        if (!(m2 > 1e-6 * D2)) {
            direct(j);
            continue;
        }
        const double m3 = e3 - 3.0 * delta * e2 + 3.0 * delta * delta * e1 - dn1 * delta * delta * delta;
        const double m4 = e4 - 4.0 * delta * e3 + 6.0 * delta * delta * e2 - 4.0 * delta * delta * delta * e1 +
                          dn1 * delta * delta * delta * delta;
        const double m = (total - x[j]) / dn1;
        const double var = n1 < 2 ? 0.0 : m2 / (n1 - 1);
        const double s = std::sqrt(var);
        ten[sMean] = m;
        ten[sStdev] = s;
        ten[sVariance] = var;
        orderstats([&x, j](int k) { return k < j ? x[k] : x[k + 1]; }, n1, ten);
        if (s == 0.0) {
            ten[sSkewness] = 0.0;
            ten[sKurtosis] = 0.0;
        } else {
            shapestats(n1, m3 / (s * s * s), m4 / (var * var), ten);
        }
        // Positive without x[j]: no value was 0 or below, or x[j] was the only one.
        if (nonpositive == 0)
            ten[sGeomean] = std::exp((logsum - lnx[j]) / n1);
        else if (nonpositive == 1 && j == 1)
            ten[sGeomean] = std::exp(logsum / n1);
        else
            ten[sGeomean] = 0.0;
        ten[sCoeffvar] = 100.0 * s / m;
        for (int s2 = 0; s2 < NSTATS; ++s2)
            jack[s2][j] = ten[s2];
    }
}

void bootpositions(int B, int& lo, int& hi) {
    lo = static_cast<int>(std::floor(0.025L * (static_cast<long double>(B) + 1.0L)));
    hi = static_cast<int>(std::floor(0.975L * (static_cast<long double>(B) + 1.0L)));
}

namespace {

// The bootstrap of bootstraplimits on the ascending x[1..n] (n >= 1) of order-1 magnitude, with
// the logarithms of the data and the estimates est of x.
bool bootstrapscaled(const TarrayD& x, const std::vector<double>& lnx, const Tunistats& est, int B, Tbootmethod method,
                     Tbootlimits& limits, const Tbootprogress& progress) {
    const int n = static_cast<int>(x.size()) - 1;

    // Jackknife accelerations of the ten statistics (BCa only).
    double accel[NSTATS] = {};
    const bool bca = method == Tbootmethod::BCa && n >= 2;
    if (bca) {
        std::vector<TarrayD> jack;
        jackknifestats(x, lnx, jack);
        for (int s = 0; s < NSTATS; ++s)
            accel[s] = bcavalue(jack[s]);
    }

    // The replicates. A resample of the ascending x is ascending once each x[i] is repeated as
    // often as its index was drawn, so the counts give the sorted resample without a sort.
    std::vector<TarrayD> reps(NSTATS, TarrayD(static_cast<size_t>(B) + 1));
    std::vector<int> count(static_cast<size_t>(n) + 1);
    std::vector<double> r(static_cast<size_t>(n) + 1), lnr(static_cast<size_t>(n) + 1);
    TarrayD u(static_cast<size_t>(n) + 1);
    double ten[NSTATS];
    for (int l = 1; l <= B; ++l) {
        if (l % 1000 == 0 && progress && !progress(static_cast<int>(100.0 * (l - 1) / B)))
            return false;
        std::fill(count.begin(), count.end(), 0);
        ran1fill(u, n);
        for (int k = 1; k <= n; ++k)
            ++count[static_cast<size_t>(std::floor(n * u[static_cast<size_t>(k)])) + 1];
        int k = 0;
        for (int i = 1; i <= n; ++i)
            for (int c = count[i]; c > 0; --c) {
                ++k;
                r[k] = x[i];
                lnr[k] = lnx[i];
            }
        tenstats(r.data(), lnr.data(), n, ten);
        for (int s = 0; s < NSTATS; ++s)
            reps[s][l] = ten[s];
    }
    for (int s = 0; s < NSTATS; ++s)
        heapsort(B, reps[s]);

    int lo, hi;
    bootpositions(B, lo, hi);
    lo = std::clamp(lo, 1, B);
    hi = std::clamp(hi, 1, B);

    // Indices of each statistic's BCa limits (-1: undefined).
    int il[NSTATS], iu[NSTATS];
    for (int s = 0; s < NSTATS; ++s) {
        const TarrayD& v = reps[s];
        const double t = est[statrow[s]];
        if (method == Tbootmethod::Simple) {
            limits.lower[statrow[s]] = 2.0 * t - v[hi];
            limits.upper[statrow[s]] = 2.0 * t - v[lo];
        } else if (method == Tbootmethod::Percentile) {
            limits.lower[statrow[s]] = v[lo];
            limits.upper[statrow[s]] = v[hi];
        } else if (bca) {
            int k = 0;
            for (int i = 1; i <= B; ++i)
                if (v[i] < t)
                    ++k;
            double z0 = 0.0;
            gauinv(z0, static_cast<double>(k) / (B + 1));
            constexpr double c = 1.959964;
            const double a = accel[s];
            const double zl = z0 + (z0 - c) / (1.0 - a * (z0 - c));
            const double zu = z0 + (z0 + c) / (1.0 - a * (z0 + c));
            // An undefined acceleration (jackknife values that are not finite) gives no limit.
            il[s] = std::isnan(zl) ? -1 : limitindex(alnorm(zl, false), B);
            iu[s] = std::isnan(zu) ? -1 : limitindex(alnorm(zu, false), B);
            limits.lower[statrow[s]] = il[s] < 0 ? NaN : v[il[s]];
            limits.upper[statrow[s]] = iu[s] < 0 ? NaN : v[iu[s]];
        }
    }

    // Sum from the mean's replicates, standard error from the variance's.
    const double dn = n;
    const double sum = est[urSum], var = est[urVariance];
    const TarrayD& mean = reps[sMean];
    const TarrayD& v = reps[sVariance];
    if (method == Tbootmethod::Simple) {
        limits.lower[urSum] = 2.0 * sum - dn * mean[hi];
        limits.upper[urSum] = 2.0 * sum - dn * mean[lo];
        limits.lower[urStderr] = std::sqrt(std::max(0.0, 2.0 * var - v[hi]) / dn);
        limits.upper[urStderr] = std::sqrt((2.0 * var - v[lo]) / dn);
    } else if (method == Tbootmethod::Percentile) {
        limits.lower[urSum] = dn * mean[lo];
        limits.upper[urSum] = dn * mean[hi];
        limits.lower[urStderr] = std::sqrt(v[lo] / dn);
        limits.upper[urStderr] = std::sqrt(v[hi] / dn);
    } else if (bca) {
        limits.lower[urSum] = il[sMean] < 0 ? NaN : dn * mean[il[sMean]];
        limits.upper[urSum] = iu[sMean] < 0 ? NaN : dn * mean[iu[sMean]];
        limits.lower[urStderr] = il[sVariance] < 0 ? NaN : std::sqrt(v[il[sVariance]] / dn);
        limits.upper[urStderr] = iu[sVariance] < 0 ? NaN : std::sqrt(v[iu[sVariance]] / dn);
    } else {
        // BCa of a single value: every limit is the estimate.
        for (int row = urSum; row <= URROWS; ++row)
            limits.lower[row] = limits.upper[row] = est[row];
    }
    return true;
}

} // namespace

bool bootstraplimits(const TarrayD& data, int B, Tbootmethod method, Tbootlimits& limits,
                     const Tbootprogress& progress) {
    const int n = static_cast<int>(data.size()) - 1;
    // Extreme magnitudes: the data scaled to order 1; the limits are returned to the data's unit.
    TarrayD store;
    int e;
    const TarrayD& x = moderatevalues(data, n, store, e);
    const std::vector<double> lnx = logvalues(data);
    const Tunistats est = scaledstatistics(x, lnx);
    limits.lower.fill(NaN);
    limits.upper.fill(NaN);
    if (!bootstrapscaled(x, lnx, est, B, method, limits, progress))
        return false;
    if (e != 0) {
        unscalerows(limits.lower, e);
        unscalerows(limits.upper, e);
    }
    return true;
}
