// Contingency tables: Fisher's exact test on a 4 x 4 table (total 104) and on a 2 x 5 table
// (total 120), and the Monte Carlo chi-square p value of a 10 x 10 table with total 10 000 from
// 9999 random tables.
#include <benchmark/benchmark.h>

#include "analyses/univariate/contingency.h"
#include "analyses/univariate/fexact.h"
#include "numlib/random.h"

namespace {

TarrayII benchtable(const std::vector<std::vector<int32_t>>& rows) {
    TarrayII t(rows.size() + 1, TarrayI(rows[0].size() + 1, 0));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            t[i + 1][j + 1] = rows[i][j];
    return t;
}

void runfisherbench(benchmark::State& state, const TarrayII& t) {
    const auto nrow = static_cast<int32_t>(t.size() - 1), ncol = static_cast<int32_t>(t[1].size() - 1);
    for (auto _ : state) {
        Tfexact fx;
        double prt = 0, pre = 0;
        fx.fexact(nrow, ncol, t, nrow, -1.0, 0.0, 0.0, prt, pre);
        benchmark::DoNotOptimize(pre);
    }
}

void BM_fisher_job4x4(benchmark::State& state) {
    runfisherbench(state, benchtable({{1, 2, 1, 0}, {3, 3, 6, 1}, {10, 10, 14, 9}, {6, 7, 12, 11}}));
}
BENCHMARK(BM_fisher_job4x4)->Unit(benchmark::kMillisecond);

void BM_fisher_2x5(benchmark::State& state) {
    runfisherbench(state, benchtable({{2, 10, 15, 3, 19}, {5, 8, 29, 12, 17}}));
}
BENCHMARK(BM_fisher_2x5)->Unit(benchmark::kMillisecond);

void BM_montecarlo10x10(benchmark::State& state) {
    // Row i, column j: 100 + (i - j) * 3 for a 10 x 10 table with total 10 000.
    TarrayII t(11, TarrayI(11, 0));
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j)
            t[i][j] = 100 + (i - j) * 3;
    double chisq = 0, df = 0, p = 0, v = 0, c = 0;
    cntab1(t, 10, 10, chisq, df, p, v, c);
    for (auto _ : state) {
        setplatformseed(7);
        int32_t ifault = 0;
        benchmark::DoNotOptimize(montecarl(t, 10, 10, 9999, chisq, ifault));
    }
}
BENCHMARK(BM_montecarlo10x10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
