// Result tables and number formatting at real sizes.
#include <benchmark/benchmark.h>

#include <vector>

#include <QApplication>

#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The inputs run from -8.65 (i = 0) to about 8.63 (i = 999), so both signs and values near zero
// occur. The tiny i * 1e-7 term adds digits beyond the fifth, which forces real rounding.
void BM_formatg_5digits(benchmark::State& state) {
    std::vector<double> v;
    for (int i = 0; i < 1000; ++i)
        v.push_back((i - 500) * 0.0173 + i * 1e-7);
    for (auto _ : state)
        for (double x : v)
            benchmark::DoNotOptimize(formatg(x, 5, 2, u'.'));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_formatg_5digits);

// Fills a result table of 100 000 rows and 10 columns (a million cells) and copies it as text.
void BM_resultgrid_fill_and_copy_1M(benchmark::State& state) {
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(formatg(i * 0.37, 5, 2, u'.'));
    TresultGrid grid;
    grid.resize(600, 400);
    for (auto _ : state) {
        grid.beginupdate();
        grid.setcolcount(11);
        // Both counts include index 0, which the fill below leaves alone: 11 columns and 100001
        // rows give 10 x 100000 filled cells.
        grid.setrowcount(100001);
        for (int r = 1; r <= 100000; ++r)
            for (int c = 1; c <= 10; ++c)
                grid.setcell(c, r, texts[static_cast<size_t>((r * 7 + c) % 1000)]);
        grid.endupdate();
        benchmark::DoNotOptimize(gridtotext(grid).size());
        // Dropping the rows makes the next iteration grow the table again instead of overwriting
        // existing cells. This is part of the measured time.
        grid.setrowcount(0);
    }
}
BENCHMARK(BM_resultgrid_fill_and_copy_1M)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
