// Correlograms and sequence tests: the exhaustive autoassociation test (no repetitions) of 16
// values in 3 states.
#include <benchmark/benchmark.h>

#include "analyses/timeseries/autoassoc.h"

namespace {

void exhaustiveautoassoc(benchmark::State& state) {
    // 6, 5 and 5 values of three states in a fixed mixed order.
    const int pattern[16] = {1, 2, 3, 1, 1, 2, 3, 3, 1, 2, 2, 3, 1, 3, 2, 1};
    TarrayD vec{0.0};
    for (int v : pattern)
        vec.push_back(v);
    Tautoassoc r;
    autoassoc(vec, 16, 8, r);
    for (auto _ : state) {
        Tautoassoc run = r;
        norep_perm(vec, 16, 8, run);
        benchmark::DoNotOptimize(run.pvec.data());
        state.counters["arrangements"] = run.totperm;
    }
}
BENCHMARK(exhaustiveautoassoc)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
