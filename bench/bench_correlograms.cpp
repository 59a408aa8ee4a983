// Correlograms and sequence tests: the exhaustive autoassociation test (no repetitions) of 16
// values in 3 states; the Mantel correlogram (Euclidean similarity, correlogram, spectrum and
// scalogram) of 1000 rows by 10 variables.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/timeseries/autoassoc.h"
#include "analyses/timeseries/mantelcorr.h"
#include "numlib/distanceindex.h"

namespace {

void exhaustiveautoassoc(benchmark::State& state) {
    // 6, 5 and 5 values of three states in a fixed mixed order.
    const int pattern[16] = {1, 2, 3, 1, 1, 2, 3, 3, 1, 2, 2, 3, 1, 3, 2, 1};
    TarrayD vec{0.0};
    for (int v : pattern)
        vec.push_back(v);
    Tautoassoc r;
    autoassoc(vec, 16, 8, r);
    for (auto _ : state) {
        Tautoassoc run = r;
        norep_perm(vec, 16, 8, run);
        benchmark::DoNotOptimize(run.pvec.data());
        state.counters["arrangements"] = run.totperm;
    }
}
BENCHMARK(exhaustiveautoassoc)->Unit(benchmark::kMillisecond);

void mantelcorrelogram1000(benchmark::State& state) {
    const int M = 1000, N = 10;
    std::mt19937 gen(7);
    std::normal_distribution<double> normal;
    TarrayDD data = makematrix(M, N);
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            data[static_cast<size_t>(i)][static_cast<size_t>(j)] = normal(gen) + 0.01 * i;
    for (auto _ : state) {
        TarrayDD cmat, w2;
        TarrayD r, specy;
        int err = 0;
        indexsimilarity(EUCLIDEANINDEX, data, cmat, M, N, err);
        mantelcorrelogram(cmat, M, r);
        correlogramspectrum(r, M / 2 + 1, specy);
        double lo = 0, hi = 0;
        similarityscalogram(cmat, M, w2, lo, hi);
        benchmark::DoNotOptimize(w2.data());
    }
}
BENCHMARK(mantelcorrelogram1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
