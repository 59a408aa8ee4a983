// The multivariate tests on one matrix at working sizes: Box's M with its 1999 label
// permutations, Mardia's tests on 5000 rows, and the exact paired Hotelling test over 2^16 sign
// patterns.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/multivariate_tests/boxm.h"
#include "analyses/multivariate_tests/multinorm.h"
#include "analyses/multivariate_tests/pairhotel.h"
#include "numlib/random.h"

namespace {

// n rows of p normal values; with groups, row k belongs to group (k mod groups) + 1.
struct Tsample {
    TarrayDD x;
    TarrayI group;
};

Tsample normalsample(int n, int p, int groups, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 1.0);
    Tsample s{makematrix(n, p), TarrayI(static_cast<size_t>(n + 1), 0)};
    for (int k = 1; k <= n; ++k) {
        s.group[k] = k % groups + 1;
        for (int j = 1; j <= p; ++j)
            s.x[k][j] = dist(gen) + (j > 1 ? 0.3 * s.x[k][j - 1] : 0.0);
    }
    return s;
}

void BM_boxm(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
    const int k = static_cast<int>(state.range(2));
    const Tsample s = normalsample(n, p, k, 5);
    for (auto _ : state) {
        setseed(-2);
        const Tboxmresult r = boxm(s.x, n, p, s.group, k, 1999);
        benchmark::DoNotOptimize(r.pmc);
    }
}
BENCHMARK(BM_boxm)->ArgNames({"N", "P", "k"})->Args({1000, 10, 4})->Unit(benchmark::kMillisecond);

void BM_mardia(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
    const Tsample s = normalsample(n, p, 1, 7);
    for (auto _ : state) {
        const Tmultinormresult r = multinormtests(s.x, n, p, nullptr, 1);
        benchmark::DoNotOptimize(r.b1p);
    }
}
BENCHMARK(BM_mardia)->ArgNames({"n", "p"})->Args({5000, 10})->Unit(benchmark::kMillisecond);

void BM_exactpairhotel(benchmark::State& state) {
    const int m = static_cast<int>(state.range(0)), p = static_cast<int>(state.range(1));
    Tsample s = normalsample(2 * m, p, 1, 9);
    for (int k = 1; k <= 2 * m; ++k)
        s.group[k] = k <= m ? 1 : 2;
    for (auto _ : state) {
        const Tpairhotelresult r = pairhotel(s.x, 2 * m, p, s.group);
        benchmark::DoNotOptimize(r.exactp);
    }
}
BENCHMARK(BM_exactpairhotel)->ArgNames({"m", "p"})->Args({16, 5})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
