// Directional statistics at the sizes the issue names: the one-sample circular analysis of 10 000
// angles (5000 bootstrap resamples, Watson's U² with 1000-step distribution functions) and the
// density grid with its contour lines of a stereonet of 10 000 lines (70 x 70 nodes).
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/spatial/circular.h"
#include "analyses/spatial/spherical.h"
#include "numlib/random.h"

namespace {

void BM_circonesample(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::mt19937 gen(5);
    std::normal_distribution<double> dist(40.0, 35.0);
    TarrayD v(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        v[i] = dist(gen);
    for (auto _ : state) {
        setseed(-3);
        const Tcircone r = circonecompute(v, n, false, false);
        benchmark::DoNotOptimize(r.bconflow);
    }
}
BENCHMARK(BM_circonesample)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_stereonetdensity(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int smooth = static_cast<int>(state.range(1));
    std::mt19937 gen(6);
    std::uniform_real_distribution<double> trend(0, 360), plunge(20, 80);
    TarrayDD data(static_cast<size_t>(n), TarrayD(3, 0.0));
    for (auto& d : data)
        sph::linevector(trend(gen), plunge(gen), d[0], d[1], d[2]);
    TarrayDD grid = makematrix(69, 69);
    for (auto _ : state) {
        double zmin = 0, zmax = 0;
        sph::GridKamb(data, n, 3, 1, smooth, 70, grid, zmin, zmax);
        size_t segments = 0;
        for (double level = 2; level < zmax + 0.000001; level += 2)
            segments += sph::ContourGrid(grid, 70, -90, -90, 90, 90, level, 90).size();
        benchmark::DoNotOptimize(segments);
    }
}
BENCHMARK(BM_stereonetdensity)
    ->ArgNames({"n", "smooth"})
    ->Args({10000, 1})
    ->Args({10000, 3})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
