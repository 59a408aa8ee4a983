#include "analyses/univariate/ranktests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// Whole number in 0 .. range - 1 from a uniform deviate in [0, 1).
inline int drawindex(double u, int range) {
    const int v = static_cast<int>(u * range);
    return v < range ? v : range - 1;
}

// Positive rank sums of all sign patterns of ranks first..first + count - 1 (bit k - first of the
// pattern flips rank k): table[pattern]. Ranks are multiples of 1/2, so the sums are exact.
std::vector<double> positivesums(const TarrayD& rank, const std::vector<char>& positive, int first, int count) {
    std::vector<double> table(size_t{1} << count);
    for (uint32_t pattern = 0; pattern < table.size(); ++pattern) {
        double s = 0.0;
        for (int k = 0; k < count; ++k)
            if ((positive[static_cast<size_t>(first + k)] != 0) != (((pattern >> k) & 1u) != 0))
                s += rank[static_cast<size_t>(first + k)];
        table[pattern] = s;
    }
    return table;
}

} // namespace

bool allequal(const TarrayD& a, int from, int to) {
    for (int i = from + 1; i <= to; ++i)
        if (a[static_cast<size_t>(i)] != a[static_cast<size_t>(from)])
            return false;
    return true;
}

bool allequal(const TarrayD& a) { return a.size() < 2 || allequal(a, 1, static_cast<int>(a.size()) - 1); }

bool essentiallyconstant(const TarrayD& d, int n) {
    double mean = 0.0;
    for (int i = 1; i <= n; ++i)
        mean += d[static_cast<size_t>(i)];
    mean /= n;
    double ss = 0.0;
    for (int i = 1; i <= n; ++i)
        ss += (d[static_cast<size_t>(i)] - mean) * (d[static_cast<size_t>(i)] - mean);
    const double se = n > 1 ? std::sqrt(ss / (n - 1)) / std::sqrt(static_cast<double>(n)) : 0.0;
    return se < 10.0 * std::numeric_limits<double>::epsilon() * std::fabs(mean) || ss == 0.0;
}

void placezeros(const TarrayD& rank, int last, int depth, int N1, int n, double U, double c1, double c2, double sum,
                double& subsets, double& hits, const Tcancelprobe& cancel) {
    if (depth < N1) {
        for (int q = last + 1; q <= n - (N1 - depth); ++q) {
            if (depth <= 2 && stopped(cancel))
                return;
            placezeros(rank, q, depth + 1, N1, n, U, c1, c2, sum + rank[static_cast<size_t>(q)], subsets, hits, cancel);
        }
        return;
    }
    // The last member: every candidate after the last one chosen.
    for (int q = last + 1; q <= n; ++q) {
        const double us = sum + rank[static_cast<size_t>(q)] - c1;
        if (U >= std::min(us, c2 - us))
            hits += 1.0;
        subsets += 1.0;
    }
}

namespace {

// Ranks the pooled samples and fills the rank sums, U, z and p of r. w comes back with the ranks in
// ascending order of the values, g with 0 where the rank belongs to x and 1 where to y.
void rankmannwhitney(const TarrayD& x, const TarrayD& y, int N1, int N2, Tmannwhitney& r, TarrayD& w, TarrayD& g) {
    const int n = N1 + N2;
    bool same = true;
    for (int i = 1; i <= N1 && same; ++i)
        same = x[static_cast<size_t>(i)] == x[1];
    for (int i = 1; i <= N2 && same; ++i)
        same = y[static_cast<size_t>(i)] == x[1];
    if (same)
        return;
    r.computed = true;

    w.assign(static_cast<size_t>(n) + 1, 0.0);
    g.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= N1; ++i)
        w[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
    for (int i = 1; i <= N2; ++i) {
        w[static_cast<size_t>(N1 + i)] = y[static_cast<size_t>(i)];
        g[static_cast<size_t>(N1 + i)] = 1.0;
    }
    heapsort2(n, w, g);
    double T = 0.0;
    crank(n, w, T);
    for (int i = 1; i <= n; ++i)
        (g[static_cast<size_t>(i)] == 0.0 ? r.R1 : r.R2) += w[static_cast<size_t>(i)];
    const double c1 = N1 * (N1 + 1.0) / 2.0, c2 = static_cast<double>(N1) * N2;
    const double U1 = r.R1 - c1;
    r.U = std::min(U1, c2 - U1);

    const double dn = n;
    const double sigma = std::sqrt(c2 * (dn * dn * dn - dn - T) / (12.0 * dn * (dn - 1.0)));
    // The continuity correction moves |U - N1 N2/2| towards 0 but never past it.
    const double distance = c2 / 2.0 - r.U;
    r.z = distance > 0.0 ? std::max(0.0, distance - 0.5) / sigma : 0.0;
    r.p = erfcc(r.z / std::sqrt(2.0));
}

} // namespace

Tmannwhitney mannwhitnormal(const TarrayD& x, const TarrayD& y, int N1, int N2) {
    Tmannwhitney r;
    TarrayD w, g;
    rankmannwhitney(x, y, N1, N2, r, w, g);
    return r;
}

