// Edit > Rearrange at real sizes: transposing, sorting by a numeric column and counting pairs into
// a contingency table.
#include <benchmark/benchmark.h>

#include "app/document.h"
#include "app/rearrange.h"

namespace {

// rows x cols data cells of numbers with one to six digits.
Tsheet numbers(int rows, int cols) {
    Tdocument doc;
    doc.initializeGrid();
    doc.beginupdate();
    doc.setcolcount(cols + FIXEDCOLS);
    doc.setrowcount(rows + FIXEDROWS);
    for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r)
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c)
            doc.setcell(c, r, QString::number((static_cast<int64_t>(r) * 7919 + c * 104729) % 999983 / 10.0));
    doc.endupdate();
    return doc.sheet();
}

// The most data rows that still transpose within the grid's 100 000 columns.
void BM_transpose_99995x50(benchmark::State& state) {
    const Tsheet source = numbers(99995, 50);
    for (auto _ : state) {
        state.PauseTiming();
        Tsheet s = source;
        state.ResumeTiming();
        const Trearranged r = transposesheet(s);
        if (r.kind != Trearranged::changed)
            state.SkipWithError("not transposed");
        benchmark::DoNotOptimize(s.cells.data());
    }
}
BENCHMARK(BM_transpose_99995x50)->Unit(benchmark::kMillisecond);

void BM_sort_100000rows_numeric(benchmark::State& state) {
    const Tsheet source = numbers(100000, 5);
    for (auto _ : state) {
        state.PauseTiming();
        Tsheet s = source;
        state.ResumeTiming();
        sortsheet(s, FIXEDCOLS, false);
        benchmark::DoNotOptimize(s.cells.data());
    }
}
BENCHMARK(BM_sort_100000rows_numeric)->Unit(benchmark::kMillisecond);

// 100 000 pairs of 100 x 50 categories, read from the grid as the command does.
void BM_contingency_100000pairs(benchmark::State& state) {
    Tdocument doc;
    doc.initializeGrid();
    doc.beginupdate();
    doc.setrowcount(100000 + FIXEDROWS);
    for (int r = FIXEDROWS; r < 100000 + FIXEDROWS; ++r) {
        doc.setcell(4, r, QString::number(r * 37 % 100));
        doc.setcell(5, r, QString::number(r * 11 % 50 + 0.5));
    }
    doc.endupdate();
    doc.selection = Tselection{4, FIXEDROWS, 5, doc.rowcount() - 1, TselectionMode::CellRange, {}};
    const Tsheet source = doc.sheet();
    for (auto _ : state) {
        state.PauseTiming();
        Tsheet s = source;
        state.ResumeTiming();
        TmyarrayP a;
        doc.getarray(a, false);
        const Trearranged r = contingencytable(s, *a);
        if (r.kind != Trearranged::changed)
            state.SkipWithError("no table");
        benchmark::DoNotOptimize(s.cells.data());
    }
}
BENCHMARK(BM_contingency_100000pairs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
