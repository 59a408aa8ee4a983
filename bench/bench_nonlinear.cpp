// The nonlinear fit's bootstrap (1999 resamples, each a start fit, a Levenberg–Marquardt refinement
// and 200 curve points) and the sum-of-sinusoids period search (2000 fits per sinusoid).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>

#include "analyses/model/nonlinear.h"
#include "analyses/model/sinusoidal.h"
#include "numlib/random.h"

namespace {

// Only the bootstrap is timed. The data, the ranges and the point fit are made once before the
// loop, and fit.p is passed to every run.
void BM_nonlinear_logistic_bootstrap(benchmark::State& state) {
    const int N = static_cast<int>(state.range(0));
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    TarrayD x(N + 1, 0), y(N + 1, 0);
    for (int i = 1; i <= N; ++i) {
        x[i] = 10.0 * i / N;
        // A logistic curve with plateau 10, sampled at x = 10/N up to 10. With N = 200 the first
        // point has x = 0.05 and a noise-free y of about 0.50, so noise of standard deviation 0.3
        // can push early values below zero; those are set to 0.
        y[i] = 10 / (1 + 20 * std::exp(-1.2 * x[i])) + noise(gen);
        if (y[i] < 0)
            y[i] = 0;
    }
    const Tnlranges r = nlranges(x, y, N);
    const Tnlfitresult fit = nonlinearfit(6, x, y, N, false, r);
    for (auto _ : state) {
        // Seeding inside the loop gives each iteration the same random sequence, so timings
        // compare equal work.
        setplatformseed(11);
        const Tnlbootresult b = nlbootstrap(6, x, y, N, false, r, fit.p);
        benchmark::DoNotOptimize(b.lo.a);
    }
}
BENCHMARK(BM_nonlinear_logistic_bootstrap)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_sinusoid_period_search(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), K = static_cast<int>(state.range(1));
    std::mt19937 gen(7);
    std::normal_distribution<double> noise(0.0, 0.5);
    TarrayD x(n + 1, 0), y(n + 1, 0);
    for (int i = 1; i <= n; ++i) {
        x[i] = i;
        y[i] =
            3 + 2 * std::sin(2 * std::numbers::pi * i / 97.0) + std::cos(2 * std::numbers::pi * i / 31.0) + noise(gen);
    }
    for (auto _ : state) {
        Tsinmodel m;
        m.phase = sinfree;
        m.minx = 1;
        m.maxx = n;
        // Starting periods are the span divided by k: for n = 1000 they are 999, 499.5, 333,
        // 249.75 and so on. All sinmaxharms entries are filled, although only the first K are
        // searched.
        for (int k = 1; k <= sinmaxharms; ++k)
            m.pers[k] = (n - 1.0) / k;
        // The searches share one model and go up from k = 1. The model is rebuilt in each
        // iteration, so no run begins with periods left by the previous one.
        for (int k = 1; k <= K; ++k)
            sinusoidsearch(k, x, y, n, m);
        benchmark::DoNotOptimize(m.pers[K]);
    }
}
BENCHMARK(BM_sinusoid_period_search)->Args({1000, 4})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
