/*
 * Tests tables of counts for association and observed counts against expected ones. Tmargins
 * supplies the totals from which the chi-square, its Monte Carlo version and the residual tables
 * derive their expected values. Both simulations recompute the statistic for random counts,
 * compare it through reachesobserved and turn the number of hits into a p value. Arrays count from
 * 1, and index 0 is unused throughout.
 */
#include "analyses/univariate/contingency.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include "numlib/distributions.h"
#include "numlib/random.h"

namespace {

constexpr double nan_ = std::numeric_limits<double>::quiet_NaN();

// Margins of a table: sumr[1..ni], sumc[1..nj], the grand total and the counts of non-zero ones.
struct Tmargins {
    // Totals are doubles, so adding many large 32-bit counts cannot overflow.
    TarrayD sumr, sumc;
    double n = 0;
    int32_t nnr = 0, nnc = 0;
    void take(const TarrayII& nn, int32_t ni, int32_t nj) {
        sumr.assign(static_cast<size_t>(ni) + 1, 0.0);
        sumc.assign(static_cast<size_t>(nj) + 1, 0.0);
        n = 0;
        for (int32_t i = 1; i <= ni; ++i)
            for (int32_t j = 1; j <= nj; ++j) {
                sumr[i] += nn[i][j];
                sumc[j] += nn[i][j];
                n += nn[i][j];
            }
        // The search starts past index 0, which is no row. Only non-zero totals count, since empty
        // rows and columns add no degrees of freedom.
        nnr = static_cast<int32_t>(std::count_if(sumr.begin() + 1, sumr.end(), [](double v) { return v != 0; }));
        nnc = static_cast<int32_t>(std::count_if(sumc.begin() + 1, sumc.end(), [](double v) { return v != 0; }));
    }
};

// The chi-square sum over the cells with the given margins.
double chisqsum(const TarrayII& nn, int32_t ni, int32_t nj, const Tmargins& m) {
    double chisq = 0.0;
    for (int32_t i = 1; i <= ni; ++i)
        for (int32_t j = 1; j <= nj; ++j) {
            // For the table 10, 20 / 30, 40 the first cell expects 40 x 30/100 = 12 and adds
            // (-2)^2/12 = 0.333. In an empty row both counts are 0, and the small constant in the
            // divisor makes the term 0 instead of 0/0.
            const double expctd = m.sumc[j] * m.sumr[i] / m.n;
            const double d = nn[i][j] - expctd;
            chisq += d * d / (expctd + 1.0e-10);
        }
    return chisq;
}

} // namespace

void cntab1(const TarrayII& nn, int32_t ni, int32_t nj, double& chisq, double& df, double& prob, double& cramrv,
            double& ccc) {
    Tmargins m;
    m.take(nn, ni, nj);
    if (m.n == 0) { // no counts: nothing is defined
        chisq = df = prob = cramrv = ccc = nan_;
        return;
    }
    // A 3 x 3 table with one empty row has (2 - 1)(3 - 1) = 2 degrees of freedom. The cast comes
    // first, so the product is formed in floating point.
    df = static_cast<double>(m.nnr - 1) * (m.nnc - 1);
    chisq = chisqsum(nn, ni, nj, m);
    // The chi-square tail probability is the upper incomplete gamma function at half the degrees
    // of freedom and half the statistic.
    prob = df > 0 ? gammq(0.5 * df, 0.5 * chisq) : 1.0;
    const int32_t minij = std::min(m.nnr, m.nnc) - 1;
    cramrv = minij > 0 ? std::sqrt(chisq / (m.n * minij)) : 0.0;
    ccc = std::sqrt(chisq / (chisq + m.n));
}

// Equal tables can differ in the last digits of their sums through rounding. The margin, about
// 1.4e-14 relative, makes such ties count as reached.
bool reachesobserved(double replicate, double observed) { return replicate >= (1.0 - 64.0 * DBL_EPSILON) * observed; }

double montecarl(const TarrayII& table, int32_t nrow, int32_t ncol, int32_t nperm, double chisqorg, int32_t& ifault,
                 const Tcancelprobe& cancel) {
    ifault = 0;
    // Taken once: each random table keeps these margins, so the expected values are the same for
    // all replicates.
    Tmargins m;
    m.take(table, nrow, ncol);
    TarrayI nrowt(static_cast<size_t>(nrow) + 1, 0), ncolt(static_cast<size_t>(ncol) + 1, 0);
    for (int32_t i = 1; i <= nrow; ++i)
        nrowt[i] = static_cast<int32_t>(m.sumr[i]);
    for (int32_t j = 1; j <= ncol; ++j)
        ncolt[j] = static_cast<int32_t>(m.sumc[j]);
    TarrayD fact(30002, 0.0);
    TarrayI jwork(static_cast<size_t>(ncol) + 1, 0);
    TarrayII matrix(static_cast<size_t>(nrow) + 1, TarrayI(static_cast<size_t>(ncol) + 1, 0));
    // Declared outside the loop because rcont2 does its set-up while key is false and reuses the
    // stored totals and factorials on later calls.
    bool key = false;
    int32_t ntotal = 0, nrowm = 0, ncolm = 0, count = 0;
    for (int32_t k = 1; k <= nperm; ++k) {
        // Probed at every 256th replicate to keep the cost low; an empty probe is skipped.
        if (cancel && (k & 255) == 0 && cancel())
            return -1;
        rcont2(nrow, ncol, nrowt, ncolt, jwork, matrix, key, ifault, ntotal, nrowm, ncolm, fact);
        if (ifault > 0)
            return -1;
        // The random table has the observed margins.
        if (reachesobserved(chisqsum(matrix, nrow, ncol, m), chisqorg))
            ++count;
    }
    // The observed table counts as one of the replicates, so p cannot be 0: 49 hits in 9999 give
    // 50/10000 = 0.005.
    return (count + 1.0) / (nperm + 1.0);
}

