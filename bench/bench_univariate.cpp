// Summary statistics with bootstrap limits: 9999 replicates on 10 000 values, by each method, and
// the normality tests of one sample with their Monte Carlo p values.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/univariate/normality.h"
#include "analyses/univariate/unisummary.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// The values stand in x[1] to x[n], sorted, with slot 0 unused. The caller's fixed seed gives
// every run of a benchmark the same sample.
TarrayD lognormalsample(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::lognormal_distribution<double> dist(1.0, 0.5);
    TarrayD x(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        x[i] = dist(gen);
    heapsort(n, x);
    return x;
}

void BM_bootstrap(benchmark::State& state) {
    const TarrayD x = lognormalsample(static_cast<int>(state.range(0)), 3);
    // Args takes plain integers, so the registrations below cast the enum to an integer and this
    // turns it back.
    const auto method = static_cast<Tbootmethod>(state.range(1));
    for (auto _ : state) {
        // Reseeding inside the loop starts each iteration from the same generator state; otherwise
        // successive iterations would time different resamples.
        setseed(-2);
        Tbootlimits limits;
        bootstraplimits(x, 9999, method, limits);
        benchmark::DoNotOptimize(limits.lower[urMean]);
    }
}
BENCHMARK(BM_bootstrap)
    ->ArgNames({"n", "method"})
    ->Args({10000, static_cast<int>(Tbootmethod::Simple)})
    ->Args({10000, static_cast<int>(Tbootmethod::Percentile)})
    ->Args({10000, static_cast<int>(Tbootmethod::BCa)})
    ->Args({40000, static_cast<int>(Tbootmethod::Percentile)})
    ->Args({40000, static_cast<int>(Tbootmethod::BCa)})
    ->Unit(benchmark::kMillisecond);

void BM_normalitytests(benchmark::State& state) {
    const TarrayD x = lognormalsample(static_cast<int>(state.range(0)), 4);
    for (auto _ : state) {
        setseed(-2);
        // Passing on one p value is enough to keep the compiler from dropping the result.
        benchmark::DoNotOptimize(normalitytests(x, 9999).pa2mc);
    }
}
BENCHMARK(BM_normalitytests)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
