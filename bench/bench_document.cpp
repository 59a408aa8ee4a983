// Reading the selection and filling the document at real sizes.
#include <benchmark/benchmark.h>

#include "app/document.h"

namespace {

void filldocument(Tdocument& doc, int rows, int cols) {
    // The texts are made once: the benchmark measures the document, not number formatting.
    static const std::vector<QString> texts = [] {
        // The pool holds the texts "0" to "99.9", built on the first call and kept for later ones.
        std::vector<QString> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back(QString::number(i / 10.0));
        return t;
    }();
    doc.initializeGrid();
    doc.beginupdate();
    doc.setrowcount(rows + FIXEDROWS);
    doc.setcolcount(cols + FIXEDCOLS);
    // The index moves by 17 from column to column and by 31 from row to row, so neighbouring cells
    // get different texts; the remainder keeps it within the 1000 texts.
    for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r)
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c)
            doc.setcell(c, r, texts[static_cast<size_t>((r * 31 + c * 17) % 1000)]);
    doc.endupdate();
}

void BM_getarray_10000x100(benchmark::State& state) {
    Tdocument doc;
    filldocument(doc, 10000, 100);
    // The last column and row count as selected, so offsets of 99 and 9999 give 100 columns and 10
    // 000 rows.
    doc.selection = Tselection{FIXEDCOLS, FIXEDROWS, FIXEDCOLS + 99, FIXEDROWS + 9999, TselectionMode::CellRange, {}};
    for (auto _ : state) {
        TmyarrayP a;
        benchmark::DoNotOptimize(doc.getarray(a, false));
        benchmark::DoNotOptimize(a->arr[1][1]);
    }
}
BENCHMARK(BM_getarray_10000x100)->Unit(benchmark::kMillisecond);

void BM_fill_100000x100(benchmark::State& state) {
    for (auto _ : state) {
        // The document lives inside the timed loop, so its construction and release are measured
        // together with the filling.
        Tdocument doc;
        filldocument(doc, 100000, 100);
        benchmark::DoNotOptimize(doc.rowcount());
    }
}
BENCHMARK(BM_fill_100000x100)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

BENCHMARK_MAIN();
