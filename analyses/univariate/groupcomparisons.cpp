/*
 * Computes the F probability, Levene's tests, Tukey's pairwise comparisons and the corrected
 * tables of pairwise tests. For Levene, the raw groups become absolute deviations, and a one-way
 * ANOVA of those gives F and p. A pair table starts all NaN, receives its tested pairs through
 * setpair, and is completed by finishpairs, which hands the raw p values on to
 * sequentialbonferroni. finishpairs has to come after the last setpair, because both corrections
 * depend on how many pairs hold a p by then.
 */
#include "analyses/univariate/groupcomparisons.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/distributions.h"
#include "numlib/stats.h"

namespace {

// One Levene test from the deviations z of every group (z[j][1..n_j]).
Tlevene levenefromdeviations(const std::vector<TarrayD>& z, int N, double largest) {
    const int k = static_cast<int>(z.size());
    double total = 0.0;
    for (const TarrayD& g : z)
        for (size_t i = 1; i < g.size(); ++i)
            total += g[i];
    const double Z = total / N;
    Tlevene t;
    for (const TarrayD& g : z) {
        const int n = static_cast<int>(g.size()) - 1;
        double s = 0.0;
        for (int i = 1; i <= n; ++i)
            s += g[static_cast<size_t>(i)];
        // Each group needs at least one value: with n = 0 this is 0 / 0, and the NaN would spread
        // into LB.
        const double zbar = s / n;
        t.LB += n * (zbar - Z) * (zbar - Z);
        for (int i = 1; i <= n; ++i)
            t.LW += (g[static_cast<size_t>(i)] - zbar) * (g[static_cast<size_t>(i)] - zbar);
    }
    // Each deviation carries a rounding error of a few eps times the largest magnitude; a within
    // sum of squares no larger than that noise is 0.
    const double noise = 8.0 * std::numeric_limits<double>::epsilon() * largest;
    const double dfB = k - 1, dfW = N - k;
    // dfW > 0 is tested first, so the division is never by zero. With 10 values of magnitude up to
    // 100, noise is about 1.8e-13 and LW must exceed about 3.2e-25.
    t.defined = dfW > 0 && t.LW / dfW != 0.0 && t.LW > N * noise * noise;
    if (t.defined) {
        t.F = (t.LB / dfB) / (t.LW / dfW);
        t.p = fprob(t.F, dfB, dfW);
    }
    return t;
}

} // namespace

// At F = 0 the last argument is 1 and p is 1; it shrinks towards 0 as F grows. F = 4 with df 2 and
// 10 gives 10 / 18 = 0.556.
double fprob(double F, double df1, double df2) { return betai(df2 / 2.0, df1 / 2.0, df2 / (df2 + F * df1)); }

Tlevenetests levene(const std::vector<TarrayD>& groups) {
    std::vector<TarrayD> zm, zd;
    int N = 0;
    double largest = 0.0;
    for (const TarrayD& g : groups) {
        const int n = static_cast<int>(g.size()) - 1;
        N += n;
        for (int i = 1; i <= n; ++i)
            largest = std::max(largest, std::fabs(g[static_cast<size_t>(i)]));
        // For the values 1, 2, 6 the mean is 3 and the median 2, so the deviations are 2, 1, 3 and
        // 1, 0, 4.
        const double mean = shiftedmean(g.data(), n), median = vecmedian(g);
        TarrayD a(g.size()), b(g.size());
        for (int i = 1; i <= n; ++i) {
            a[static_cast<size_t>(i)] = std::fabs(g[static_cast<size_t>(i)] - mean);
            b[static_cast<size_t>(i)] = std::fabs(g[static_cast<size_t>(i)] - median);
        }
        zm.push_back(std::move(a));
        zd.push_back(std::move(b));
    }
    return {levenefromdeviations(zm, N, largest), levenefromdeviations(zd, N, largest)};
}

