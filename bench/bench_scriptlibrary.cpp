// Speed of the script function library: 10^6 script calls of mean on 10 values, spreadsheet_array
// of a 100 000 x 10 selection, textout of 10^5 values in one block, arrmult of two 300 x 300
// matrices.
#include <benchmark/benchmark.h>

#include "tests/support/scripthost.h"

namespace {

// The script averages 1 to 10, so x ends as 5.5. Filling the vector is timed too, but is
// negligible beside a million calls.
void BM_ScriptMeanCalls(benchmark::State& state) {
    Tscriptrun r;
    r.scripter.SourceCode = {"v := vector(10);", "for i := 1 to 10 do v[i] := i;", "for i := 1 to 1000000 do",
                             "  x := mean(v);", "keep(x);"};
    for (auto _ : state) {
        r.library.beginrun();
        if (!r.scripter.Execute())
            state.SkipWithError(r.error.c_str());
        r.library.endrun();
    }
}
BENCHMARK(BM_ScriptMeanCalls)->Unit(benchmark::kMillisecond);

// A handler called directly with its arguments, as the engine calls it.
Tvariant callproc(Tscriptrun& r, void (Tscriptlibrary::*proc)(TatVirtualMachine&), const std::vector<Tvariant>& args) {
    // The machine gets a pointer into args, which the caller keeps alive for the whole call. The
    // result is copied out of vm before vm is destroyed.
    TatVirtualMachine vm(r.scripter, args.data(), static_cast<int>(args.size()));
    (r.library.*proc)(vm);
    return vm.result;
}

// Both dimensions have lower bound 1, as in scripts. The values cycle from -3 to 21 in steps of
// 0.25; because 300 is not a multiple of 97, each successive stretch of 300 elements starts 9
// steps further on.
Tvariant filledmatrix(int m, int n) {
    const long long lo[2] = {1, 1}, hi[2] = {m, n};
    Tvariant v = makevararray(2, lo, hi, varDouble);
    Tvararray& a = v.uniquearray();
    for (size_t k = 0; k < a.data.size(); ++k)
        a.data[k] = Tvariant(static_cast<double>(k % 97) * 0.25 - 3);
    return v;
}

void BM_ScriptSpreadsheetArray(benchmark::State& state) {
    Tscriptrun r;
    auto sel = std::make_unique<Tmyarray>();
    sel->numrows = 100000;
    sel->numcolumns = 10;
    // Row 0 and column 0 are spare, so 100001 x 11 allocated values hold the 100000 x 10
    // selection.
    sel->arr.assign(100001, TarrayD(11, 1.5));
    // The host takes ownership once, before the loop, and every iteration reads this same
    // selection.
    r.host.selection = std::move(sel);
    for (auto _ : state) {
        r.library.beginrun();
        benchmark::DoNotOptimize(callproc(r, &Tscriptlibrary::spreadsheetarrayProc, {}));
        r.library.endrun();
    }
}
BENCHMARK(BM_ScriptSpreadsheetArray)->Unit(benchmark::kMillisecond);

void BM_ScriptTextoutBlock(benchmark::State& state) {
    Tscriptrun r;
    const long long lo[1] = {1}, hi[1] = {100000};
    Tvariant v = makevararray(1, lo, hi, varDouble);
    Tvararray& a = v.uniquearray();
    // Dividing by 7 gives endless decimals except at each seventh value, so the number formatting
    // has real work to do.
    for (size_t k = 0; k < a.data.size(); ++k)
        a.data[k] = Tvariant(static_cast<double>(k) / 7.0);
    for (auto _ : state) {
        // Without this the text would keep growing, and later iterations would measure appending
        // to an ever longer string.
        r.host.text.clear();
        callproc(r, &Tscriptlibrary::textoutProc, {v});
        benchmark::DoNotOptimize(r.host.text.size());
    }
}
BENCHMARK(BM_ScriptTextoutBlock)->Unit(benchmark::kMillisecond);

void BM_ScriptArrmult300(benchmark::State& state) {
    Tscriptrun r;
    // The operands have equal contents but are built separately. A plain product of this size
    // takes 300 x 300 x 300 = 27 million multiplications.
    const Tvariant a = filledmatrix(300, 300), b = filledmatrix(300, 300);
    for (auto _ : state)
        benchmark::DoNotOptimize(callproc(r, &Tscriptlibrary::arrmultProc, {a, b}));
}
BENCHMARK(BM_ScriptArrmult300)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
