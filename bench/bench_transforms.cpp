// The Transform menu at real sizes: Log and ranks of a 100 000 x 50 block (the arithmetic alone,
// and the whole command: reading the selection, transforming and writing the texts back), the
// Box-Cox search on 100 000 values, and an antialiased resampling to 1 000 000 points.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/document.h"
#include "app/gridwrite.h"
#include "app/transforms.h"

namespace {

// Together these give 5 000 000 cells. benchrows is also the number of values in the Box-Cox
// benchmark.
constexpr int benchrows = 100000, benchcols = 50;

// Values run from 1.0 to at most 99999.2, so a logarithm is always defined. For i = 1, j = 1 the
// remainder is 112648 and the value 11265.8. The sum is computed in int: its largest value here,
// at i = 100000 and j = 50, is 797 136 450, but beyond about 270 000 rows it would overflow.
double positivevalue(int i, int j) { return 1.0 + static_cast<double>((i * 7919 + j * 104729) % 999983) / 10.0; }

TarrayDD positiveblock() {
    TarrayDD a = makematrix(benchrows, benchcols);
    for (int i = 1; i <= benchrows; ++i)
        for (int j = 1; j <= benchcols; ++j)
            a[static_cast<size_t>(i)][static_cast<size_t>(j)] = positivevalue(i, j);
    return a;
}

void BM_log_100000x50(benchmark::State& state) {
    const TarrayDD source = positiveblock();
    for (auto _ : state) {
        state.PauseTiming();
        // The transform overwrites its matrix, so each pass needs an untouched copy; otherwise the
        // second pass would take logarithms of logarithms. The copy is made with the clock stopped
        // because it moves all the cells.
        TarrayDD a = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(logtrans(a, benchrows, benchcols));
    }
}
BENCHMARK(BM_log_100000x50)->Unit(benchmark::kMillisecond);

void BM_ranks_100000x50(benchmark::State& state) {
    const TarrayDD source = positiveblock();
    for (auto _ : state) {
        state.PauseTiming();
        // Ranking a column that already holds ranks would be a different workload, so the original
        // values are restored, untimed, before each pass.
        TarrayDD a = source;
        state.ResumeTiming();
        rankcolumns(a, benchrows, benchcols);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_ranks_100000x50)->Unit(benchmark::kMillisecond);

// The whole command on the document: getarray, the transform, and the 5 000 000 texts written in
// one grid update (no undo snapshot beyond 1000 rows).
void commandbench(benchmark::State& state, void (*transform)(TarrayDD&, int, int)) {
    Tdocument doc;
    doc.initializeGrid();
    doc.beginupdate();
    // The grid's counts include its fixed header rows and columns, so these are added to the size
    // of the data.
    doc.setrowcount(benchrows + FIXEDROWS);
    doc.setcolcount(benchcols + FIXEDCOLS);
    doc.endupdate();
    // The texts are formatted once, before the loop, and reused for each refill. Index 0 is unused
    // in both directions, matching the numbering of positivevalue.
    std::vector<std::vector<QString>> texts(benchrows + 1, std::vector<QString>(benchcols + 1));
    for (int i = 1; i <= benchrows; ++i)
        for (int j = 1; j <= benchcols; ++j)
            texts[static_cast<size_t>(i)][static_cast<size_t>(j)] = QString::number(positivevalue(i, j));
    // The selection is in grid coordinates and includes both ends: 50 columns starting at
    // FIXEDCOLS end at FIXEDCOLS + 49.
    doc.selection.left = FIXEDCOLS;
    doc.selection.top = FIXEDROWS;
    doc.selection.right = FIXEDCOLS + benchcols - 1;
    doc.selection.bottom = FIXEDROWS + benchrows - 1;
    for (auto _ : state) {
        // The previous pass left transformed values in the grid, so the source texts are put back
        // first. This refill is not part of the command and runs with the clock stopped.
        state.PauseTiming();
        doc.beginupdate();
        for (int i = 1; i <= benchrows; ++i)
            for (int j = 1; j <= benchcols; ++j)
                doc.setcell(FIXEDCOLS + j - 1, FIXEDROWS + i - 1,
                            texts[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        doc.endupdate();
        state.ResumeTiming();
        TmyarrayP arr;
        // SkipWithError only marks the benchmark as failed; the break is what leaves the loop
        // before arr is used.
        if (!doc.getarray(arr, false)) {
            state.SkipWithError("no selection");
            break;
        }
        // The transform works in place on arr->arr, and writeblock below is handed that same
        // matrix, so the transform has to come first.
        transform(arr->arr, arr->numrows, arr->numcolumns);
        writeback(
            doc,
            [&] {
                writeblock(doc, *arr, arr->arr, {arr->numrows, 1, arr->numcolumns, 15, 0, 0, true});
            },
            true);
    }
}

void BM_logcommand_100000x50(benchmark::State& state) {
    // logtrans returns a value while commandbench expects a function returning void, so a
    // captureless lambda wraps it and drops the result. rankcolumns fits the pointer type
    // directly.
    commandbench(state, [](TarrayDD& a, int n, int m) { logtrans(a, n, m); });
}
// The pass count is fixed because every pass also needs an untimed refill of the whole grid. Left
// to choose, the library would count only the timed part and could repeat the slow refill many
// more times.
BENCHMARK(BM_logcommand_100000x50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_rankcommand_100000x50(benchmark::State& state) { commandbench(state, rankcolumns); }
BENCHMARK(BM_rankcommand_100000x50)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_boxcox_100000(benchmark::State& state) {
    Tboxcox source;
    TarrayD v(benchrows + 1, 0.0);
    for (int i = 1; i <= benchrows; ++i)
        v[static_cast<size_t>(i)] = std::exp(static_cast<double>((i * 7919) % 1000) / 250.0);
    source.addvalues(v, benchrows);
    source.applyshift();
    for (auto _ : state) {
        // Values and shift are prepared once outside the loop. Each search starts from a copy, so
        // nothing it may change in the object carries over to the next pass; the copying is timed.
        Tboxcox b = source;
        double loglike = 0.0;
        benchmark::DoNotOptimize(b.optimizelambda(loglike));
    }
}
BENCHMARK(BM_boxcox_100000)->Unit(benchmark::kMillisecond);

// 10 000 unevenly spaced points with three value columns resampled to 1 000 000 points.
void BM_antialias_to_1000000(benchmark::State& state) {
    constexpr int M = 10000, N = 4, newM = 1000000;
    TarrayDD a = makematrix(M, N);
    double x = 0.0;
    for (int i = 1; i <= M; ++i) {
        // Steps vary from 0.5 to 1.49 and are never zero, so x strictly increases. The first is
        // 0.5 + 0.19 = 0.69.
        x += 0.5 + static_cast<double>((i * 7919) % 100) / 100.0;
        a[static_cast<size_t>(i)][1] = x;
        for (int c = 2; c <= N; ++c)
            a[static_cast<size_t>(i)][static_cast<size_t>(c)] = std::sin(0.01 * i * c);
    }
    const Tseries s = sortseries(a, M, N);
    // newM points have newM - 1 gaps, so this spacing reaches from the first x to the last. The
    // span is about 9949.3, giving a step near 0.00995, or roughly 100 new points for each old
    // one.
    const double newdt = (s.xvals[M] - s.xvals[1]) / (newM - 1);
    TarrayDD out;
    for (auto _ : state) {
        reginterpolate(a, s, newdt, newM, Tinterpolation::antialias, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_antialias_to_1000000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
