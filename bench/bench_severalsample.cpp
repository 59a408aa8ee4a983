// The several-sample tests: the ANOVA permutation test (99 999 and 10 000 permutations of 1000
// values in 10 groups, N - 1 ran1 draws each), and the repeated-measures window at 19 subjects by
// 20 treatments (ANOVA with 9999 permutations, Friedman, 190 pairs of exact Wilcoxon tests over
// 2^19 sign patterns), computed alone and through the window.
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/univariate/onewayRepmeasUnit.h"
#include "analyses/univariate/onewayanova.h"
#include "analyses/univariate/onewayrepmeas.h"
#include "app/mainUnit.h"
#include "guibenchmain.h"
#include "numlib/random.h"

namespace {

// Times the several-sample tests on normal random data from fixed seeds. The ANOVA benchmark
// analyses its groups once before timing and gives a.F and a.M to the permutation test. The
// repeated-measures benchmarks share one block of 19 by 20 values, which goes straight to the
// numeric functions or, as text in the document's cells, through the form. Passes that permute
// call setseed first, so that each starts from the same seed.
std::vector<TarrayD> groupsample(int groups, int each, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(10.0, 2.0);
    std::vector<TarrayD> s;
    for (int g = 0; g < groups; ++g) {
        // Slot 0 stays unused: the values run from 1 to each, hence the extra element.
        TarrayD x(static_cast<size_t>(each) + 1);
        for (int i = 1; i <= each; ++i)
            x[i] = dist(gen) + 0.1 * g;
        s.push_back(std::move(x));
    }
    return s;
}

void BM_anovapermutation(benchmark::State& state) {
    const std::vector<TarrayD> s = groupsample(10, 100, 5);
    const Tonewayanova a = onewayanova(s);
    const int nperm = static_cast<int>(state.range(0));
    for (auto _ : state) {
        setseed(-2);
        benchmark::DoNotOptimize(permtest(s, a.F, a.M, nperm));
    }
    // One permutation of N = 1000 values takes 999 draws, so 10000 permutations count as 9 990 000
    // draws a pass; the flag multiplies this by the iterations and divides it by the time.
    state.counters["draws/s"] =
        benchmark::Counter(static_cast<double>(nperm) * 999, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_anovapermutation)->Arg(anovapermutations)->Arg(10000)->Unit(benchmark::kMillisecond);

TarrayDD repmeasblock(int n, int k, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> dist(0.0, 1.0);
    TarrayDD m(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(k) + 1));
    // Rows differ far more than columns: the row term spans 90 from i = 1 to 19, the column term
    // only 3.8 from j = 1 to 20.
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= k; ++j)
            m[i][j] = 5.0 * i + 0.2 * j + dist(gen);
    return m;
}

void BM_repmeascompute(benchmark::State& state) {
    const TarrayDD m = repmeasblock(19, 20, 7);
    for (auto _ : state) {
        setseed(-2);
        const Trepmeasanova a = repmeasanova(m, 19, 20);
        benchmark::DoNotOptimize(permutest(m, 19, 20, a.F, a.M, a.SSsubj, repmeaspermutations));
        benchmark::DoNotOptimize(friedman(m, 19, 20).chi2);
        benchmark::DoNotOptimize(pairwisewilcoxon(m, 19, 20).p[2][1]);
    }
}
BENCHMARK(BM_repmeascompute)->Unit(benchmark::kMillisecond);

void BM_repmeaswilcoxon(benchmark::State& state) {
    const TarrayDD m = repmeasblock(19, 20, 7);
    for (auto _ : state)
        benchmark::DoNotOptimize(pairwisewilcoxon(m, 19, 20).p[2][1]);
}
BENCHMARK(BM_repmeaswilcoxon)->Unit(benchmark::kMillisecond);

void BM_repmeaswindow(benchmark::State& state) {
    TmainForm form;
    // The global points at a local form, so it is set before the window is made and cleared before
    // the form goes out of scope.
    mainForm = &form;
    const TarrayDD m = repmeasblock(19, 20, 7);
    Tdocument& d = form.document();
    // Cell indices start at 0: the last value lands in column 3 + 20 = 23 and row 2 + 19 = 21, so
    // 24 columns and 22 rows are needed.
    d.setcolcount(4 + 20);
    d.setrowcount(3 + 19);
    // Seventeen significant digits let a double survive the way through text unchanged.
    for (int j = 1; j <= 20; ++j)
        for (int i = 1; i <= 19; ++i)
            d.setcell(3 + j, 2 + i, QString::number(m[i][j], 'g', 17));
    // Columns 4 to 23 and rows 3 to 21, exactly the cells filled above.
    d.selection = Tselection{4, 3, 23, 21, TselectionMode::CellRange, {}};
    auto* w = new TonewayrepmeasForm(&form);
    for (auto _ : state) {
        setseed(-2);
        w->execute();
    }
    delete w;
    mainForm = nullptr;
}
BENCHMARK(BM_repmeaswindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
