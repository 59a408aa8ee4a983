/*
 * Splits the average dissimilarity between groups of rows into one share for each column and ranks
 * the columns by it. simper() first sums each row, then adds up simpdissim() over the row pairs of
 * different groups, divides by the number of pairs and sorts. Arrays are used from element 1, with
 * element 0 left unused. simpercheck() screens a selection beforehand, and meanabund() supplies
 * group means separately.
 */
#include "analyses/multivariate_tests/simper.h"

#include <cmath>

#include "analyses/multivariate_tests/mvcommon.h"
#include "numlib/stats.h"

namespace simper {

std::string simpercheck(const Tmyarray& a) {
    if (!(a.numrows > 3 && a.numcolumns > 1))
        return "Must have at least 4 rows and 2 columns";
    if (a.numgroups1 <= 1)
        return "Must have at least two groups";
    for (int k = 1; k <= a.numrows; ++k)
        if (a.group1nums[static_cast<size_t>(k)] == MISSINGINT)
            return "Group column can not contain unknown values";
    if (anymissing(a.arr, a.numrows, a.numcolumns))
        return missingrefusal;
    return "";
}

// Gives one column's term, so that adding the terms of all columns gives the value for the row
// pair. With Bray-Curtis, values 6 and 2 in rows that sum to 10 each give 4 * 100 / 20 = 20, in
// percent. Rows whose sums or squares make the divisor zero contribute 0 instead of dividing by
// zero.
double simpdissim(const TarrayDD& x, const TarrayD& S, const TarrayD& Q, int r, int s, int t, int measure) {
    const double a = x[static_cast<size_t>(r)][static_cast<size_t>(t)],
                 b = x[static_cast<size_t>(s)][static_cast<size_t>(t)];
    const double Sr = S[static_cast<size_t>(r)], Ss = S[static_cast<size_t>(s)];
    const double Qr = Q[static_cast<size_t>(r)], Qs = Q[static_cast<size_t>(s)];
    switch (measure) {
    case braycurtis:
        return Sr + Ss == 0 ? 0.0 : std::abs(a - b) * 100 / (Sr + Ss);
    case euclidean:
        return (a - b) * (a - b);
    case cosine:
        return Qr * Qs == 0 ? 0.0 : a * b / std::sqrt(Qr * Qs);
    case chord:
        if (!(Qr * Qs > 0))
            return 0.0;
        return (a / std::sqrt(Qr) - b / std::sqrt(Qs)) * (a / std::sqrt(Qr) - b / std::sqrt(Qs));
    default:
        return 0.0;
    }
}

// groupn must be the number of rows in group g and not zero, since it is used as the divisor
// without being counted here.
double meanabund(const TarrayDD& x, int m, const TarrayI& group, int t, int g, int groupn) {
    double s = 0;
    for (int i = 1; i <= m; ++i)
        if (group[static_cast<size_t>(i)] == g)
            s += x[static_cast<size_t>(i)][static_cast<size_t>(t)];
    return s / groupn;
}

Tresult simper(const TarrayDD& x, int m, int n, const TarrayI& group, int G, int measure, bool pooled, int g1, int g2) {
    TarrayD S(static_cast<size_t>(m + 1), 0.0), Q(static_cast<size_t>(m + 1), 0.0);
    for (int i = 1; i <= m; ++i)
        for (int t = 1; t <= n; ++t) {
            const double v = x[static_cast<size_t>(i)][static_cast<size_t>(t)];
            S[static_cast<size_t>(i)] += v;
            Q[static_cast<size_t>(i)] += v * v;
        }
    Tresult res;
    res.C.assign(static_cast<size_t>(n + 1), 0.0);
    // Counts row pairs, not group pairs, so larger groups weigh more when pooled. Groups of 2, 3
    // and 4 rows give 6 + 8 + 12 = 26 pairs.
    double npairs = 0;
    // Rows r of group g against rows s of group h.
    auto addpairs = [&](int g, int h) {
        for (int r = 1; r <= m; ++r) {
            if (group[static_cast<size_t>(r)] != g)
                continue;
            for (int s = 1; s <= m; ++s) {
                if (group[static_cast<size_t>(s)] != h)
                    continue;
                npairs += 1;
                for (int t = 1; t <= n; ++t)
                    res.C[static_cast<size_t>(t)] += simpdissim(x, S, Q, r, s, t, measure);
            }
        }
    };
    if (pooled) {
        // Taking h below g visits each pair of groups once and no group against itself: for G = 3
        // these are (2,1), (3,1) and (3,2).
        for (int g = 1; g <= G; ++g)
            for (int h = 1; h < g; ++h)
                addpairs(g, h);
    } else {
        addpairs(g1, g2);
    }
    for (int t = 1; t <= n; ++t) {
        res.C[static_cast<size_t>(t)] /= npairs;
        res.delta += res.C[static_cast<size_t>(t)];
    }
    // The sort is ascending and moves taxa along with its keys, so negated keys put the largest
    // share first. Shares 5, 20 and 10 become -5, -20 and -10, and the order is 2, 3, 1.
    TarrayD negated(static_cast<size_t>(n + 1), 0.0), taxa(static_cast<size_t>(n + 1), 0.0);
    for (int t = 1; t <= n; ++t) {
        negated[static_cast<size_t>(t)] = -res.C[static_cast<size_t>(t)];
        taxa[static_cast<size_t>(t)] = t;
    }
    heapsort2(n, negated, taxa);
    res.order.assign(static_cast<size_t>(n + 1), 0);
    for (int k = 1; k <= n; ++k)
        res.order[static_cast<size_t>(k)] = static_cast<int32_t>(taxa[static_cast<size_t>(k)]);
    return res;
}

} // namespace simper
