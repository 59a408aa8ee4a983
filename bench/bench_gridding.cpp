// Points with z values at working sizes: the Moran correlogram of 5000 points in 10
// classes; each gridding method for 1000 points on a 100 × 100 grid with the jackknife; kriging of
// 2000 points on a 100 × 100 grid with its standard error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "analyses/spatial/gridding.h"
#include "analyses/spatial/semivariogram.h"
#include "analyses/spatial/spatautocorr.h"

namespace {

// n points in a 1000 × 1000 square with a smooth surface plus noise.
void gridbenchpoints(int n, TarrayD& x, TarrayD& y, TarrayD& z) {
    // The fixed seed gives the same points for a given n in every run, so times from different
    // runs and from different benchmarks describe the same data.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(0, 1000);
    std::normal_distribution<double> noise(0, 0.2);
    // One element more than n: the points sit at 1 to n and element 0 stays 0.
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    y = x;
    z = x;
    for (int i = 1; i <= n; ++i) {
        x[i] = u(gen);
        y[i] = u(gen);
        // Across the square the sine runs through just over one period (1000 / 150 = 6.67 radians)
        // and the linear term rises by 1, so there is a real trend beneath noise of standard
        // deviation 0.2.
        z[i] = std::sin(x[i] / 150) + std::cos(y[i] / 200) + 0.001 * x[i] + noise(gen);
    }
}

Tgridpoints gridbenchprepared(int n) {
    TarrayD x, y, z;
    gridbenchpoints(n, x, y, z);
    Tgridpoints p;
    std::string message;
    griddingprepare(x, y, z, n, p, message);
    return p;
}

// 101 × 101 cells for 100 × 100 nodes, row and column 0 being spare as in the point arrays.
TarrayDD gridbenchgrid() { return TarrayDD(101, TarrayD(101, 0.0)); }

// Points and their preparation stay outside the loop, so the time is that of the binning alone,
// into a new Tmoranbins on each pass.
void BM_moran(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD x, y, z;
    gridbenchpoints(n, x, y, z);
    Tmoranpoints p;
    TarrayI rows;
    moranprepare(x, y, z, n, p, rows);
    for (auto _ : state) {
        Tmoranbins b;
        moranbins(p, 10, b);
        benchmark::DoNotOptimize(b.binsvec.data());
    }
}
// CPU time is summed over all threads of the process while the wall clock decides the number of
// iterations; a gap between the two shows work done in parallel.
BENCHMARK(BM_moran)->Arg(5000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Method 0 inverse distance (10 neighbours), 1 thin-plate spline, 2 multiquadric, 3 kriging
// (spherical); solve, grid, trend and jackknife of every point.
void BM_gridding(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0)), n = static_cast<int>(state.range(1));
    const Tgridpoints p = gridbenchprepared(n);
    const Tgridextent e = boundgridding(p);
    TarrayDD g = gridbenchgrid(), se = gridbenchgrid();
    TarrayD jack(static_cast<size_t>(n) + 1, 0.0);
    for (auto _ : state) {
        if (method == 0) {
            movingaverage(p, 10, g, 100, 100);
            for (int k = 1; k <= n; ++k)
                jack[k] = movingaverage_jack(p, 10, k);
        } else if (method < 3) {
            // The system is solved once per pass and then serves both the grid and all n jackknife
            // calls, so the solve counts once in the time.
            Tsplinesystem sys;
            splinesolve(p, method == 2, sys);
            gridspline(p, sys, g, 100, 100);
            for (int k = 1; k <= n; ++k)
                jack[k] = gridspline_jack(p, sys, k);
        } else {
            Tkrigesystem sys;
            // The same four model values as in the two kriging benchmarks below, so their times
            // can be set against this one as its parts.
            krigesolve(p, {0, 0.04, 0.8, 400}, sys);
            kriging(p, sys, g, se, 100, 100);
            for (int k = 1; k <= n; ++k)
                jack[k] = kriging_jack(p, sys, k);
        }
        // Works on g, so it has to follow the branch that fills the grid; the jackknife values are
        // left without this step.
        addtrend(p, e, g, 100, 100);
        benchmark::DoNotOptimize(g[50].data());
        benchmark::DoNotOptimize(jack.data());
    }
}
// The pairs are {method, n}. Only kriging is run at 2000 points as well: its elimination grows
// with the cube of the order, so doubling n costs about eight times as much there.
BENCHMARK(BM_gridding)
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({2, 1000})
    ->Args({3, 1000})
    ->Args({3, 2000})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Kriging alone (estimates and standard errors of 100 × 100 nodes), the system solved beforehand.
void BM_krigingnodes(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Tgridpoints p = gridbenchprepared(n);
    Tkrigesystem sys;
    krigesolve(p, {0, 0.04, 0.8, 400}, sys);
    TarrayDD g = gridbenchgrid(), se = gridbenchgrid();
    for (auto _ : state) {
        kriging(p, sys, g, se, 100, 100);
        benchmark::DoNotOptimize(se[50].data());
    }
}
BENCHMARK(BM_krigingnodes)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The kriging system alone: building Γ and inverting it (full-pivoting Gauss-Jordan).
void BM_krigesolve(benchmark::State& state) {
    const Tgridpoints p = gridbenchprepared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Tkrigesystem sys;
        krigesolve(p, {0, 0.04, 0.8, 400}, sys);
        benchmark::DoNotOptimize(sys.mu.data());
    }
}
BENCHMARK(BM_krigesolve)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// Only the model search is timed. It sees the 10 distance classes and not the points, so n changes
// the values in the classes but not their number. Pairs, bins and search must run in this order,
// each using the results of the one before.
void BM_semivariogramsearch(benchmark::State& state) {
    const Tgridpoints p = gridbenchprepared(static_cast<int>(state.range(0)));
    TarrayD dvec, svec, bd, bs, counts;
    variogrampairs(p, dvec, svec);
    double maxxsemi = 0;
    variogrambins(dvec, svec, 10, maxxsemi, bd, bs, counts);
    for (auto _ : state) {
        const Tvariogram m = variogramoptimize(bd, bs, 10, maxxsemi);
        benchmark::DoNotOptimize(m.range);
    }
}
BENCHMARK(BM_semivariogramsearch)->Arg(1000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
