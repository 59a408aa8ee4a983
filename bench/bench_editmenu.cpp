// The Edit menu's whole-grid commands at real sizes: removal of uninformative rows and columns and
// a Find that matches nothing.
#include <benchmark/benchmark.h>

#include "app/document.h"
#include "app/findreplace.h"
#include "app/removenodata.h"

namespace {

constexpr int rows = 100000, cols = 50;

// 100 000 rows of 50 columns; every second row all zero, the others numbers.
void filldocument(Tdocument& doc) {
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back(QString::number(1 + i / 10.0));
        return t;
    }();
    const QString zero = QStringLiteral("0");
    doc.initializeGrid();
    doc.beginupdate();
    doc.setcolcount(cols + FIXEDCOLS);
    doc.setrowcount(rows + FIXEDROWS);
    for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r)
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c)
            doc.setcell(c, r, r % 2 ? zero : texts[static_cast<size_t>((r * 31 + c * 17) % 1000)]);
    doc.endupdate();
}

void BM_removeuninformative_100000x50(benchmark::State& state) {
    const Tremovalrules rules{true, true, true, true};
    for (auto _ : state) {
        state.PauseTiming();
        Tdocument doc;
        filldocument(doc);
        state.ResumeTiming();
        removeuninformative(doc, rules, rules);
        benchmark::DoNotOptimize(doc.rowcount());
        if (doc.rowcount() != rows / 2 + FIXEDROWS)
            state.SkipWithError("wrong number of rows removed");
    }
}
BENCHMARK(BM_removeuninformative_100000x50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_findnothing_100000x50(benchmark::State& state) {
    Tdocument doc;
    filldocument(doc);
    const Tsearcharea area = searcharea(doc);
    const Tfindoptions options; // not case sensitive: every cell is compared without case
    for (auto _ : state) {
        int c = FIXEDCOLS, r = FIXEDROWS;
        benchmark::DoNotOptimize(findcell(doc, area, QStringLiteral("abc"), options, c, r, false));
    }
}
BENCHMARK(BM_findnothing_100000x50)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
