/*
 * Computes four one-sample tests on vec[1..N], each returning its own result record and keeping no
 * state between calls. The t test and the single-case test share one mean and standard deviation,
 * worked out in scaled units and scaled back only for figures that carry the unit of the data. The
 * Wilcoxon test works on ranks of differences, the proportion on a count of nonzero values.
 */
#include "analyses/univariate/onesample.h"

#include <cmath>
#include <cstdint>

#include "numlib/distributions.h"
#include "numlib/fdist.h"
#include "numlib/stats.h"

namespace {

// Mean and standard deviation (divisor N - 1) of vec[1..N] multiplied by 2^-e, where e brings
// extreme magnitudes to order 1 (0 for ordinary data, which are used as they are).
struct Tscaledsample {
    double mean = 0, s = 0;
    int e = 0;
};
// N must be at least 2, since N - 1 divides. The array store is declared here so that a reference
// into it stays valid through both sums.
Tscaledsample meanandsd(const TarrayD& vec, int N) {
    Tscaledsample m;
    TarrayD store;
    const TarrayD& v = moderatevalues(vec, N, store, m.e);
    double sum = 0.0;
    for (int i = 1; i <= N; ++i)
        sum += v[i];
    m.mean = sum / N;
    double ss = 0.0;
    for (int i = 1; i <= N; ++i)
        ss += (v[i] - m.mean) * (v[i] - m.mean);
    m.s = std::sqrt(ss / (N - 1));
    return m;
}

} // namespace

Tonesamplet onesamplettest(const TarrayD& vec, int N, double mu0) {
    Tonesamplet r;
    const auto [mean, s, e] = meanandsd(vec, N);
    r.mean = std::ldexp(mean, e);
    r.zerovariance = s == 0.0;
    if (r.zerovariance)
        return r;
    const int df = N - 1;
    const double tc = tinv(df, 0.975);
    r.h = std::ldexp(tc * s / std::sqrt(static_cast<double>(N)), e);
    // mu0 is brought to the scale of mean and s, so the factor 2^e cancels in t. For the values 1,
    // 2, 3 and mu0 = 0, t = 2 / (1 / sqrt(3)) = 3.464, the last betai argument is 2 / (2 + 12) =
    // 0.143 and p = 0.074.
    r.t = (mean - std::ldexp(mu0, -e)) / (s / std::sqrt(static_cast<double>(N)));
    r.p = betai(df / 2.0, 0.5, df / (df + r.t * r.t));
    return r;
}

Tonesamplewilcoxon onesamplewilcoxon(const TarrayD& vec, int N, double m0) {
    Tonesamplewilcoxon r;
    r.median = vecmedian(TarrayD(vec.begin(), vec.begin() + N + 1));
    TarrayD d(1, 0.0), a(1, 0.0);
    for (int i = 1; i <= N; ++i)
        if (vec[i] != m0) {
            d.push_back(vec[i] - m0);
            a.push_back(std::fabs(vec[i] - m0));
        }
    const int n = static_cast<int>(a.size()) - 1;
    r.n = n;
    if (n == 0)
        return r;
    // Sorting carries the signed differences along, so d[k] still tells the sign after crank has
    // replaced a[k] by its rank.
    heapsort2(n, a, d);
    double T = 0.0;
    crank(n, a, T);
    double wplus = 0.0, wminus = 0.0;
    for (int k = 1; k <= n; ++k)
        (d[k] > 0 ? wplus : wminus) += a[k];
    r.W = std::max(wplus, wminus);
    const double dn = n;
    const double mu = dn * (dn + 1.0) / 4.0;
    const double sigma = std::sqrt(dn * (dn + 1.0) * (2.0 * dn + 1.0) / 24.0 - T / 48.0);
    r.z = (r.W - mu) / sigma;
    r.p = erfcc(std::fabs(r.z) / std::sqrt(2.0));
    if (n <= 12) {
        r.exact = true;
        const uint32_t patterns = uint32_t{1} << n;
        uint32_t atleast = 0;
        // A set bit flips the sign of one difference. Differences 1, -2, 3 give W = 4, which 6 of
        // the 8 patterns reach, so pexact = 0.75.
        for (uint32_t pattern = 0; pattern < patterns; ++pattern) {
            double pos = 0.0, neg = 0.0;
            for (int k = 1; k <= n; ++k) {
                const bool flipped = (pattern >> (k - 1)) & 1u;
                ((d[k] > 0) != flipped ? pos : neg) += a[k];
            }
            if (std::max(pos, neg) >= r.W)
                ++atleast;
        }
        r.pexact = static_cast<double>(atleast) / patterns;
    }
    return r;
}

Tsinglecase singlecasetest(const TarrayD& vec, int N, double x0) {
    Tsinglecase r;
    const auto [mean, s, e] = meanandsd(vec, N);
    r.mean = std::ldexp(mean, e);
    r.zerovariance = s == 0.0;
    if (r.zerovariance)
        return r;
    const double x = std::ldexp(x0, -e);
    r.z = (x - mean) / s;
    r.pz = erfcc(std::fabs(r.z) / std::sqrt(2.0));
    const int df = N - 1;
    r.t = (x - mean) / (s * std::sqrt((N + 1.0) / N));
    r.pt = betai(df / 2.0, 0.5, df / (df + r.t * r.t));
    return r;
}

Tbinomialprop binomialproportion(const TarrayD& vec, int N, double p0) {
    Tbinomialprop r;
    for (int i = 1; i <= N; ++i)
        if (vec[i] != 0.0)
            ++r.x;
    const int x = r.x;
    r.phat = static_cast<double>(x) / N;
    // At x = 0 the F quantile would have 0 degrees of freedom and x would divide; x = N does the
    // same to the upper limit.
    if (x == 0) {
        r.lower = 0.0;
    } else {
        const double F1 = finv(2.0 * x, 2.0 * (N - x + 1), 0.975);
        r.lower = 1.0 / (1.0 + (N - x + 1) / (x * F1));
    }
    if (x == N) {
        r.upper = 1.0;
    } else {
        const double F2 = finv(2.0 * (x + 1), 2.0 * (N - x), 0.025);
        r.upper = 1.0 / (1.0 + (N - x) / ((x + 1) * F2));
    }
    const double se = std::sqrt(r.phat * (1.0 - r.phat) / N);
    r.normlower = r.phat - 1.96 * se;
    r.normupper = r.phat + 1.96 * se;
    // The normal test needs a standard error under p0.
    if (p0 > 0.0 && p0 < 1.0) {
        r.ztest = true;
        r.Z = (r.phat - p0) / std::sqrt(p0 * (1.0 - p0) / N);
        r.p = erfcc(std::fabs(r.Z) / std::sqrt(2.0));
    }
    return r;
}
