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
BENCHMARK(BM_neighbourjoining)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_clusterbootstrap)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
