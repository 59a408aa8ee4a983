// Non-metric scaling of counts with Bray-Curtis in 2D beside R's MASS::isoMDS (bench/nmds_peer.R
// makes the same data and times isoMDS from the same principal-coordinates start). Two kinds of
// data, three seeds each, 100 x 20, 200 x 50 and 300 x 60 counts for one start (200 x 50 for the
// others): Poisson counts of species with Gaussian responses along one gradient, and plain random
// Poisson counts.
//
//     build/bench/bench_nmds                              times and stresses
//     Rscript bench/nmds_peer.R build/bench/bench_nmds    isoMDS beside it, with the ratios
//
// Counters: startstress and stress, the rank stress of the start and of the result; startK and K,
// Kruskal's stress (percent, isoMDS's own definition) of the same configurations; tries, the moves
// tried; total, the sum of the counts. "One start" is the run from the principal-coordinates start
// (its ranking of the dissimilarities included, the start given, as isoMDS is given it); "eleven
// starts" is the whole ordination of the window (ranking, start, ten random starts, rotation and
// axis shares).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "analyses/ordination/nmds.h"
#include "analyses/ordination/pco.h"
#include "numlib/distanceindex.h"
#include "numlib/random.h"
#include "tests/support/kruskalstress.h"
#include "tests/support/nmdscounts.h"

namespace {

// Kruskal's stress in percent of the configuration on axes.
double kruskal(const TarrayDD& carr, int M, const std::vector<const TarrayD*>& axes) {
    std::vector<double> dis, dist;
    for (int i = 1; i <= M; ++i)
        for (int j = i + 1; j <= M; ++j) {
            dis.push_back(carr[i][j]);
            double ss = 0;
            for (const TarrayD* a : axes)
                ss += ((*a)[i] - (*a)[j]) * ((*a)[i] - (*a)[j]);
            dist.push_back(std::sqrt(ss));
        }
    return kruskalstress(dis, dist);
}

struct Tnmdsdata {
    int M = 200, N = 50;
    double total = 0; // the sum of the counts, to compare with the peer's
    TarrayDD carr;
    std::vector<double> start;
};

Tnmdsdata nmdsdata(int kind, uint32_t seed, int M = 200, int N = 50) {
    Tnmdsdata d;
    d.M = M;
    d.N = N;
    const TarrayDD counts = nmdscounts(kind, d.M, d.N, seed);
    for (int i = 1; i <= d.M; ++i)
        d.total += std::accumulate(counts[i].begin() + 1, counts[i].end(), 0.0);
    Tindexoptions options;
    pco::distances(BRAYCURTISINDEX, counts, d.M, d.N, options, d.carr);
    d.start = nmds::pcostart(d.carr, d.M, 2);
    return d;
}

const char* kindname(int kind) { return kind == 0 ? "gradient" : "random"; }

// One run from the principal-coordinates start, with the ranking of the dissimilarities.
void BM_nmds_onestart(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Tnmdsdata d = nmdsdata(kind, static_cast<uint32_t>(state.range(1)), static_cast<int>(state.range(2)),
                                 static_cast<int>(state.range(3)));
    nmds::Tmdsrun run;
    for (auto _ : state) {
        const nmds::Tpairranks ranks = nmds::prep(d.carr, d.M);
        nmds::mds(ranks, 2, d.start, run);
        benchmark::DoNotOptimize(run.x.data());
    }
    TarrayD sx(static_cast<size_t>(d.M) + 1, 0.0), sy(static_cast<size_t>(d.M) + 1, 0.0);
    for (int p = 0; p < d.M; ++p) {
        sx[p + 1] = d.start[p];
        sy[p + 1] = d.start[d.M + p];
    }
    state.counters["startstress"] = run.startstress;
    state.counters["stress"] = run.stress;
    state.counters["startK"] = kruskal(d.carr, d.M, {&sx, &sy});
    state.counters["K"] = kruskal(d.carr, d.M, {&run.x, &run.y});
    state.counters["tries"] = run.iterations;
    state.counters["total"] = d.total;
    state.SetLabel(kindname(kind));
}
// Arguments: kind, seed, rows, species.
void onestartcases(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind <= 1; ++kind)
        for (int seed = 1; seed <= 3; ++seed)
            for (const auto& [M, N] : {std::pair{100, 20}, std::pair{200, 50}, std::pair{300, 60}})
                b->Args({kind, seed, M, N});
}
BENCHMARK(BM_nmds_onestart)
    ->Apply(onestartcases)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The principal-coordinates start alone.
