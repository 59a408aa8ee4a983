/*
 * Matches two columns by grid row, then runs the paired t test on the differences, adding an exact
 * sign-flipping test for small samples. Pairing fills three arrays from index 1 and returns the
 * count that the test takes as N; the two samples supply only means and medians there. The exact
 * test adds sums from two half tables instead of signing N differences anew for each of the 2^N
 * patterns.
 */
#include "analyses/univariate/twosamplepaired.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analyses/univariate/ranktests.h"
#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace {

// Sums of all sign patterns of d[first..first + count - 1] (bit k - first set: the pair's
// difference is reversed).
std::vector<double> patternsums(const TarrayD& d, int first, int count) {
    std::vector<double> table(size_t{1} << count);
    // For differences 3 and 1 the table is 4, -2, 2, -4; a count of 0 gives the single sum 0.
    for (uint32_t pattern = 0; pattern < table.size(); ++pattern) {
        double s = 0.0;
        for (int k = 0; k < count; ++k) {
            const double v = d[static_cast<size_t>(first + k)];
            s += ((pattern >> k) & 1u) ? -v : v;
        }
        table[pattern] = s;
    }
    return table;
}

} // namespace

int pairbyrow(const Tcolumn& col1, const Tcolumn& col2, TarrayD& vec1, TarrayD& vec2, TarrayD& vec) {
    vec1.assign(1, 0.0);
    vec2.assign(1, 0.0);
    vec.assign(1, 0.0);
    if (col1.vec.empty() || col2.vec.empty())
        return 0;
    // Rows 3 to 7 against rows 5 to 9 leave 5 to 7; columns without a common row skip the loop and
    // return 0.
    const int first = std::max(col1.firstrow, col2.firstrow);
    const int last = std::min(col1.firstrow + col1.nall - 1, col2.firstrow + col2.nall - 1);
    for (int row = first; row <= last; ++row) {
        const double a = col1.vec[static_cast<size_t>(row - col1.firstrow + 1)];
        const double b = col2.vec[static_cast<size_t>(row - col2.firstrow + 1)];
        if (a == MISSING || b == MISSING)
            continue;
        vec1.push_back(a);
        vec2.push_back(b);
        vec.push_back(a - b);
    }
    return static_cast<int>(vec.size()) - 1;
}

Tpairedt pairedttest(const TarrayD& vec1, const TarrayD& vec2, const TarrayD& vec, int N, const Tcancelprobe& cancel) {
    Tpairedt r;
    r.mean1 = vecmean(vec1);
    r.mean2 = vecmean(vec2);
    r.median1 = vecmedian(vec1);
    r.median2 = vecmedian(vec2);
    // Leaves before a zero standard error could divide; the means and medians are already set.
    if (essentiallyconstant(vec, N)) {
        r.zerovariance = true;
        return r;
    }
    r.dbar = vecmean(vec);
    double S = 0.0;
    for (int i = 1; i <= N; ++i)
        S += (vec[static_cast<size_t>(i)] - r.dbar) * (vec[static_cast<size_t>(i)] - r.dbar);
    const double s = std::sqrt(S / (N - 1));
    const double se = s / std::sqrt(static_cast<double>(N));
    const int df = N - 1;
    r.t = r.dbar / se;
    r.p = betai(df / 2.0, 0.5, df / (df + r.t * r.t));
    r.h = tinv(df, 0.975) * se;
    if (N <= maxexactpairs) {
        r.exact = true;
        // Pattern sums from two half tables; a mean equal to |dbar| up to the rounding of the sums
        // counts (the allowance of the permutation t test).
        double amax = 0.0;
        for (int i = 1; i <= N; ++i)
            amax = std::max(amax, std::fabs(vec[static_cast<size_t>(i)]));
        // The lowered bound keeps the observed pattern itself in the count when its sum is rounded
        // differently.
        const double bound = std::fabs(r.dbar) - 4.0 * N * std::numeric_limits<double>::epsilon() * amax;
        // For N = 22 each half table holds 2048 sums, which pair up to 4194304 patterns.
        const int low = N / 2;
        const std::vector<double> lows = patternsums(vec, 1, low), highs = patternsums(vec, low + 1, N - low);
        uint64_t atleast = 0;
        for (size_t h = 0; h < highs.size(); ++h) {
            if ((h & 255) == 0 && stopped(cancel))
                break;
            for (double l : lows)
                if (std::fabs((l + highs[h]) / N) >= bound)
                    ++atleast;
        }
        r.pexact = static_cast<double>(atleast) / std::ldexp(1.0, N);
    }
    return r;
}
