// Redraws of the Plot menu's windows at real sizes (goal: well under 0.2 s each): the Graph window
// with 5 columns of 100 000 rows as lines and as bars, violins of 5 x 100 000 values (made once,
// then kept between redraws) and the numbers grid of a 1000-bin histogram (100 000 values, and 41
// values of which nearly all bins hold none).
#include <benchmark/benchmark.h>

#include <QComboBox>

#include "bench/guibenchmain.h"
#include "plots/boxplotUnit.h"
#include "plots/graphformUnit.h"
#include "plots/histogramUnit.h"
#include "plots/plotcalc.h"

namespace {

TcolumnsP makecolumns(int m, int n) {
    auto c = std::make_unique<Tcolumns>();
    uint32_t s = 12345;
    const auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int k = 0; k < m; ++k) {
        auto col = std::make_unique<Tcolumn>();
        col->name = std::string(1, static_cast<char>('A' + k));
        col->nall = col->n = n;
        col->vec.assign(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i)
            col->vec[static_cast<size_t>(i)] = next() + next() + next() + k;
        c->columnlist.push_back(std::move(col));
    }
    c->numcolumns = m;
    c->numrows = n;
    for (int i = 0; i < n; ++i) {
        c->rownames.push_back(std::to_string(i + 1));
        c->rowsymbols.push_back("Dot");
    }
    c->rowcolors.assign(static_cast<size_t>(n) + 1, 0xFF000000u);
    return c;
}

void graphredraw(benchmark::State& state, int style) {
    TgraphForm w(nullptr);
    w.columns = makecolumns(5, 100000);
    w.arr = std::make_unique<Tmyarray>();
    w.typeComboBox->setCurrentIndex(style);
    for (auto _ : state)
        w.columnsplot();
}
void BM_GraphLines(benchmark::State& state) { graphredraw(state, 0); }
void BM_GraphBars(benchmark::State& state) { graphredraw(state, 3); }
BENCHMARK(BM_GraphLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GraphBars)->Unit(benchmark::kMillisecond);

void BM_ViolinDensity(benchmark::State& state) {
    const TcolumnsP c = makecolumns(1, 100000);
    const TarrayD v = presentvalues(*c->columnlist[0]);
    for (auto _ : state)
        benchmark::DoNotOptimize(violindensity(v, 0.05));
}
BENCHMARK(BM_ViolinDensity)->Unit(benchmark::kMillisecond);

void BM_ViolinRedraw(benchmark::State& state) {
    TboxplotForm w(nullptr);
    w.columns = makecolumns(5, 100000);
    w.typeComboBox->setCurrentIndex(5);
    w.columnsplot(); // the violins are made here and kept
    for (auto _ : state)
        w.columnsplot();
}
BENCHMARK(BM_ViolinRedraw)->Unit(benchmark::kMillisecond);

void BM_HistogramGrid1000(benchmark::State& state) {
    ThistogramForm w(nullptr);
    w.columns = makecolumns(1, 100000);
    w.numbins = 1000;
    w.startbin = 0;
    w.endbin = 3;
    for (auto _ : state)
        w.fillgrid();
}
BENCHMARK(BM_HistogramGrid1000)->Unit(benchmark::kMillisecond);

// 41 values over 1000 bins (one far outlier widens the range): nearly every bin holds 0 values.
void BM_HistogramGridSparse1000(benchmark::State& state) {
    ThistogramForm w(nullptr);
    w.columns = makecolumns(1, 41);
    w.columns->columnlist[0]->vec[41] = 1e6;
    w.numbins = 1000;
    w.startbin = 0;
    w.endbin = 1e6;
    for (auto _ : state)
        w.fillgrid();
}
BENCHMARK(BM_HistogramGridSparse1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
