// Unitary associations: whole runs of the engine on random presence/absence data.
// Constrained optimization: one penalty evaluation and whole annealing runs on random sections.

#include <benchmark/benchmark.h>

#include <array>
#include <random>

#include "analyses/stratigraphy/conop.h"
#include "numlib/random.h"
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

// Whole runs with beds shared by every section (sections, beds, taxa, each bed entered by both of
// its samples in every section): the range-through search meets every bed from every section.
void BM_ua_sharedbeds(benchmark::State& state) {
    const TuaInput in = uamarkerbeds(5, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                     static_cast<int>(state.range(2)), state.range(3) != 0);
    Tunitary u;
    for (auto _ : state) {
        u.compute(in);
        benchmark::DoNotOptimize(u.st.BGA.data());
    }
    state.counters["links"] = u.st.markerlinklist ? static_cast<double>(u.st.markerlinklist->size()) : 0;
    state.counters["completed"] = u.st.end == TuaEnd::completed ? 1 : 0;
}

// Sections of a random composite: each taxon lives over a random span of 0..100; a section sees
// it with probability 0.7 (always in one section of its own), its first and last levels pulled
// inside the span by up to a third of it, on a scale of its own.
TarrayDD conopsections(int sections, int taxa, uint32_t seed) {
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    TarrayDD arr = makematrix(sections, 2 * taxa);
    for (int t = 1; t <= taxa; ++t) {
        const double a = 100 * u(g), b = a + (100 - a) * u(g);
        for (int s = 1; s <= sections; ++s) {
            if (s != 1 + (t - 1) % sections && u(g) > 0.7)
                continue;
            const double scale = 1 + 0.1 * s;
            const double fad = a + (b - a) * u(g) / 3, lad = b - (b - a) * u(g) / 3;
            arr[size_t(s)][size_t(2 * t - 1)] = 1 + scale * fad;
            arr[size_t(s)][size_t(2 * t)] = 1 + scale * std::max(fad, lad);
        }
    }
    return arr;
}

void conoppenalty(benchmark::State& state, int sections, int taxa) {
    Tconopengine e;
    e.setup(conopsections(sections, taxa, 3), sections, 2 * taxa);
    TarrayI s(size_t(2 * taxa) + 1, 0);
    setplatformseed(1);
    e.START(1, Tconopstart::firstsection, s);
    double p = 0;
    for (auto _ : state) {
        e.FNABR(s, p);
        benchmark::DoNotOptimize(p);
    }
}

void conoprun(benchmark::State& state, int sections, int taxa, int steps, int trials) {
    Tconopengine e;
    e.setup(conopsections(sections, taxa, 3), sections, 2 * taxa);
    Tconopparams params;
    params.S = steps;
    params.R = trials;
    for (auto _ : state) {
        setplatformseed(1);
        e.run(params, {});
        benchmark::DoNotOptimize(e.bestpenalty);
    }
}

void BM_conop_penalty_20sections_75taxa(benchmark::State& state) { conoppenalty(state, 20, 75); }
void BM_conop_penalty_50sections_200taxa(benchmark::State& state) { conoppenalty(state, 50, 200); }
void BM_conop_run_20sections_75taxa_300x20(benchmark::State& state) { conoprun(state, 20, 75, 300, 20); }
void BM_conop_run_50sections_200taxa_300x20(benchmark::State& state) { conoprun(state, 50, 200, 300, 20); }

} // namespace

BENCHMARK(BM_conop_penalty_20sections_75taxa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_conop_penalty_50sections_200taxa)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_conop_run_20sections_75taxa_300x20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_conop_run_50sections_200taxa_300x20)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ua_100taxa_50sections_20samples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_1000taxa_100sections_10samples)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ua_100taxa_20sections_markerbeds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_sharedbeds)
    ->ArgNames({"sections", "beds", "taxa", "both"})
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (auto [sections, beds, taxa] :
             {std::array{4, 6, 60}, {5, 6, 60}, {6, 6, 60}, {5, 7, 60}, {8, 12, 60}, {20, 20, 200}})
            for (int both : {0, 1})
                b->Args({sections, beds, taxa, both});
    })
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
