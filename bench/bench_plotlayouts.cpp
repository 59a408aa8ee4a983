// The heavy plot windows at real sizes: the network plot's Fruchterman-Reingold layout of 1000
// nodes (200 iterations over 10^6 ordered pairs: 2 x 10^8 force terms; goal under 1 s), the
// ternary plot's gridded map of 1000 distinct points (the first drawing solves the spline system of
// order 1003; a redraw reuses it) and the matrix plot of 1000 x 1000 cells with contours.
#include <benchmark/benchmark.h>

#include <cmath>

#include <QCheckBox>
#include <QRadioButton>

#include "bench/guibenchmain.h"
#include "numlib/random.h"
#include "plots/matrixplotUnit.h"
#include "plots/networklayout.h"
#include "plots/ternaryUnit.h"

namespace {

double benchuniform(uint32_t& s) {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) / 16777216.0;
}

// Arguments: the number of nodes and the cutoff (above 100: no edges, repulsion only).
void BM_NetworkForceLayout(benchmark::State& state) {
    const int M = static_cast<int>(state.range(0));
    const double cutoff = static_cast<double>(state.range(1));
    uint32_t s = 99;
    TarrayDD carr(static_cast<size_t>(M) + 1, TarrayD(static_cast<size_t>(M) + 1, 0.0));
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j < i; ++j)
            carr[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                carr[static_cast<size_t>(j)][static_cast<size_t>(i)] = -std::fabs(benchuniform(s) - benchuniform(s));
    rescalesimilarity(carr, M);
    setplatformseed(1);
    TarrayD x, y;
    for (auto _ : state) {
        fruchtermanreingold(carr, M, cutoff, x, y);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_NetworkForceLayout)->Args({1000, 50})->Args({1000, 101})->Unit(benchmark::kMillisecond);

TmyarrayP ternaryblock(int n) {
    auto a = std::make_unique<Tmyarray>();
    uint32_t s = 7;
    a->numrows = n;
    a->numcolumns = 4;
    a->arr.assign(static_cast<size_t>(n) + 1, TarrayD(5, 0.0));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= 3; ++j)
            a->arr[static_cast<size_t>(i)][static_cast<size_t>(j)] = 0.05 + benchuniform(s);
        a->arr[static_cast<size_t>(i)][4] = benchuniform(s) * 10;
        a->rownames.push_back(std::to_string(i));
        a->rowsymbols.push_back("Dot");
    }
    a->colnames = {"A", "B", "C", "D"};
    a->rowcolors.assign(static_cast<size_t>(n) + 1, 0xFF000000u);
    a->group1nums.assign(static_cast<size_t>(n) + 1, 1);
    a->group1names = {"All"};
    a->numgroups1 = 1;
    return a;
}

void BM_TernaryMapFirstDrawing(benchmark::State& state) {
    for (auto _ : state) {
        TternaryForm w(nullptr);
        w.arr = ternaryblock(1000);
        w.mapRadio->setChecked(true); // draws, solving the spline
    }
}
BENCHMARK(BM_TernaryMapFirstDrawing)->Unit(benchmark::kMillisecond);

void BM_TernaryMapRedraw(benchmark::State& state) {
    TternaryForm w(nullptr);
    w.arr = ternaryblock(1000);
    w.mapRadio->setChecked(true);
    for (auto _ : state)
        w.columnsplot();
}
BENCHMARK(BM_TernaryMapRedraw)->Unit(benchmark::kMillisecond);

void BM_MatrixPlotContours(benchmark::State& state) {
    const int n = 1000;
    TmatrixplotForm w(nullptr);
    auto a = std::make_unique<Tmyarray>();
    a->numrows = a->numcolumns = n;
    a->arr.assign(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    for (int i = 1; i <= n; ++i) {
        a->rownames.push_back(std::to_string(i));
        a->colnames.push_back(std::to_string(i));
        for (int j = 1; j <= n; ++j)
            a->arr[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::sin(i * 0.02) * std::cos(j * 0.015);
    }
    w.arr = std::move(a);
    w.contoursCheck->setChecked(true);
    for (auto _ : state)
        w.columnsplot();
}
BENCHMARK(BM_MatrixPlotContours)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
