// Ranking-scaling: whole runs (selection, pair scores, presort, Hay's method, ranges, scaling
// passes) on random wells that see each event with probability 0.6 at a noisy depth.

#include <benchmark/benchmark.h>

#include <random>

#include "analyses/stratigraphy/rasc.h"

namespace {

// Row k is a well and column t an event; an event that is not seen keeps the value makematrix gave
// it. The noise spans eight event spacings, so nearby events can swap order between wells. In well
// 1 the scale is 1.05, so event 10 lies between 11.5 and 19.9.
TarrayDD rascwells(int wells, int events, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    TarrayDD arr = makematrix(wells, events);
    for (int k = 1; k <= wells; ++k) {
        const double scale = 1 + 0.05 * k;
        for (int t = 1; t <= events; ++t)
            if (u(g) < 0.6)
                arr[size_t(k)][size_t(t)] = 1 + scale * (t + 8 * u(g));
    }
    return arr;
}

void rascrun(benchmark::State& state, int wells, int events) {
    const TarrayDD arr = rascwells(wells, events, 5);
    rasc::Trasc r;
    for (auto _ : state) {
        // Each pass starts from an empty state, so nothing carries over from the one before. r is
        // declared outside the loop because the counters below read the last pass.
        r = rasc::Trasc();
        rasc::run(r, arr, wells, events);
        benchmark::DoNotOptimize(r.qdar.data());
    }
    state.counters["exchanges"] = r.exchanges;
    state.counters["cycles"] = r.cycles;
    state.counters["passes"] = r.scalingiterations;
}

void BM_rasc_50wells_500events(benchmark::State& state) { rascrun(state, 50, 500); }
void BM_rasc_200wells_2000events(benchmark::State& state) { rascrun(state, 200, 2000); }

} // namespace

BENCHMARK(BM_rasc_50wells_500events)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rasc_200wells_2000events)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
