// Permutation tests of one pair of 1000 values with 9999 permutations, the ratio-of-counts
// simulation and the Kaplan-Meier estimate with the two-group tests.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "analyses/univariate/correlation.h"
#include "analyses/univariate/countratio.h"
#include "analyses/univariate/survival.h"
#include "numlib/random.h"

namespace {

void corrpair(int n, TarrayD& x, TarrayD& y) {
    // Reseeding here starts each benchmark's pair from the same generator seed.
    setseed(-7);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    y.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        x[i] = gasdev();
        // A weak dependence: with unit-variance noise the expected correlation is 0.1 /
        // sqrt(1.01), about 0.0995.
        y[i] = 0.1 * x[i] + gasdev();
    }
}

void BM_PermutationPearson(benchmark::State& state) {
    TarrayD x, y;
    // Built once before the loop, so generating the pair is not timed.
    corrpair(1000, x, y);
    for (auto _ : state)
        benchmark::DoNotOptimize(permpearson(x, y, 1000, 9999));
}
BENCHMARK(BM_PermutationPearson)->Unit(benchmark::kMillisecond);

void BM_PermutationSpearman(benchmark::State& state) {
    TarrayD x, y;
    corrpair(1000, x, y);
    for (auto _ : state)
        benchmark::DoNotOptimize(permspearman(x, y, 1000, 9999, false));
}
BENCHMARK(BM_PermutationSpearman)->Unit(benchmark::kMillisecond);

void BM_PermutationKendall(benchmark::State& state) {
    TarrayD x, y;
    corrpair(1000, x, y);
    for (auto _ : state)
        benchmark::DoNotOptimize(permkendall(x, y, 1000, 9999));
}
BENCHMARK(BM_PermutationKendall)->Unit(benchmark::kMillisecond);

void BM_CountRatio(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(countratiointervals(500, 400, 300).percentlow);
}
BENCHMARK(BM_CountRatio)->Unit(benchmark::kMillisecond);

void BM_Survival(benchmark::State& state) {
    // The size is per group, so Arg(10000) means 20000 values in all.
    const int n = static_cast<int>(state.range(0));
    setseed(-9);
    // c starts as a copy of t, which gives it the same shape: two groups of n + 1 entries, with
    // entry 0 unused.
    std::vector<TarrayD> t(2, TarrayD(static_cast<size_t>(n) + 1)), c = t;
    for (int g = 0; g < 2; ++g)
        for (int i = 1; i <= n; ++i) {
            // Rounding up gives whole times up to 100, e.g. 0.237 becomes 24. With 1000 or more
            // values per group, many times are therefore tied.
            t[g][i] = std::ceil(100 * ran1());
            // The comparison is stored as 1.0 or 0.0, with 1.0 for about 70 % of the entries.
            c[g][i] = ran1() < 0.7;
        }
    // Each pass runs the whole analysis on unchanged input, though just the log-rank chi-square is
    // kept.
    for (auto _ : state)
        benchmark::DoNotOptimize(survivalanalysis(t, c).logrank.chi2);
}
BENCHMARK(BM_Survival)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