Tgoodnessfit expectedchisq(const TarrayD& observed, const TarrayD& expected, int32_t n) {
    Tgoodnessfit g;
    g.df = n - 1;
    for (int32_t i = 1; i <= n; ++i)
        if (expected[i] > 0) {
            const double d = observed[i] - expected[i];
            g.chisq += d * d / expected[i];
        }
    // One row leaves no degree of freedom: nothing to test.
    g.p = g.df > 0 ? gammq(0.5 * g.df, 0.5 * g.chisq) : 1.0;
    return g;
}

double montecarl_exp(const TarrayD& observed, const TarrayD& expected, int32_t n, int32_t nperm,
                     const Tcancelprobe& cancel) {
    const double chisqobs = expectedchisq(observed, expected, n).chisq;
    int64_t m = 0;
    TarrayD cum(static_cast<size_t>(n) + 1, 0.0);
    double s = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        m += static_cast<int64_t>(std::trunc(observed[i]));
        // A row without a positive expected value is never drawn.
        s += std::max(expected[i], 0.0);
        // A row with nothing expected repeats the sum before it, and lower_bound stops at the
        // earlier one. Expected 2, 0, 3 gives 2, 2, 5: x = 1.5 falls in row 1 and x = 2.1 in row
        // 3.
        cum[i] = s;
    }
    m = std::max<int64_t>(m, 0);
    TarrayD u;
    TarrayI counts(static_cast<size_t>(n) + 1, 0);
    int32_t count = 0;
    for (int32_t k = 1; k <= nperm; ++k) {
        if (cancel && (k & 63) == 0 && cancel())
            return -1;
        std::fill(counts.begin(), counts.end(), 0);
        for (int64_t done = 0; done < m;) {
            // Drawing in batches bounds the size of u however large the total is.
            const int batch = static_cast<int>(std::min<int64_t>(m - done, 4096));
            u.resize(static_cast<size_t>(batch) + 1);
            platformrandomfill(u, batch);
            for (int b = 1; b <= batch; ++b) {
                const double x = s * u[b];
                // The first row whose cumulative sum reaches x.
                const auto it = std::lower_bound(cum.begin() + 1, cum.end(), x);
                // An x beyond the last sum goes to row n, which keeps the index inside counts.
                ++counts[it == cum.end() ? n : static_cast<int32_t>(it - cum.begin())];
            }
            done += batch;
        }
        double chisq = 0.0;
        for (int32_t i = 1; i <= n; ++i)
            if (expected[i] > 0) {
                const double d = counts[i] - expected[i];
                chisq += d * d / expected[i];
            }
        if (reachesobserved(chisq, chisqobs))
            ++count;
    }
    return (count + 1.0) / (nperm + 1.0);
}

TarrayDD residualtable(const TarrayII& table, int32_t nrow, int32_t ncol, int32_t item) {
    Tmargins m;
    m.take(table, nrow, ncol);
    TarrayDD out = makematrix(nrow, ncol, 0.0);
    for (int32_t i = 1; i <= nrow; ++i)
        for (int32_t j = 1; j <= ncol; ++j) {
            // In the table 10, 20 / 30, 40 the first cell has e = 12 and d = -2: standardized
            // -2/sqrt(12) = -0.577, adjusted -2/sqrt(12 x 0.7 x 0.6) = -0.891. An all-zero table
            // makes e NaN, which fails the tests below and stays NaN.
            const double e = m.sumc[j] * m.sumr[i] / m.n, d = table[i][j] - e;
            double v = nan_;
            switch (item) {
            case rawresiduals:
                v = d;
                break;
            case standardizedresiduals:
                v = e > 0 ? d / std::sqrt(e) : nan_;
                break;
            case adjustedresiduals: {
                // w is 0 when one row or column holds the whole total; the adjusted residual is
                // then undefined.
                const double w = e * (1.0 - m.sumr[i] / m.n) * (1.0 - m.sumc[j] / m.n);
                v = w > 0 ? d / std::sqrt(w) : nan_;
                break;
            }
            default:
                v = e;
            }
            out[i][j] = v;
        }
    return out;
}

TarrayD expectedresiduals(const TarrayD& observed, const TarrayD& expected, int32_t n, int32_t item) {
    // Prefilled with NaN, which remains wherever the division below is skipped.
    TarrayD out(static_cast<size_t>(n) + 1, nan_);
    for (int32_t i = 1; i <= n; ++i) {
        const double d = observed[i] - expected[i];
        if (item == rawresiduals)
            out[i] = d;
        else if (expected[i] > 0)
            out[i] = d / std::sqrt(expected[i]);
    }
    return out;
}
