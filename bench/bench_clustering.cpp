// Hierarchical clustering, neighbour joining and the clade bootstrap at the sizes users cluster:
// standard-normal rows (ran1 from a fixed seed) with the Euclidean distance.
#include <benchmark/benchmark.h>

#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/neighjoin.h"
#include "numlib/distanceindex.h"
#include "numlib/random.h"

namespace {

TarrayDD normalrows(int nrows, int ncols) {
    setseed(-17);
    resetgasdev(0);
    TarrayDD m = makematrix(nrows, ncols);
    for (int i = 1; i <= nrows; ++i)
        for (int c = 1; c <= ncols; ++c)
            m[static_cast<size_t>(i)][static_cast<size_t>(c)] = gasdev();
    return m;
}

// The similarity matrix and the tree, as one run of the window computes them.
void runjoiner(benchmark::State& state, clustertree::Tjoiner joiner) {
    const int n = static_cast<int>(state.range(0)), m = 10;
    const TarrayDD data = normalrows(n, m);
    for (auto _ : state) {
        TarrayDD Z;
        int err = 0, clevel = 0;
        if (joiner != clustertree::Tjoiner::ward)
            indexsimilarity(EUCLIDEANINDEX, data, Z, n, m, err);
        auto root = clustertree::buildtree(joiner, clustertree::Tconstraint::none, Z, data, m,
                                           clustertree::makeleaves(n, {}, {}, {}, 0), err, clevel);
        benchmark::DoNotOptimize(root.get());
        state.counters["passes"] = clevel;
    }
}

// Uniform values 0..100 from a linear congruential sequence, row by row (bench/clustermemory.py makes
// the same numbers for its peer).
TarrayDD lcgrows(int nrows, int ncols) {
    TarrayDD m = makematrix(nrows, ncols);
    uint32_t state = 12345;
    for (int i = 1; i <= nrows; ++i)
        for (int c = 1; c <= ncols; ++c) {
            state = state * 1664525u + 1013904223u;
            m[static_cast<size_t>(i)][static_cast<size_t>(c)] = 100.0 * ((state >> 8) / 16777216.0);
        }
    return m;
}

// One run at a large size (3000 or 6000 rows), once, for the peak memory and the time beside the peer
// (bench/clustermemory.py reads it with /usr/bin/time -v). Arguments: the joiner (0 paired group,
// 1 single linkage, 2 Ward), the rows, and
// what is run: 0 the joiner's work (the similarities unless Ward, then the tree), 1 the window's
// (the similarities, the tree and the cophenetic correlation, as the window builds them).
void BM_clustermemory(benchmark::State& state) {
    const auto joiner = static_cast<clustertree::Tjoiner>(state.range(0));
    const int n = static_cast<int>(state.range(1)), m = 10;
    const bool window = state.range(2) != 0;
    const TarrayDD data = lcgrows(n, m);
    clustertree::Tindexsource source;
    source.index = EUCLIDEANINDEX;
    source.data = &data;
    source.nrows = n;
    source.ncols = m;
    for (auto _ : state) {
        TarrayDD Z;
        int err = 0, clevel = 0;
        clustertree::nodetypeP root;
        if (window || joiner != clustertree::Tjoiner::ward) {
            Tindexoptions options;
            root = clustertree::indextree(joiner, clustertree::Tconstraint::none, source, options,
                                          clustertree::makeleaves(n, {}, {}, {}, 0), Z, err, clevel);
        } else {
            root = clustertree::buildtree(joiner, clustertree::Tconstraint::none, Z, data, m,
                                          clustertree::makeleaves(n, {}, {}, {}, 0), err, clevel);
        }
        double r = 0;
        if (window)
            benchmark::DoNotOptimize(Z.empty() ? clustertree::cophenetic(source, root.get(), r)
                                               : clustertree::cophenetic(Z, n, root.get(), r));
        benchmark::DoNotOptimize(root.get());
        state.counters["r"] = r;
    }
}

void BM_upgma(benchmark::State& state) { runjoiner(state, clustertree::Tjoiner::pairedgroup); }
void BM_singlelinkage(benchmark::State& state) { runjoiner(state, clustertree::Tjoiner::singlelinkage); }
void BM_ward(benchmark::State& state) { runjoiner(state, clustertree::Tjoiner::ward); }

void BM_neighbourjoining(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), m = 10;
    const TarrayDD data = normalrows(n, m);
    for (auto _ : state) {
        TarrayDD D;
        int err = 0;
        indexdistance(EUCLIDEANINDEX, data, D, n, m, err);
        njtree::nodetypeP root;
        njtree::neighjoin(root, njtree::makeleaves(n, {}, {}), D, n);
        benchmark::DoNotOptimize(root.get());
    }
}

// 100 bootstrap replicates of a UPGMA tree of 500 rows and 50 columns.
void BM_clusterbootstrap(benchmark::State& state) {
    const int n = 500, m = 50;
    const TarrayDD data = normalrows(n, m);
    TarrayDD Z;
    int err = 0, clevel = 0;
    indexsimilarity(EUCLIDEANINDEX, data, Z, n, m, err);
    auto root = clustertree::buildtree(clustertree::Tjoiner::pairedgroup, clustertree::Tconstraint::none, Z, data, m,
                                       clustertree::makeleaves(n, {}, {}, {}, 0), err, clevel);
    clustertree::Tclusterboot settings;
    settings.leaflevel = 0;
    settings.bootn = 100;
    for (auto _ : state)
        benchmark::DoNotOptimize(clustertree::clusterboot(root.get(), data, n, m, settings, nullptr));
}

} // namespace

BENCHMARK(BM_upgma)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_singlelinkage)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ward)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_clustermemory)
    ->ArgNames({"joiner", "n", "window"})
    ->ArgsProduct({{0, 1, 2}, {3000, 6000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_neighbourjoining)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_clusterbootstrap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
