// Singular value and eigen decompositions at the sizes of the ordination windows, and Gauss-Jordan
// inversion of dense systems up to the order of the ternary plot's surface (1003) and of the kriging
// system of 2000 points (2001).
#include <benchmark/benchmark.h>

#include "tests/support/matrices.h"

#include <random>

#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/svd.h"

namespace {

TarrayDD randomsymmetric(int n, unsigned seed) {
    TarrayDD a = randommatrix(n, n, seed);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j < i; ++j)
            a[j][i] = a[i][j];
    return a;
}

// The copy of the input is part of each iteration; it is small next to the decomposition.
void BM_svdcmp(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const TarrayDD a0 = randommatrix(m, n, 1);
    TarrayD w(n + 1);
    TarrayDD v = makematrix(n, n);
    for (auto _ : state) {
        TarrayDD a = a0;
        int err = 0;
        svdcmp(a, m, n, w, v, err, false);
        benchmark::DoNotOptimize(w.data());
    }
}
BENCHMARK(BM_svdcmp)->Args({1000, 200})->Args({200, 1000})->Unit(benchmark::kMillisecond);

void BM_eigen(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayDD a0 = randomsymmetric(n, 2);
    TarrayD d;
    TarrayDD v = makematrix(n, n);
    for (auto _ : state) {
        TarrayDD a = a0;
        eigen(a, n, d, v);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_eigen)->Arg(300)->Unit(benchmark::kMillisecond);
// At the order of a principal coordinates analysis of 1600 rows, one thread, beside R's
// eigen(symmetric = TRUE) on a matrix of the same kind (bench/ordination_peer.R prints both).
BENCHMARK(BM_eigen)->Arg(1600)->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();

void BM_jacobi(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayDD a0 = randomsymmetric(n, 3);
    TarrayD d(n + 1);
    TarrayDD v = makematrix(n, n);
    for (auto _ : state) {
        TarrayDD a = a0;
        int nrot = 0;
        jacobi(a, n, d, v, nrot, false);
        benchmark::DoNotOptimize(d.data());
    }
}
BENCHMARK(BM_jacobi)->Arg(300)->Unit(benchmark::kMillisecond);

} // namespace

// Inverse and two right-hand sides of a dense, well-conditioned system; the copies are part of each
// iteration and small next to the elimination.
void BM_gaussj(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayDD a0 = randommatrix(n, n, 3);
    for (int i = 1; i <= n; ++i)
        a0[i][i] += n;
    const TarrayDD b0 = randommatrix(n, 2, 4);
    for (auto _ : state) {
        TarrayDD a = a0, b = b0;
        int err = 0;
        gaussj(a, n, b, 2, err);
        benchmark::DoNotOptimize(a[1][1]);
    }
}
BENCHMARK(BM_gaussj)
    ->Arg(300)
    ->Arg(1003)
    ->Arg(2001)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

BENCHMARK_MAIN();
