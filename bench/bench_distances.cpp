// Distance matrices at realistic sizes.
#include <benchmark/benchmark.h>

#include "numlib/distances.h"
#include "numlib/padistances.h"
#include "numlib/random.h"

namespace {

// A deterministic abundance-like matrix (a small linear congruential sequence) in which a share
// of the cells is zero.
TarrayDD benchmatrix(int nrows, int ncols, double zeros = 0.3) {
    TarrayDD m = makematrix(nrows, ncols);
    uint32_t state = 12345;
    for (int i = 1; i <= nrows; ++i)
        for (int c = 1; c <= ncols; ++c) {
            state = state * 1664525u + 1013904223u;
            const double u = (state >> 8) / 16777216.0;
            m[i][c] = u < zeros ? 0.0 : 100.0 * u;
        }
    return m;
}

template <typename F> void runindex(benchmark::State& state, int nrows, int ncols, F index, double zeros = 0.3) {
    const TarrayDD data = benchmatrix(nrows, ncols, zeros);
    TarrayDD d;
    for (auto _ : state) {
        int err = 0;
        index(data, d, nrows, ncols, err);
        benchmark::DoNotOptimize(d[nrows][1]);
    }
}

void BM_braycurtis(benchmark::State& state) {
    runindex(state, 2000, 200,
             [](const TarrayDD& x, TarrayDD& d, int r, int c, int& e) { braydist(x, d, r, c, e, true); });
}
void BM_euclidean(benchmark::State& state) { runindex(state, 2000, 200, eucliddist); }
void BM_mahalanobis(benchmark::State& state) { runindex(state, 500, 20, mahaldist); }
// Presence in a tenth of the cells: about 50 taxa per sample.
void BM_raupcrick(benchmark::State& state) {
    setseed(-2);
    runindex(
        state, 200, 500,
        [](const TarrayDD& x, TarrayDD& d, int r, int c, int& e) { raupcrickdist(x, d, r, c, e, true); }, 0.8);
}

} // namespace

BENCHMARK(BM_braycurtis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_euclidean)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mahalanobis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_raupcrick)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
