/*
 * Pools the samples column by column and records size, richness, diversity and evenness after each
 * step. The taxon totals and N carry over between columns, so column order matters.
 */
#include "analyses/diversity/she.h"

#include <cmath>

Tsheresult sheanalysis(const TarrayDD& arr, int m, int n) {
    Tsheresult r;
    for (TarrayD* v : {&r.nvec, &r.lnnvec, &r.lnsvec, &r.hvec, &r.lnevec})
        v->assign(static_cast<size_t>(n) + 1, 0.0);
    TarrayD totals(static_cast<size_t>(m) + 1, 0.0);
    double N = 0.0; // whole individuals
    for (int k = 1; k <= n; ++k) {
        for (int i = 1; i <= m; ++i)
            if (ismissing(arr[static_cast<size_t>(i)][static_cast<size_t>(k)])) {
                // The whole column is checked before it is added, so a refused one never enters
                // the totals.
                r.error = Tsheerror::missing;
                return r;
            }
        for (int i = 1; i <= m; ++i) {
            const double x = arr[static_cast<size_t>(i)][static_cast<size_t>(k)];
            totals[static_cast<size_t>(i)] += x;
            N += std::trunc(x);
        }
        if (N == 0.0) {
            r.error = Tsheerror::zero;
            return r;
        }
        double H = 0.0, S = 0.0;
        for (int i = 1; i <= m; ++i) {
            const double p = totals[static_cast<size_t>(i)] / N;
            // Absent taxa are skipped, as ln 0 is undefined. Two taxa with 5 individuals each give
            // H = ln 2 and ln E = 0.
            if (p > 0.0) {
                H -= p * std::log(p);
                S += 1.0;
            }
        }
        const auto K = static_cast<size_t>(k);
        r.nvec[K] = N;
        r.lnnvec[K] = std::log(N);
        r.hvec[K] = H;
        r.lnsvec[K] = std::log(S);
        r.lnevec[K] = H - std::log(S);
    }
    return r;
}
