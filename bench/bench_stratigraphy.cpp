// Unitary associations: whole runs of the engine on random presence/absence data.

#include <benchmark/benchmark.h>

#include "tests/analyses/stratigraphy/uadata.h"

namespace {

void run(benchmark::State& state, int taxa, int sections, int samples, bool markerbed) {
    const TuaInput in = uarandom(7, taxa, sections, samples, 0.005, markerbed, 0.15);
    Tunitary u;
    for (auto _ : state) {
        u.compute(in);
        benchmark::DoNotOptimize(u.st.uar2.data());
    }
    state.counters["cliques"] = static_cast<double>(u.st.BGE.size());
    state.counters["UAs"] = static_cast<double>(u.st.BGI.size());
    state.counters["completed"] = u.st.end == TuaEnd::completed ? 1 : 0;
}

void BM_ua_100taxa_50sections_20samples(benchmark::State& state) { run(state, 100, 50, 20, false); }
void BM_ua_1000taxa_100sections_10samples(benchmark::State& state) { run(state, 1000, 100, 10, false); }
void BM_ua_100taxa_20sections_markerbeds(benchmark::State& state) { run(state, 100, 20, 20, true); }

} // namespace

BENCHMARK(BM_ua_100taxa_50sections_20samples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_1000taxa_100sections_10samples)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ua_100taxa_20sections_markerbeds)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
