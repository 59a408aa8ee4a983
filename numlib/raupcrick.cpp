// Raup-Crick similarity by simulation.
#include "numlib/padistances.h"

#include <algorithm>
#include <vector>

#include "numlib/distances.h"
#include "numlib/random.h"

namespace {
inline bool present(double x) { return x > 0 && x != MISSING; }
} // namespace

double raupcrickpair(const TarrayDD& data, int /*nrows*/, int ncols, int r1, int r2, int s1, int s2,
                     const TarrayD& cum) {
    if (ncols < 1)
        return 0.5; // nothing to draw: every simulation ties with the observed 0 shared taxa
    const double* x = data[r1].data();
    const double* y = data[r2].data();
    int observed = 0;
    for (int c = 1; c <= ncols; ++c)
        observed += present(x[c]) && present(y[c]);

    // Columns that a draw can reach: those with a positive share, and the last column, which also
    // takes the draws above the final cumulative sum (ran1 returns at most 0.9999999). A sample
    // larger than that could never be completed; raupcrickdist never asks for one.
    int reachable = 0;
    for (int c = 1; c <= ncols; ++c)
        reachable += cum[c] > cum[c - 1] || (c == ncols && cum[c] < 0.9999999);
    s1 = std::min(s1, reachable);
    s2 = std::min(s2, reachable);
    observed = std::min(observed, s2);

    std::vector<int32_t> hist(static_cast<size_t>(s2 + 2), 0);
    std::vector<int32_t> mark1(static_cast<size_t>(ncols + 1), 0), mark2(static_cast<size_t>(ncols + 1), 0);
    // Each draw takes the first column g with u <= cum[g], or the last column when there is none,
    // by a binary search of the cumulative sums. A guide table narrows the search first: bucket k
    // of K (a power of two, so that k = floor(u K) and k / K are exact) holds the draws
    // k / K <= u < (k + 1) / K, whose column lies between guide[k] and guide[k + 1], the first
    // columns with cum >= k / K and cum >= (k + 1) / K (ncols + 1: none).
    size_t buckets = 1;
    while (buckets < 2 * static_cast<size_t>(std::max(ncols, 1)))
        buckets *= 2;
    std::vector<int> guide(buckets + 1);
    for (size_t k = 0, g = 1; k <= buckets; ++k) {
        const double edge = static_cast<double>(k) / static_cast<double>(buckets);
        while (g <= static_cast<size_t>(ncols) && cum[g] < edge)
            ++g;
        guide[k] = static_cast<int>(g);
    }
    const double* cumdata = cum.data();
    auto draw = [&]() {
        const double u = ran1();
        const size_t k = static_cast<size_t>(u * static_cast<double>(buckets));
        int lo = guide[k], hi = guide[k + 1]; // the column lies in [lo, hi]
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (cumdata[mid] < u)
                lo = mid + 1;
            else
                hi = mid;
        }
        // The last step (a range of one or two columns, nearly always) without a branch.
        lo += static_cast<int>(lo < hi) & static_cast<int>(cumdata[std::min(lo, ncols)] < u);
        return lo > ncols ? ncols : lo;
    };
    for (int32_t sim = 1; sim <= 1000; ++sim) {
        for (int chosen = 0; chosen < s1;) {
            const int g = draw();
            if (mark1[g] != sim) {
                mark1[g] = sim;
                ++chosen;
            }
        }
        int shared = 0;
        for (int chosen = 0; chosen < s2;) {
            const int g = draw();
            if (mark2[g] != sim) {
                mark2[g] = sim;
                ++chosen;
                shared += mark1[g] == sim;
            }
        }
        ++hist[shared + 1];
    }
    double sum = 0;
    for (int m = 1; m <= observed; ++m)
        sum += hist[m];
    sum += 0.5 * hist[observed + 1];
    return sum / 1000;
}

void raupcrickdist(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& /*err*/, bool /*quiet*/) {
    d = makematrix(std::max(nrows, 0), std::max(nrows, 0));
    TarrayI occurrences(static_cast<size_t>(std::max(ncols, 0) + 1), 0);
    TarrayI richness(static_cast<size_t>(std::max(nrows, 0) + 1), 0);
    int total = 0;
    for (int i = 1; i <= nrows; ++i)
        for (int c = 1; c <= ncols; ++c)
            if (present(data[i][c])) {
                ++total;
                ++occurrences[c];
                ++richness[i];
            }
    // Without any presence every column keeps a share of 0; no draw is then ever made.
    TarrayD cum(static_cast<size_t>(std::max(ncols, 0) + 1), 0.0);
    for (int c = 1; c <= ncols; ++c)
        cum[c] = cum[c - 1] + (total > 0 ? static_cast<double>(occurrences[c]) / total : 0.0);

    for (int i = 1; i <= nrows; ++i)
        d[i][i] = 0;
    for (int i = 2; i <= nrows; ++i)
        for (int j = 1; j < i; ++j) {
            const int r1 = richness[j] < richness[i] ? i : j;
            const int r2 = r1 == i ? j : i;
            d[i][j] = 1.0 - raupcrickpair(data, nrows, ncols, r1, r2, richness[r1], richness[r2], cum);
        }
    for (int i = 2; i <= nrows; ++i)
        for (int j = 1; j < i; ++j)
            d[j][i] = d[i][j];
}

void raupcricksim(const TarrayDD& data, TarrayDD& d, int nrows, int ncols, int& err, bool quiet) {
    raupcrickdist(data, d, nrows, ncols, err, quiet);
    if (err == 0)
        distancetosimilarity(d, nrows);
}
