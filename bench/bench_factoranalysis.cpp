// Discriminant analysis, two-block PLS and CABFAC at the sizes users run: the whole canonical
// variates analysis with its jackknife on 1000 x 10 in four groups, 9999 PLS permutations on
// 200 x (30 + 20), and the CABFAC leave-one-out reconstruction of 200 samples of 50 species.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/ordination/cabfac.h"
#include "analyses/ordination/discrim.h"
#include "analyses/ordination/pls.h"
#include "numlib/random.h"

namespace {

void BM_CvaJackknife1000x10(benchmark::State& state) {
    std::mt19937 gen(5);
    std::normal_distribution<double> z(0.0, 1.0);
    TarrayDD data = makematrix(1000, 10);
    TarrayI groups(1001, 0);
    for (int i = 1; i <= 1000; ++i) {
        // The groups cycle through 1, 2, 3, 4, which gives 250 rows in each.
        groups[i] = (i - 1) % 4 + 1;
        // Group means differ by 0.3 * (j % 3) per group number: columns 3, 6 and 9 are pure noise,
        // while in column 2 group 4 is centred on 2.4 and group 1 on 0.6.
        for (int j = 1; j <= 10; ++j)
            data[i][j] = z(gen) + 0.3 * groups[i] * (j % 3);
    }
    for (auto _ : state) {
        // Each pass works on its own copy, so it starts from the same values whatever the analysis
        // does to x; the copying is timed too.
        TarrayDD x = data;
        discrim::Tcvaresult res;
        benchmark::DoNotOptimize(discrim::cva(x, 1000, 10, groups, 4, res));
    }
}
BENCHMARK(BM_CvaJackknife1000x10)->Unit(benchmark::kMillisecond);

void BM_PlsPermutations200x30x20(benchmark::State& state) {
    std::mt19937 gen(7);
    std::normal_distribution<double> z(0.0, 1.0);
    TarrayDD data = makematrix(200, 50);
    for (int i = 1; i <= 200; ++i) {
        // One factor per row runs through both blocks, columns 1 to 30 and 31 to 50, and so makes
        // them covary. Columns with j % 4 = 0 carry noise only.
        const double f = z(gen);
        for (int j = 1; j <= 50; ++j)
            data[i][j] = z(gen) + 0.5 * f * (j % 4);
    }
    for (auto _ : state) {
        setseed(-2);
        pls::Tplsresult res;
        benchmark::DoNotOptimize(pls::plscompute(data, 200, 30, 20, false, 9999, res));
    }
}
BENCHMARK(BM_PlsPermutations200x30x20)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CabfacLeaveOneOut200x50(benchmark::State& state) {
    TarrayDD x = makematrix(200, 50);
    TarrayD env(201, 0.0);
    for (int i = 1; i <= 200; ++i) {
        // The same sine drives the environment, between 5 and 15, and the column where the species
        // curve peaks, between 5 and 45. Where the sine is 1, env is 15 and the peak is at species
        // 45. The added 0.01 keeps each abundance above zero.
        env[i] = 10 + 5 * std::sin(0.05 * i);
        for (int j = 1; j <= 50; ++j)
            x[i][j] = std::exp(-std::pow((j - 25 - 20 * std::sin(0.05 * i)) / 8.0, 2)) + 0.01;
    }
    for (auto _ : state) {
        setseed(-2);
        benchmark::DoNotOptimize(cabfac::cabfaccrossvalidate(x, env, 200, 50, 4, 200, true));
    }
}
BENCHMARK(BM_CabfacLeaveOneOut200x50)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