Tmannwhitney mannwhit(const TarrayD& x, const TarrayD& y, int N1, int N2, int P, const Tcancelprobe& cancel) {
    Tmannwhitney r;
    TarrayD w, g;
    rankmannwhitney(x, y, N1, N2, r, w, g);
    if (!r.computed)
        return r;
    const int n = N1 + N2;
    std::vector<int> A(1, 0), B(1, 0);
    for (int i = 1; i <= n; ++i)
        (g[static_cast<size_t>(i)] == 0.0 ? A : B).push_back(i);
    const double c1 = N1 * (N1 + 1.0) / 2.0, c2 = static_cast<double>(N1) * N2;

    // Monte Carlo: exchanges carried on from replicate to replicate; the rank sum follows them.
    int count = 0;
    double R1 = r.R1;
    TarrayD u(2 * static_cast<size_t>(n) + 1);
    for (int rep = 0; rep < P; ++rep) {
        if (stopped(cancel))
            break;
        platformrandomfill(u, 2 * n);
        for (int e = 1; e <= n; ++e) {
            const int a = drawindex(u[static_cast<size_t>(2 * e - 1)], N1) + 1;
            const int b = drawindex(u[static_cast<size_t>(2 * e)], N2) + 1;
            R1 += w[static_cast<size_t>(B[static_cast<size_t>(b)])] - w[static_cast<size_t>(A[static_cast<size_t>(a)])];
            std::swap(A[static_cast<size_t>(a)], B[static_cast<size_t>(b)]);
        }
        const double u1 = R1 - c1;
        if (r.U >= std::min(u1, c2 - u1))
            ++count;
    }
    r.pmc = (count + 1.0) / (P + 1.0);

    if (n <= 26) {
        r.exact = true;
        double subsets = 0.0, hits = 0.0;
        placezeros(w, 0, 1, N1, n, r.U, c1, c2, 0.0, subsets, hits, cancel);
        r.pexact = subsets > 0.0 ? hits / subsets : 1.0;
    }
    return r;
}

Tsigntest signtest(const TarrayD& vec0, int n) {
    Tsigntest s;
    int pos = 0, neg = 0;
    for (int i = 1; i <= n; ++i)
        (vec0[static_cast<size_t>(i)] > 0.0 ? pos : neg) += 1;
    s.r = std::max(pos, neg);
    // Twice the upper tail of the larger count, which cannot exceed 1 (binom.test).
    s.p = std::min(1.0, 2.0 * betai(s.r, n - s.r + 1, 0.5));
    return s;
}

Tsignedrank signedranktest(const TarrayD& vec0, int n, int nmc, int maxexact, const Tcancelprobe& cancel) {
    Tsignedrank r;
    r.n = n;
    if (n < 1)
        return r;
    TarrayD a(static_cast<size_t>(n) + 1), d(vec0.begin(), vec0.begin() + n + 1);
    for (int k = 1; k <= n; ++k)
        a[static_cast<size_t>(k)] = std::fabs(d[static_cast<size_t>(k)]);
    heapsort2(n, a, d);
    double T = 0.0;
    crank(n, a, T);
    std::vector<char> positive(static_cast<size_t>(n) + 1, 0);
    double wplus = 0.0, total = 0.0;
    for (int k = 1; k <= n; ++k) {
        positive[static_cast<size_t>(k)] = d[static_cast<size_t>(k)] > 0.0;
        if (positive[static_cast<size_t>(k)])
            wplus += a[static_cast<size_t>(k)];
        total += a[static_cast<size_t>(k)];
    }
    r.W = std::max(wplus, total - wplus);
    const double dn = n;
    const double mu = dn * (dn + 1.0) / 4.0;
    const double sigma = std::sqrt(dn * (dn + 1.0) * (2.0 * dn + 1.0) / 24.0 - T / 48.0);
    r.z = (r.W - mu) / sigma;
    r.p = erfcc(std::fabs(r.z) / std::sqrt(2.0));

    int count = 0;
    TarrayD u(static_cast<size_t>(n) + 1);
    for (int rep = 0; rep < nmc; ++rep) {
        if (stopped(cancel))
            break;
        platformrandomfill(u, n);
        double s = 0.0;
        for (int k = 1; k <= n; ++k) {
            const bool up = u[static_cast<size_t>(k)] > 0.5;
            if (up == (positive[static_cast<size_t>(k)] != 0))
                s += a[static_cast<size_t>(k)];
        }
        if (std::max(s, total - s) >= r.W)
            ++count;
    }
    r.pmc = (count + 1.0) / (nmc + 1.0);

    if (n <= maxexact) {
        r.exact = true;
        // Pattern bit k - 1 flips rank k; the sum of a pattern is that of its low half plus that of
        // its high half, read from two tables. The sums are multiples of 1/2, exact in doubles.
        // Since W >= total / 2, a pattern reaches W when its sum s >= W or s <= total - W, two
        // disjoint sets unless W = total / 2, when every pattern reaches W.
        const int low = n / 2, high = n - low;
        std::vector<double> lows = positivesums(a, positive, 1, low);
        const std::vector<double> highs = positivesums(a, positive, low + 1, high);
        std::sort(lows.begin(), lows.end());
        uint64_t atleast = 0;
        if (r.W <= total - r.W) {
            atleast = uint64_t{1} << n;
        } else {
            for (size_t h = 0; h < highs.size(); ++h) {
                if ((h & 255) == 0 && stopped(cancel))
                    break;
                const auto above = std::lower_bound(lows.begin(), lows.end(), r.W - highs[h]);
                const auto below = std::upper_bound(lows.begin(), lows.end(), total - r.W - highs[h]);
                atleast += static_cast<uint64_t>(lows.end() - above) + static_cast<uint64_t>(below - lows.begin());
            }
        }
        r.pexact = static_cast<double>(atleast) / std::ldexp(1.0, n);
    }
    return r;
}
