/*
 * Measures how far apart the individuals of a sample are in a classification, and compares that
 * with random subsamples of all individuals pooled. The weights from distinctweights turn the
 * classification into path lengths, which distinctindices averages over pairs for the observed
 * counts and again for each replicate. The replicate values are sorted and their limits picked by
 * rank. Arrays of taxa, samples and replicates are used from 1, with slot 0 as a filler.
 */
#include "analyses/diversity/distinct.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

constexpr int distinctreps = 1000;

// Counts as the computation takes them: a missing or negative entry is 0.
double distinctcount(double x) { return ismissing(x) || !(x > 0.0) ? 0.0 : x; }

} // namespace

TarrayII distinctweights(const std::vector<TarrayI>& groups, int M) {
    const int levels = static_cast<int>(groups.size());
    TarrayII w(static_cast<size_t>(M) + 1, TarrayI(static_cast<size_t>(M) + 1, 0));
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j < i; ++j) {
            // The search runs from level 1 upwards and stops at the first shared group. With 2
            // levels, taxa that share only level 2 get 2, and taxa that share none get 3.
            int L = 1;
            while (L <= levels && groups[static_cast<size_t>(L - 1)][static_cast<size_t>(i)] !=
                                      groups[static_cast<size_t>(L - 1)][static_cast<size_t>(j)])
                ++L;
            w[static_cast<size_t>(i)][static_cast<size_t>(j)] = L;
            w[static_cast<size_t>(j)][static_cast<size_t>(i)] = L;
        }
    return w;
}

// Counts 2 and 1 of two taxa at path length 3 give F = 2, H = 1 and E = 6, so delta is 2 and dstar
// 3. Without pairs the quotients are 0/0, so callers must test F or pairs before using them.
Tdistinctindices distinctindices(const TarrayD& x, const TarrayII& w, int M) {
    double E = 0.0, F = 0.0, H = 0.0;
    for (int i = 1; i <= M; ++i) {
        const double xi = x[static_cast<size_t>(i)];
        if (xi == 0.0)
            continue;
        H += xi * (xi - 1.0) / 2.0;
        const TarrayI& wi = w[static_cast<size_t>(i)];
        for (int j = 1; j < i; ++j) {
            const double p = xi * x[static_cast<size_t>(j)];
            E += wi[static_cast<size_t>(j)] * p;
            F += p;
        }
    }
    Tdistinctindices r;
    r.F = F;
    r.pairs = F + H;
    r.delta = E / (F + H);
    r.dstar = E / F;
    return r;
}

void distinctranks(int k, int& lo, int& hi) {
    // For k = 1000 the ranks are 25 and 975. For k = 30 the lower product truncates to 0 and is
    // raised to 1, and the upper rank is 29.
    lo = std::max(1, static_cast<int>(25LL * k / 1000));
    hi = std::max(1, static_cast<int>(975LL * k / 1000));
}

namespace {

// The lower and upper limits of the first k values of list (sorted here).
void distinctlimits(TarrayD& list, int k, double& lo, double& hi) {
    if (k == 0) {
        lo = hi = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    // Only slots 1 to k are meant; later slots may still hold values from an earlier sample.
    heapsort(k, list);
    int rlo = 0, rhi = 0;
    distinctranks(k, rlo, rhi);
    lo = list[static_cast<size_t>(rlo)];
    hi = list[static_cast<size_t>(rhi)];
}

} // namespace

std::vector<Tdistinctsample> distinctness(const TarrayDD& arr, int M, int N, const TarrayII& w) {
    std::vector<Tdistinctsample> out(static_cast<size_t>(N) + 1);
    // The pool holds each individual's taxon, taxon by taxon in row order.
    std::vector<int32_t> pool{0};
    for (int i = 1; i <= M; ++i) {
        double total = 0.0;
        for (int s = 1; s <= N; ++s)
            total += std::trunc(distinctcount(arr[static_cast<size_t>(i)][static_cast<size_t>(s)]));
        pool.insert(pool.end(), static_cast<size_t>(total), i);
    }
    const auto T = static_cast<int64_t>(pool.size()) - 1;
    TarrayD x(static_cast<size_t>(M) + 1), y(static_cast<size_t>(M) + 1);
    TarrayD deltas(distinctreps + 1), dstars(distinctreps + 1), draws;
    for (int s = 1; s <= N; ++s) {
        int64_t n = 0;
        for (int i = 1; i <= M; ++i) {
            x[static_cast<size_t>(i)] = distinctcount(arr[static_cast<size_t>(i)][static_cast<size_t>(s)]);
            // The pool is built from the same truncated counts, so n cannot exceed T and the swaps
            // below stay inside the pool.
            n += static_cast<int64_t>(std::trunc(x[static_cast<size_t>(i)]));
        }
        const Tdistinctindices observed = distinctindices(x, w, M);
        Tdistinctsample& r = out[static_cast<size_t>(s)];
        if (observed.F == 0.0)
            continue;
        r.defined = true;
        r.delta = observed.delta;
        r.dstar = observed.dstar;
        int kdelta = 0, kdstar = 0;
        draws.resize(static_cast<size_t>(n) + 1);
        for (int rep = 1; rep <= distinctreps; ++rep) {
            ran1fill(draws, static_cast<int>(n));
            for (int64_t g = 1; g <= n; ++g) {
                // Swaps only reorder the pool, so its composition is kept and no individual can
                // occur twice among the first n slots, which form the subsample.
                const auto other = static_cast<int64_t>(static_cast<double>(T) * draws[static_cast<size_t>(g)]) + 1;
                std::swap(pool[static_cast<size_t>(g)], pool[static_cast<size_t>(other)]);
            }
            std::fill(y.begin(), y.end(), 0.0);
            for (int64_t g = 1; g <= n; ++g)
                y[static_cast<size_t>(pool[static_cast<size_t>(g)])] += 1.0;
            const Tdistinctindices sub = distinctindices(y, w, M);
            // A subsample of a single taxon has Delta 0 but no Delta*; one of fewer than two
            // individuals has neither.
            if (sub.pairs > 0.0)
                deltas[static_cast<size_t>(++kdelta)] = sub.delta;
            if (sub.F > 0.0)
                dstars[static_cast<size_t>(++kdstar)] = sub.dstar;
        }
        // The two lists are filled separately and can differ in length, so each is passed with its
        // own count.
        distinctlimits(deltas, kdelta, r.deltalo, r.deltahi);
        distinctlimits(dstars, kdstar, r.dstarlo, r.dstarhi);
    }
    return out;
}
