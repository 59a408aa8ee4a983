/*
 * Reduces a matrix of coded bases to one record of averages in three passes: cell counts per
 * sequence, columns that vary, and distances over pairs of sequences. The pair pass skips sites
 * missing in either sequence, so pairs can rest on different numbers of sites, yet they weigh
 * equally in the means. Flags in the record tell the caller which averages may be read.
 */
#include "analyses/multivariate_tests/genestat.h"

#include <algorithm>
#include <cmath>

namespace {

bool istransition(double a, double b) {
    return (a == 1 && b == 4) || (a == 4 && b == 1) || (a == 2 && b == 3) || (a == 3 && b == 2);
}

} // namespace

Tgenestat genestat(const TarrayDD& x, int n, int L) {
    Tgenestat s;
    s.L = L;
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= L; ++k) {
            const double v = x[static_cast<size_t>(i)][static_cast<size_t>(k)];
            s.gap += ismissing(v);
            s.A += v == 1;
            s.T += v == 2;
            s.C += v == 3;
            s.G += v == 4;
        }
    if (n > 0) {
        s.gap /= n;
        s.A /= n;
        s.T /= n;
        s.C /= n;
        s.G /= n;
    }
    for (int k = 1; k <= L; ++k)
        for (int i = 2; i <= n; ++i)
            if (x[static_cast<size_t>(i)][static_cast<size_t>(k)] != x[1][static_cast<size_t>(k)]) {
                ++s.polymorphic;
                break;
            }
    double sump = 0, sumP = 0, sumQ = 0, sumd = 0;
    bool undefined = false;
    for (int i = 2; i <= n; ++i)
        for (int j = 1; j < i; ++j) {
            int c = 0, diff = 0, ts = 0;
            for (int k = 1; k <= L; ++k) {
                const double a = x[static_cast<size_t>(i)][static_cast<size_t>(k)];
                const double b = x[static_cast<size_t>(j)][static_cast<size_t>(k)];
                if (ismissing(a) || ismissing(b))
                    continue;
                ++c;
                if (a != b) {
                    ++diff;
                    // A difference that is no transition ends up in Q through diff - ts, including
                    // one that involves a code outside 1 to 4.
                    ts += istransition(a, b);
                }
            }
            if (c == 0)
                continue;
            ++s.K;
            const double p = static_cast<double>(diff) / c;
            sump += p;
            sumP += static_cast<double>(ts) / c;
            sumQ += static_cast<double>(diff - ts) / c;
            // The logarithm needs 1 - 4p/3 above 0, which holds only below 0.75. With p = 0.3 the
            // argument is 0.6 and d is about 0.383.
            if (p < 0.75) {
                const double d = -0.75 * std::log(1 - 4 * p / 3);
                sumd += d;
                s.maxd = std::max(s.maxd, d);
            } else {
                undefined = true;
            }
        }
    s.pairs = s.K > 0;
    if (!s.pairs)
        return s;
    s.p = sump / s.K;
    s.P = sumP / s.K;
    s.Q = sumQ / s.K;
    // One pair at or above 0.75 is enough to clear this flag; meand and maxd then cover only part
    // of the K pairs and must not be shown.
    s.jcdefined = !undefined;
    s.meand = sumd / s.K;
    s.rdefined = s.Q != 0;
    if (s.rdefined)
        s.R = s.P / s.Q;
    return s;
}
