// Point pattern statistics at the sizes the issue names: Ripley's K with its 400 random patterns
// (n = 1000 and 5000), correlation length and spanning tree with 999 patterns (n = 2000), the
// kernel density of 1000 points on 1000 x 1000 nodes, nearest neighbours of 10 000 points, and the
// quadrat count permutations of 100 000 individuals in 100 quadrats.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/spatial/kerneldensity.h"
#include "analyses/spatial/pointpattern.h"
#include "analyses/spatial/quadratcount.h"
#include "numlib/ran1stream.h"
#include "numlib/random.h"

namespace {

// Fills x in [0, 1000) and y in [0, 700) from a fixed seed, so the same n gives the same points on
// each call. Points occupy 1..n; slot 0 is a spare zero, hence the n + 1 sizes.
void pointbenchpattern(int n, TarrayD& x, TarrayD& y) {
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(0, 1000);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    y.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<size_t>(i)] = u(gen);
        y[static_cast<size_t>(i)] = 0.7 * u(gen);
    }
}

// The whole computation of the Ripley window: K of the data and of 400 random patterns.
void BM_ripley(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), bins = 100, runs = 400;
    TarrayD x, y;
    pointbenchpattern(n, x, y);
    const Tpointrect r = studyrectangle(boundingrect(x, y, n));
    // The largest distance is half the shorter side of the study rectangle. The bins divide it
    // evenly: with 100 bins, d[1] is dmax / 100 and d[100] is dmax itself.
    const double area = r.width() * r.height(), dmax = std::min(r.width(), r.height()) / 2;
    TarrayD d(bins + 1, 0.0), K(bins + 1, 0.0);
    for (int i = 1; i <= bins; ++i)
        d[static_cast<size_t>(i)] = i * dmax / bins;
    for (auto _ : state) {
        computeripley(x, y, K, d, bins, n, area, r);
        // Indexed by run number, with slot 0 spare. Each run moves its own k into its own slot, so
        // no result depends on the order in which runs finish.
        std::vector<TarrayD> table(runs + 1);
        // A new generator with the same seed in each iteration makes every iteration simulate from
        // the same random start.
        Tran1stream gen(7);
        simulatepatterns(n, runs, r, gen,
                         [&](int run, const TarrayD& px, const TarrayD& py) {
                             TarrayD k(bins + 1, 0.0);
                             computeripley(px, py, k, d, bins, n, area, r);
                             table[static_cast<size_t>(run)] = std::move(k);
                         },
                         {}, {});
        // This reads bin 100 of run 400, so the run numbers passed to the callback have to reach
        // runs; a slot never filled would still be an empty array here.
        benchmark::DoNotOptimize(table[runs][bins]);
    }
}
// Process CPU time includes the work of all threads, while real time is what the benchmark is
// judged by. One iteration is enough, as it already holds 400 simulated patterns.
BENCHMARK(BM_ripley)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

// The correlation length (0) or spanning tree (1) window: the data and 999 random patterns.
void BM_classdist(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), which = static_cast<int>(state.range(1));
    // The bin count depends on the statistic: 100 for the correlation length, 10 for the spanning
    // tree.
    const int bins = which == 0 ? 100 : 10, runs = 999;
    TarrayD x, y;
    pointbenchpattern(n, x, y);
    // The patterns are simulated in r, but the statistics receive the width and height of b, the
    // data's own bounding rectangle, for the simulated points too.
    const Tpointrect b = boundingrect(x, y, n);
    const Tpointrect r = studyrectangle(b);
    for (auto _ : state) {
        TarrayD means(runs + 1, 0.0);
        Tran1stream gen(7);
        simulatepatterns(n, runs, r, gen,
                         [&](int run, const TarrayD& px, const TarrayD& py) {
                             // Local to each call, so runs share no work arrays. Only the returned
                             // value is kept, in means[run]; the counts and centres are discarded.
                             TarrayD counts(bins + 1, 0.0), centres(bins + 1, 0.0);
                             means[static_cast<size_t>(run)] =
                                 which == 0 ? computecorr(px, py, n, bins, b.width(), b.height(), counts, centres)
                                            : computemst(px, py, n, bins, b.width(), b.height(), counts, centres);
                         },
                         {}, {});
        benchmark::DoNotOptimize(means[runs]);
    }
}
BENCHMARK(BM_classdist)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