Ttukey tukeypairs(const TarrayD& means, const TarrayD& sizes, int k, double ms, double df, bool lund) {
    Ttukey t;
    t.Q = makematrix(k, k);
    t.lundP = makematrix(k, k);
    t.copenhaverP = makematrix(k, k);
    for (int i = 1; i <= k; ++i)
        for (int j = i + 1; j <= k; ++j) {
            const double d = std::fabs(means[static_cast<size_t>(i)] - means[static_cast<size_t>(j)]);
            const double se =
                std::sqrt(ms * (1.0 / sizes[static_cast<size_t>(i)] + 1.0 / sizes[static_cast<size_t>(j)]) / 2.0);
            // A zero ms makes se 0, and the quotient would be infinite or NaN. Otherwise, with ms
            // = 4, two groups of 8 and means 2 apart, se is sqrt(0.5) = 0.707 and Q is 2.83.
            const double Q = ms == 0.0 ? 0.0 : d / se;
            t.Q[i][j] = t.Q[j][i] = Q;
            if (lund) {
                int ifault = 0;
                t.lundP[i][j] = t.lundP[j][i] = 1.0 - prtrng(Q, df, k, ifault);
            }
            t.copenhaverP[i][j] = t.copenhaverP[j][i] = 1.0 - ptukey(Q, 1, k, df);
        }
    return t;
}

Tpairtable newpairtable(int k) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Tpairtable t;
    t.k = k;
    t.p = makematrix(k, k, nan);
    t.bonfP = makematrix(k, k, nan);
    t.stat = makematrix(k, k, nan);
    t.seqbonfsig.assign(static_cast<size_t>(k + 1), std::vector<bool>(static_cast<size_t>(k + 1), false));
    return t;
}

void setpair(Tpairtable& t, int i, int j, double p, double stat) {
    t.p[i][j] = t.p[j][i] = p;
    t.stat[i][j] = t.stat[j][i] = stat;
}

void finishpairs(Tpairtable& t) {
    int m = 0;
    // Only the lower triangle is counted, so that a symmetric pair counts once. Four groups of
    // which one is empty give m = 3: a raw p of 0.02 becomes 0.06, and 0.5 is capped at 1.
    for (int i = 1; i <= t.k; ++i)
        for (int j = 1; j < i; ++j)
            m += std::isnan(t.p[i][j]) ? 0 : 1;
    for (int i = 1; i <= t.k; ++i)
        for (int j = 1; j < i; ++j)
            if (!std::isnan(t.p[i][j]))
                t.bonfP[i][j] = t.bonfP[j][i] = std::min(1.0, m * t.p[i][j]);
    sequentialbonferroni(t.p, t.k, t.seqbonfsig);
}

void sequentialbonferroni(const TarrayDD& p, int k, TarrayBB& marks) {
    marks.assign(static_cast<size_t>(k + 1), std::vector<bool>(static_cast<size_t>(k + 1), false));
    int m = 0;
    for (int i = 1; i <= k; ++i)
        for (int j = 1; j < i; ++j)
            m += std::isnan(p[i][j]) ? 0 : 1;
    // With p values 0.01, 0.03 and 0.04 the first is marked (0.05 / 3 = 0.0167), the second fails
    // against 0.05 / 2 = 0.025, and the procedure ends there, leaving 0.04 unmarked as well.
    for (int s = 0; s < m; ++s) {
        // bi = 0 means no candidate yet. Since s < m, an unmarked pair with a p always remains, so
        // bi and bj are valid after the scan.
        int bi = 0, bj = 0;
        for (int i = 1; i <= k; ++i)
            for (int j = 1; j < i; ++j)
                if (!marks[i][j] && !std::isnan(p[i][j]) && (bi == 0 || p[i][j] < p[bi][bj])) {
                    bi = i;
                    bj = j;
                }
        if (!(significancelevel / (m - s) > p[bi][bj]))
            return;
        marks[bi][bj] = marks[bj][bi] = true;
    }
}
