// The two-sample and paired tests at the sizes where they cost most: every exact test at 13 + 13
// values, the Anderson-Darling permutation test at 2000 + 1999 values, the Kolmogorov-Smirnov
// permutation test, and the paired tests at 22 pairs.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/univariate/ranktests.h"
#include "analyses/univariate/twosample.h"
#include "analyses/univariate/twosamplepaired.h"
#include "numlib/random.h"

namespace {

// Values sit at 1..n and element 0 stays 0. The generator is local and seeded by the caller, so a
// sample depends only on its arguments and not on which benchmarks ran before.
TarrayD normalsample(int n, double mean, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(mean, 1.0);
    TarrayD x(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        x[static_cast<size_t>(i)] = dist(gen);
    return x;
}

// The three exact benchmarks share these samples. Two groups of 13 can be formed from 26 values in
// 10 400 600 ways, which is why such small samples are already costly for an exact test.
const TarrayD X13 = normalsample(13, 0.0, 1), Y13 = normalsample(13, 0.4, 2);

void BM_exactmeans(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(meantests(X13, Y13, 0, 1).pexact);
}
BENCHMARK(BM_exactmeans)->Unit(benchmark::kMillisecond);

void BM_exactvariances(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(vartests(X13, Y13, 0).pexact);
}
BENCHMARK(BM_exactvariances)->Unit(benchmark::kMillisecond);

void BM_exactmannwhitney(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(mannwhit(X13, Y13, 13, 13, 0).pexact);
}
BENCHMARK(BM_exactmannwhitney)->Unit(benchmark::kMillisecond);

void BM_adpermutation(benchmark::State& state) {
    const TarrayD x = normalsample(2000, 0.0, 3), y = normalsample(1999, 0.1, 4);
    for (auto _ : state) {
        // Reseeding inside the loop starts every pass from the same random state, so the passes do
        // the same work and their times can be compared.
        setseed(-2);
        benchmark::DoNotOptimize(adtest(x, y).pperm);
    }
}
BENCHMARK(BM_adpermutation)->Unit(benchmark::kMillisecond);

void BM_kspermutation(benchmark::State& state) {
    const TarrayD x = normalsample(2000, 0.0, 5), y = normalsample(1999, 0.1, 6);
    for (auto _ : state) {
        setseed(-2);
        // The sizes are passed separately and must match the lengths given to normalsample above,
        // not the vector sizes, which are one larger.
        benchmark::DoNotOptimize(kstwoperm(2000, 1999, 999, x, y, 0.05));
    }
}
BENCHMARK(BM_kspermutation)->Unit(benchmark::kMillisecond);

void BM_paired22(benchmark::State& state) {
    const TarrayD a = normalsample(22, 0.0, 7), b = normalsample(22, 0.3, 8);
    TarrayD d(23);
    // The differences are formed once, untimed. The t test needs both samples as well as d, while
    // the sign and signed-rank tests work from d alone.
    for (int i = 1; i <= 22; ++i)
        d[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] - b[static_cast<size_t>(i)];
    for (auto _ : state) {
        // The three paired tests are timed together as one figure. With 22 pairs there are 2^22 =
        // 4 194 304 ways to assign signs to the differences.
        benchmark::DoNotOptimize(pairedttest(a, b, d, 22).pexact);
        benchmark::DoNotOptimize(signtest(d, 22).p);
        benchmark::DoNotOptimize(signedranktest(d, 22, signedrankpatterns, maxexactpairs).pexact);
    }
}
BENCHMARK(BM_paired22)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