// One pattern's statistic on the calling thread: Ripley's K (0), pair distances (1), spanning tree (2).
void BM_onepattern(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), which = static_cast<int>(state.range(1));
    TarrayD x, y;
    pointbenchpattern(n, x, y);
    const Tpointrect b = boundingrect(x, y, n);
    const Tpointrect r = studyrectangle(b);
    const double dmax = std::min(r.width(), r.height()) / 2;
    // Sized for the largest case, 100 bins plus the spare slot 0. K is the output array for all
    // three statistics, although the spanning tree is asked for only 10 bins.
    TarrayD d(101, 0.0), K(101, 0.0), centres(101, 0.0);
    for (int i = 1; i <= 100; ++i)
        d[static_cast<size_t>(i)] = i * dmax / 100;
    for (auto _ : state) {
        if (which == 0)
            computeripley(x, y, K, d, 100, n, r.width() * r.height(), r);
        else if (which == 1)
            K[1] = computecorr(x, y, n, 100, b.width(), b.height(), K, centres);
        else
            K[1] = computemst(x, y, n, 10, b.width(), b.height(), K, centres);
        // For the two distance statistics, K[1] has just been overwritten with the returned value,
        // so one sink serves all three branches.
        benchmark::DoNotOptimize(K[1]);
    }
}
BENCHMARK(BM_onepattern)->Args({1000, 0})->Args({2000, 1})->Args({2000, 2})->Unit(benchmark::kMillisecond);

// The second argument is cast straight to Tdensitykernel, so the registered 0 and 1 must stay
// valid enumerator values. The grid is allocated once, outside the timed loop, with a spare row
// and column 0: 1001 x 1001 for 1000 nodes.
void BM_kerneldensity(benchmark::State& state) {
    const int n = 1000, nodes = static_cast<int>(state.range(0));
    const auto kernel = static_cast<Tdensitykernel>(state.range(1));
    TarrayD x, y;
    pointbenchpattern(n, x, y);
    const Tpointrect s = densitysquare(x, y, n);
    TarrayDD grid(static_cast<size_t>(nodes) + 1, TarrayD(static_cast<size_t>(nodes) + 1, 0.0));
    for (auto _ : state) {
        kerneldens(x, y, n, s, 50, kernel, nodes, nodes, grid);
        benchmark::DoNotOptimize(grid[1][1]);
    }
}
BENCHMARK(BM_kerneldensity)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1);

// The pattern is built before the loop, so only the neighbour search is timed, including its
// convex hull area and wraparound edge options.
void BM_nearestneighbours(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD x, y;
    pointbenchpattern(n, x, y);
    for (auto _ : state) {
        const Tneighbours r = nearestneighbours(x, y, n, Tnnarea::Convexhull, Tnnedge::Wraparound);
        benchmark::DoNotOptimize(r.dmean);
    }
}
// With no fixed iteration count, the library repeats the search until the timing is stable.
BENCHMARK(BM_nearestneighbours)->Arg(10000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_quadratcounts(benchmark::State& state) {
    std::vector<double> counts(100, 1000.0); // N = 100 000
    for (auto _ : state) {
        // Reseeding inside the loop starts each pass from the same random state; seeding once
        // outside would let later passes draw different permutations.
        setplatformseed(3);
        const Tquadratcounts q = quadratcounts(counts);
        benchmark::DoNotOptimize(q.ppermut);
    }
}
BENCHMARK(BM_quadratcounts)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
