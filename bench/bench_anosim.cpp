// ANOSIM and PERMANOVA on 500 x 50 Poisson counts (column means log-spaced from 0.1 to 100) in 4
// groups of 125 rows, Bray-Curtis, 9999 permutations: the overall test (distances, ranks and the
// permutation loop) on all cores and on one thread, and the whole run with the six pairwise tests.
// Also the two-way ANOSIM without replication on a 20 x 20 design.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/permanova.h"
#include "numlib/random.h"

namespace {

Tmyarray counts(int rows, int cols, int groups) {
    Tmyarray a;
    a.numrows = rows;
    a.numcolumns = cols;
    a.numgroups = 1;
    a.numgroups1 = groups;
    a.arr = makematrix(rows, cols);
    a.group1nums.assign(static_cast<size_t>(rows) + 1, 0);
    std::mt19937 gen(7);
    for (int j = 1; j <= cols; ++j) {
        std::poisson_distribution<int> pois(0.1 * std::pow(1000.0, (j - 1) / double(cols - 1)));
        for (int i = 1; i <= rows; ++i)
            a.arr[static_cast<size_t>(i)][static_cast<size_t>(j)] = pois(gen);
    }
    for (int i = 1; i <= rows; ++i)
        a.group1nums[static_cast<size_t>(i)] = (i - 1) / (rows / groups) + 1;
    for (int g = 1; g <= groups; ++g)
        a.group1names.push_back("g" + std::to_string(g));
    return a;
}

const Tmyarray& data() {
    static const Tmyarray a = counts(500, 50, 4);
    return a;
}

// Arg 0: overall test on all cores; 1: overall test on one thread; 2: with the pairwise tests.
void BM_Anosim(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Tindexoptions o;
    for (auto _ : state) {
        setseed(-1);
        benchmark::DoNotOptimize(anosim::onewaytest(data(), BRAYCURTISINDEX, o, 9999, {}, mode == 1 ? 1 : 0));
        if (mode == 2) {
            distperm::Tpairresults r;
            anosim::pairtests(data(), BRAYCURTISINDEX, o, 9999, r, {});
        }
    }
}
BENCHMARK(BM_Anosim)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Permanova(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    Tindexoptions o;
    for (auto _ : state) {
        setseed(-1);
        benchmark::DoNotOptimize(permanova::onewaytest(data(), BRAYCURTISINDEX, o, 9999, false, {}, mode == 1 ? 1 : 0));
        if (mode == 2) {
            distperm::Tpairresults r;
            permanova::pairtests(data(), BRAYCURTISINDEX, o, 9999, false, r, {});
        }
    }
}
BENCHMARK(BM_Permanova)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 20 x 20 levels, one row per combination, 10 Poisson columns, Euclidean; arg: threads (0 all).
void BM_AnosimNorep(benchmark::State& state) {
    Tmyarray a = counts(400, 10, 20);
    a.numgroups = 2;
    a.numgroups2 = 20;
    a.group2nums.assign(401, 0);
    for (int i = 1; i <= 400; ++i) {
        a.group1nums[static_cast<size_t>(i)] = (i - 1) / 20 + 1;
        a.group2nums[static_cast<size_t>(i)] = (i - 1) % 20 + 1;
    }
    Tindexoptions o;
    for (auto _ : state) {
        setseed(-1);
        benchmark::DoNotOptimize(anosim::noreptest(a, EUCLIDEANINDEX, o, 9999, {}, static_cast<int>(state.range(0))));
    }
}
BENCHMARK(BM_AnosimNorep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Growth with the number of rows, one thread, the overall test with 0 and 1999 permutations (the
// difference is the permutation loop): its time per doubling of rows should stay near 4, also once
// the ranked triangle no longer fits the cache.
void BM_AnosimRows(benchmark::State& state) {
    const Tmyarray a = counts(static_cast<int>(state.range(0)), 50, 4);
    Tindexoptions o;
    for (auto _ : state) {
        setseed(-1);
        benchmark::DoNotOptimize(anosim::onewaytest(a, BRAYCURTISINDEX, o, static_cast<int>(state.range(1)), {}, 1));
    }
}
BENCHMARK(BM_AnosimRows)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000, 8000}, {0, 1999}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The whole test as the window runs it by default (9999 permutations), in CPU time, once per size.
BENCHMARK(BM_AnosimRows)
    ->Name("BM_AnosimRows9999")
    ->ArgsProduct({{1000, 2000, 4000, 8000}, {9999}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime();

void BM_PermanovaRows(benchmark::State& state) {
    const Tmyarray a = counts(static_cast<int>(state.range(0)), 50, 4);
    Tindexoptions o;
    for (auto _ : state) {
        setseed(-1);
        benchmark::DoNotOptimize(
            permanova::onewaytest(a, BRAYCURTISINDEX, o, static_cast<int>(state.range(1)), false, {}, 1));
    }
}
BENCHMARK(BM_PermanovaRows)
    ->ArgsProduct({{250, 500, 1000, 2000, 4000}, {0, 1999}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
