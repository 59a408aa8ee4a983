/*
 * Bounds the gaps between neighbouring levels without assuming a distribution for them:
 * rangefreecolumn sorts the levels, sorts their differences, and picks from these the gaps at the
 * ranks that computeranks reads off a binomial distribution.
 */
#include "analyses/stratigraphy/rangefree.h"

#include <cmath>

#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace rangefree {

// The log of the binomial coefficient n over k; logs keep large factorials from overflowing.
double LnPermute(int n, int k) { return lngamma9(n + 1.0) - lngamma9(n - k + 1.0) - lngamma9(k + 1.0); }

// lower is the last i whose cumulative probability F is below tail, upper the first with F above 1
// - tail: 0 and 4 for n = 5, C = 0.5 and tail = 0.05. Left at -1 or n + 1, a rank was not found.
void computeranks(int n, int& lower, int& upper, double C, double tail) {
    lower = -1;
    upper = n + 1;
    const double lnc = std::log(C), lnq = std::log(1.0 - C);
    double F = 0.0;
    for (int i = 0; i <= n; ++i) {
        F += std::exp(LnPermute(n, i) + i * lnc + (n - i) * lnq);
        if (tail > F && i > lower)
            lower = i;
        if (F > 1.0 - tail && i < upper)
            upper = i;
    }
}

bool rangefreecolumn(const TarrayD& vec, int nall, Trangefreecolumn& out) {
    TarrayD v(1, 0.0);
    for (int i = 1; i <= nall; ++i)
        if (vec[size_t(i)] != MISSING)
            v.push_back(vec[size_t(i)]);
    const int n = int(v.size()) - 1;
    out.n = n;
    // Of the results, out.n alone is set on this return.
    if (n < minlevels)
        return false;
    heapsort(n, v);
    const int t = n - 1;
    out.min = v[1];
    out.max = v[size_t(n)];
    out.gaps.assign(size_t(t) + 1, 0.0);
    for (int i = 1; i <= t; ++i)
        out.gaps[size_t(i)] = v[size_t(i) + 1] - v[size_t(i)];
    heapsort(t, out.gaps);
    for (size_t c = 0; c < levels.size(); ++c) {
        Trangefreebound& b = out.bounds[c];
        computeranks(t, b.lower, b.upper, levels[c], tailprobability);
        // A rank without a matching gap clears the flag, and lo becomes 0 or hi -1.
        b.lowerdefined = b.lower >= 0;
        b.lo = b.lowerdefined ? out.gaps[size_t(b.lower) + 1] : 0.0;
        b.upperdefined = b.upper < t;
        b.hi = b.upperdefined ? out.gaps[size_t(b.upper) + 1] : -1.0;
    }
    return true;
}

} // namespace rangefree