void BM_nmds_pcostart(benchmark::State& state) {
    const Tnmdsdata d = nmdsdata(static_cast<int>(state.range(0)), 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(nmds::pcostart(d.carr, d.M, 2));
}
BENCHMARK(BM_nmds_pcostart)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The window's ordination: eleven starts on as many threads as the processors allow. Arguments:
// kind, seed, rows (50 species; 800 rows beside eleven isoMDS runs).
void BM_nmds_elevenstarts(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Tnmdsdata d = nmdsdata(kind, static_cast<uint32_t>(state.range(1)), static_cast<int>(state.range(2)));
    nmds::Tnmdsresult r;
    for (auto _ : state) {
        setplatformseed(1);
        nmds::ordinate(
            d.carr, d.M, 2, [](int) { return true; }, r);
        benchmark::DoNotOptimize(r.vec1.data());
    }
    state.counters["stress"] = r.beststress;
    state.counters["K"] = kruskal(d.carr, d.M, {&r.vec1, &r.vec2});
    state.SetLabel(kindname(kind));
}
BENCHMARK(BM_nmds_elevenstarts)
    ->ArgsProduct({{0, 1}, {1, 2, 3}, {200}})
    ->Args({0, 1, 800})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

double cpuseconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Gradient counts of M rows and 50 species at growing sizes, one start with its principal
// coordinates (as isoMDS is run with cmdscale's start): counters start (s, principal coordinates),
// prep (s, the ranking of the dissimilarities), run (s), tries and try (ms, the CPU time of one try
// of the run: it should grow like the M² pairs a try touches, 4 per doubling). All CPU time, one
// thread.
void BM_nmds_growing(benchmark::State& state) {
    const int M = static_cast<int>(state.range(0));
    const Tnmdsdata d = nmdsdata(0, 1, M, 50);
    nmds::Tmdsrun run;
    double start = 0, prep = 0, mds = 0;
    for (auto _ : state) {
        const double t0 = cpuseconds();
        std::vector<double> o = nmds::pcostart(d.carr, d.M, 2);
        const double t1 = cpuseconds();
        const nmds::Tpairranks ranks = nmds::prep(d.carr, d.M);
        const double t2 = cpuseconds();
        nmds::mds(ranks, 2, std::move(o), run);
        const double t3 = cpuseconds();
        start += t1 - t0;
        prep += t2 - t1;
        mds += t3 - t2;
        benchmark::DoNotOptimize(run.x.data());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["start"] = start / n;
    state.counters["prep"] = prep / n;
    state.counters["run"] = mds / n;
    state.counters["tries"] = run.iterations;
    state.counters["try"] = 1000 * mds / n / std::max(run.iterations, 1);
    state.counters["stress"] = run.stress;
}
// 100 to 1600 rows, once each, in CPU time.
void growingsizes(benchmark::internal::Benchmark* b) {
    for (int M : {100, 200, 400, 800, 1600})
        b->Arg(M);
    b->Unit(benchmark::kMillisecond)->Iterations(1)->MeasureProcessCPUTime();
}
BENCHMARK(BM_nmds_growing)->Apply(growingsizes);

// Principal coordinates (Bray-Curtis, c = 2) of the same gradient counts: the window's computation
// after the distances, beside R's cmdscale(d, eig = TRUE).
void BM_pco_growing(benchmark::State& state) {
    const int M = static_cast<int>(state.range(0));
    const Tnmdsdata d = nmdsdata(0, 1, M, 50);
    for (auto _ : state) {
        pco::Tpcoresult r;
        pco::pcoa(d.carr, d.M, 2, false, r);
        benchmark::DoNotOptimize(r.d.data());
    }
}
BENCHMARK(BM_pco_growing)->Apply(growingsizes);

} // namespace

BENCHMARK_MAIN();
