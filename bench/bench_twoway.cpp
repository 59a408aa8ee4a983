// Two-way ANOVA of 100 000 rows with Tukey's cell comparisons, repeated measures of 1000 subjects
// and the intraclass correlation of 1000 cases by 10 raters.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/univariate/intraclass.h"
#include "analyses/univariate/twowayanova.h"

namespace {

// rows values in r x c cells, levels cycling through the rows.
struct Tbenchtwoway {
    TarrayD x;
    TarrayI a, b;
    // Members are initialized in the order of their declaration, so x must stay declared before a
    // and b, which take their size from it.
    Tbenchtwoway(int rows, int r, int c) : x(static_cast<size_t>(rows + 1)), a(x.size()), b(x.size()) {
        std::mt19937 gen(7);
        std::normal_distribution<double> dist(10.0, 2.0);
        for (int i = 1; i <= rows; ++i) {
            a[i] = i % r + 1;
            // b moves on one level each time a has gone through its r levels, so the cells repeat
            // every r * c rows. With r = 5 and c = 6, row 4 is cell (5, 1), row 5 is cell (1, 2)
            // and row 30 is back at (1, 1). The 100 000 rows are not a multiple of 30, so ten
            // cells get 3334 values and the others 3333.
            b[i] = i / r % c + 1;
            // Each level of a adds 1 and each level of b adds 0.5, with no interaction: the
            // expected mean of a cell is 10 + a + 0.5 b.
            x[i] = dist(gen) + a[i] + 0.5 * b[i];
        }
    }
};

void BM_twowayanova(benchmark::State& state) {
    const int r = static_cast<int>(state.range(1)), c = static_cast<int>(state.range(2));
    const Tbenchtwoway d(static_cast<int>(state.range(0)), r, c);
    for (auto _ : state) {
        const Ttwowayanova t = twowayanova(d.x, d.a, d.b, static_cast<int>(state.range(0)), Ttwowaymodel::fixed);
        benchmark::DoNotOptimize(t.A.F);
    }
}
BENCHMARK(BM_twowayanova)->ArgNames({"rows", "r", "c"})->Args({100000, 5, 6})->Unit(benchmark::kMillisecond);

// The "Interactions" view: every pair of cells sharing a level, each with a studentized range p.
void BM_tukeycells(benchmark::State& state) {
    const int r = static_cast<int>(state.range(0)), c = static_cast<int>(state.range(1));
    // A multiple of r * c rows gives a balanced design with exactly 20 values in every cell.
    const Tbenchtwoway d(20 * r * c, r, c);
    // The ANOVA is done before the loop, so only the comparisons are timed.
    const Ttwowayanova t = twowayanova(d.x, d.a, d.b, 20 * r * c, Ttwowaymodel::fixed);
    for (auto _ : state) {
        const auto pairs = tukeycells(t);
        benchmark::DoNotOptimize(pairs.back().p);
    }
    // The pairs are computed once more after the loop just to count them, outside the measured
    // time. A 3 x 4 table has 18 + 12 = 30 pairs of cells sharing a row or column, a 10 x 10 table
    // 900.
    state.counters["pairs"] = static_cast<double>(tukeycells(t).size());
}
BENCHMARK(BM_tukeycells)->ArgNames({"r", "c"})->Args({3, 4})->Args({10, 10})->Unit(benchmark::kMillisecond);

void BM_twowayrepmeas(benchmark::State& state) {
    const int a = 4, b = 3, s = static_cast<int>(state.range(0)), M = a * b * s;
    TarrayD x(static_cast<size_t>(M + 1));
    TarrayI A(x.size()), B(x.size()), S(x.size());
    std::mt19937 gen(11);
    std::normal_distribution<double> dist(0.0, 1.0);
    for (int i = 1; i <= M; ++i) {
        // A changes fastest, then B, then the subject: row 5 is (A 1, B 2, subject 1) and row 13
        // starts subject 2. Each subject thus has every combination of A and B exactly once, which
        // makes M = 12 s rows.
        A[i] = (i - 1) % a + 1;
        B[i] = (i - 1) / a % b + 1;
        S[i] = (i - 1) / (a * b) + 1;
        x[i] = dist(gen);
    }
    for (auto _ : state) {
        const Ttwowayrepmeas t = twowayrepmeas(x, A, B, S, M, a, b, s);
        benchmark::DoNotOptimize(t.AB.F);
    }
}
BENCHMARK(BM_twowayrepmeas)->ArgNames({"subjects"})->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_intraclass(benchmark::State& state) {
    const int n = 1000, k = 10;
    TarrayDD x(n + 1, TarrayD(k + 1));
    std::mt19937 gen(5);
    std::normal_distribution<double> dist(0.0, 1.0);
    for (int i = 1; i <= n; ++i) {
        // One level is drawn for each case and shared by its 10 ratings, so they agree apart from
        // noise. With variance 1 between cases and 0.25 within, the expected intraclass
        // correlation is 1 / 1.25 = 0.8.
        const double level = dist(gen);
        for (int j = 1; j <= k; ++j)
            x[i][j] = level + 0.5 * dist(gen);
    }
    for (auto _ : state) {
        const Tintraclass t = intraclass(x, n, k);
        benchmark::DoNotOptimize(t.icc[2]);
    }
}
BENCHMARK(BM_intraclass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
