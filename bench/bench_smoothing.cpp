// The smoothing and change-point computations at the sizes the issue names: "Optimize smoothing"
// at 200 points, the spline bootstrap at 30 points, LOESS of 2000 points with its bootstrap band,
// and the change-point sampler on 1000 rows x 3 columns for 100 000 iterations.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/model/changepoint.h"
#include "analyses/model/deboor.h"
#include "analyses/model/loess.h"
#include "numlib/random.h"

namespace {

// Times the spline, LOESS and change-point computations on generated data. The spline and LOESS
// benchmarks fit the noisy sine built here, with the point count and the thread argument taken
// from the benchmark's arguments; they report wall-clock time, since the main thread's processor
// time would leave out work done in other threads. The sampler gets a matrix with two steps in its
// mean. Where a pass draws random numbers, the seeds are set again inside the loop, so that the
// passes are comparable.
void noisycurve(int n, TarrayD& x, TarrayD& y, TarrayD& dy) {
    std::mt19937 gen(5);
    std::normal_distribution<double> noise(0.0, 0.3);
    x.assign(n + 1, 0);
    y = dy = x;
    for (int i = 1; i <= n; ++i) {
        // The sine makes the spacing uneven but keeps x increasing: a step differs from 1 by at
        // most 0.6 * sin(0.85), about 0.45.
        x[i] = i + 0.3 * std::sin(i * 1.7);
        y[i] = std::sin(x[i] / 7) + noise(gen);
        dy[i] = 0.3;
    }
}

void BM_spline_crossvalidate(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    TarrayD x, y, dy;
    noisycurve(n, x, y, dy);
    Tsplinecore core;
    for (auto _ : state)
        benchmark::DoNotOptimize(core.crossvalidate(x, y, dy, n, threads));
}
BENCHMARK(BM_spline_crossvalidate)->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_spline_bootstrap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    std::vector<TarrayD> cols(4);
    TarrayD dy;
    noisycurve(n, cols[0], cols[1], dy);
    cols[2] = dy;
    // Slot 0 is filler as in the other columns, which leaves the four values 5, 10, 15 and 20.
    cols[3] = TarrayD{0, 5, 10, 15, 20};
    Tsplinedata data;
    buildsplinedata(cols, data);
    for (auto _ : state) {
        // The seed and the Tnormalstate are both renewed, so no state of the random numbers
        // carries over from an earlier pass.
        setplatformseed(1);
        Tnormalstate st;
        benchmark::DoNotOptimize(splinebootstrap(data, false, st, nullptr, threads).ok);
    }
}
BENCHMARK(BM_spline_bootstrap)
    ->Args({30, 1})
    ->Args({30, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_loess_bootstrap(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    TarrayD x, y, dy;
    noisycurve(n, x, y, dy);
    TarrayD ys(n + 1), rho(n + 1), res(n + 1), lo, hi;
    for (auto _ : state) {
        setseed(-2);
        // The fit has to come first: the bootstrap takes the ys and res it fills.
        lowess(x, y, n, 0.2, 2, 0, ys, rho, res);
        loessbootstrap(x, y, n, 0.2, ys, res, lo, hi, nullptr, threads);
        benchmark::DoNotOptimize(lo.data());
    }
}
BENCHMARK(BM_loess_bootstrap)->Args({2000, 1})->Args({2000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_changepoint_sampler(benchmark::State& state) {
    const int n = 1000, m = 3;
    std::mt19937 gen(6);
    std::normal_distribution<double> noise(0.0, 1.0);
    TarrayDD d = makematrix(n, m);
    // The two shifts add up: the mean is 0 for rows 1 to 400, 2 for rows 401 to 750 and 1 from row
    // 751 on, alike in all three columns.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
            d[i][j] = (i > 400 ? 2.0 : 0.0) + (i > 750 ? -1.0 : 0.0) + noise(gen);
    for (auto _ : state) {
        // Both seeds are set before each run, one for each of the two seeding functions.
        setseed(-1);
        setplatformseed(2);
        benchmark::DoNotOptimize(computechangepoint(d, n, m, 10, 100000, nullptr).avchp);
    }
}
BENCHMARK(BM_changepoint_sampler)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
