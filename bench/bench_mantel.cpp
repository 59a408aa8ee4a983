// The Mantel test on the Euclidean distances of 300 x 10 standard-normal rows A and of
// B = A + standard-normal noise, 9999 permutations (distances, standardising and the permutation
// loop), on all cores and on one thread.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/multivariate_tests/mantel.h"
#include "numlib/distances.h"
#include "numlib/random.h"

namespace {

void BM_Mantel(benchmark::State& state) {
    const int n = 300, p = 10;
    std::mt19937 gen(42);
    std::normal_distribution<double> normal(0.0, 1.0);
    TarrayDD a = makematrix(n, p), b = makematrix(n, p);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= p; ++j) {
            a[i][j] = normal(gen);
            b[i][j] = a[i][j] + normal(gen);
        }
    const int threads = static_cast<int>(state.range(0));
    for (auto _ : state) {
        setseed(-1);
        TarrayDD c1, c2;
        int err = 0;
        eucliddist(a, c1, n, p, err);
        eucliddist(b, c2, n, p, err);
        mantel::standardize(c1, n);
        mantel::standardize(c2, n);
        benchmark::DoNotOptimize(mantel::manteltest(c1, c2, nullptr, n, 9999, threads));
    }
}
// 0: all cores; 1: one thread.
BENCHMARK(BM_Mantel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
