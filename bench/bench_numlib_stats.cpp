// Hot paths of the statistics library: Shapiro-Wilk at n = 5000, the Monte Carlo normality p values
// (9999 replicates) at n = 1000, sorting, the median, the mean and standard deviation at a million
// values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "numlib/normality.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

TarrayD normalsample(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(10.0, 2.0);
    TarrayD x(static_cast<size_t>(n) + 1);
    for (int i = 1; i <= n; ++i)
        x[i] = dist(gen);
    return x;
}

// Sorting included, as in the normality window (and as SciPy's shapiro, which sorts a copy).
void BM_swilk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayD sample = normalsample(n, 1);
    TarrayD a(static_cast<size_t>(n / 2) + 2);
    for (auto _ : state) {
        TarrayD x = sample;
        heapsort(n, x);
        bool init = false; // coefficients included, as the normality window computes them
        double w = 0.0, pw;
        swilk(init, x, n, n, n / 2, a, w, pw, 0);
        benchmark::DoNotOptimize(pw);
    }
}
BENCHMARK(BM_swilk)->Arg(5000)->Unit(benchmark::kMicrosecond);

template <void (*Test)(TarrayD&, int, int, double&, double&, double&)> void BM_montecarlo(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayD sample = normalsample(n, 2);
    for (auto _ : state) {
        setseed(-2);
        resetgasdev(0);
        TarrayD x = sample;
        double s, p, pmc;
        Test(x, n, 9999, s, p, pmc);
        benchmark::DoNotOptimize(pmc);
    }
}
void jb(TarrayD& x, int n, int nsim, double& s, double& p, double& pmc) { jarquebera(x, n, nsim, s, p, pmc); }
BENCHMARK_TEMPLATE(BM_montecarlo, lilliefors)->Name("BM_lilliefors_mc9999")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_montecarlo, andersondarling)
    ->Name("BM_andersondarling_mc9999")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_montecarlo, jb)->Name("BM_jarquebera_mc9999")->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_heapsort(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayD sample = normalsample(n, 3);
    TarrayD x;
    for (auto _ : state) {
        state.PauseTiming();
        x = sample;
        state.ResumeTiming();
        heapsort(n, x);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_heapsort)->Arg(5000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_vecmedian(benchmark::State& state) {
    const TarrayD x = normalsample(static_cast<int>(state.range(0)), 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(vecmedian(x));
}
BENCHMARK(BM_vecmedian)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Mean and standard deviation of ordinary data, and of data near 1e300 (scaled to order 1 first).
void BM_vecmeanstd(benchmark::State& state) {
    TarrayD x = normalsample(1000000, 5);
    if (state.range(0) != 0)
        for (double& v : x)
            v = std::ldexp(v, 996);
    for (auto _ : state) {
        benchmark::DoNotOptimize(vecmean(x));
        benchmark::DoNotOptimize(vecstd(x));
    }
}
BENCHMARK(BM_vecmeanstd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
