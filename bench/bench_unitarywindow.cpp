// Unitary associations window: its tables and graphs after a run of 300 taxa x 50 sections, the
// co-occurrence statistics, the SVG of a UA table of 1000 taxa x 200 UAs, and a whole Compute of
// 60 taxa in 8 sections sharing 12 marker beds.

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "analyses/stratigraphy/uatables.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "bench/guibenchmain.h"
#include "platform/resultgrid.h"
#include "tests/analyses/stratigraphy/uadata.h"

namespace {

TmyarrayP uaarrayof(const TuaInput& in) {
    auto a = std::make_unique<Tmyarray>();
    a->arr = in.arr;
    a->numrows = in.numrows;
    a->numcolumns = in.numcolumns;
    a->rownames = in.rownames;
    a->colnames = in.colnames;
    a->group1nums = in.group1nums;
    a->group1names = in.group1names;
    a->numgroups = 1;
    a->numgroups1 = static_cast<int>(in.group1names.size());
    return a;
}

// One window after a run of 300 taxa x 50 sections x 10 samples, kept between the benchmarks.
std::unique_ptr<TunitaryForm> window;

TunitaryForm* ranwindow() {
    if (!window) {
        window = std::make_unique<TunitaryForm>(nullptr);
        window->load(uaarrayof(uarandom(7, 300, 50, 10, 0.005, false, 0.15)));
        window->resize(641, 480);
        window->goButtonClick();
    }
    return window.get();
}

void BM_ua_window_tables_300taxa_50sections(benchmark::State& state) {
    TunitaryForm* w = ranwindow();
    for (auto _ : state)
        w->filltables();
    state.counters["cliques"] = static_cast<double>(w->ua.st.BGE.size());
    state.counters["UAs"] = static_cast<double>(w->ua.st.BGI.size());
    state.counters["contradictions"] = static_cast<double>(w->ua.st.contralist.size());
}

void BM_ua_window_graphs_300taxa_50sections(benchmark::State& state) {
    TunitaryForm* w = ranwindow();
    for (auto _ : state) {
        w->graphcliqplot();
        w->graphreproplot();
        w->graphbioplot();
        w->cumulplot();
    }
}

void BM_ua_statsZ_300taxa_50sections(benchmark::State& state) {
    TunitaryForm* w = ranwindow();
    for (auto _ : state)
        benchmark::DoNotOptimize(uastatsZ(w->ua.st.BGD, w->ua.st.numspecies));
}

// Compute as the user presses it, with every table and graph filled: 8 sections of 13 samples, each
// of the 12 beds between them entered by both its samples in every section.
void BM_ua_window_compute_60taxa_8sections_12sharedbeds(benchmark::State& state) {
    const TuaInput in = uamarkerbeds(5, 8, 12, 60, true);
    TunitaryForm w(nullptr);
    w.load(uaarrayof(in));
    w.resize(641, 480);
    w.markerGrid->setrowcount(static_cast<int>(in.markerrows.size()) + 1);
    for (size_t r = 0; r < in.markerrows.size(); ++r)
        for (size_t f = 0; f < 3; ++f)
            w.markerGrid->setcell(static_cast<int>(f), static_cast<int>(r) + 1,
                                  QString::fromStdString(in.markerrows[r][f]));
    for (auto _ : state)
        w.goButtonClick();
    state.counters["links"] = w.ua.st.markerlinklist ? static_cast<double>(w.ua.st.markerlinklist->size()) : 0;
    state.counters["UAs"] = static_cast<double>(w.ua.st.BGI.size());
    state.counters["completed"] = w.ua.st.end == TuaEnd::completed ? 1 : 0;
}

void BM_ua_tablesvg_1000taxa_200uas(benchmark::State& state) {
    const int n = 1000, U = 200;
    std::mt19937 rng(3);
    TarrayII codes(U + 1, TarrayI(n + 1, 0));
    std::vector<std::string> headers;
    for (int t = 1; t <= n; ++t) {
        headers.push_back("Taxon " + std::to_string(t));
        const int a = 1 + static_cast<int>(rng() % U), b = std::min(U, a + static_cast<int>(rng() % 20));
        for (int u = a; u <= b; ++u)
            codes[u][t] = 2 + static_cast<int>(rng() % 2);
    }
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string svg = uatablesvg(headers, codes, U, n, true);
        bytes = svg.size();
        benchmark::DoNotOptimize(svg.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

} // namespace

BENCHMARK(BM_ua_window_tables_300taxa_50sections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_window_graphs_300taxa_50sections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_statsZ_300taxa_50sections)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_tablesvg_1000taxa_200uas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ua_window_compute_60taxa_8sections_12sharedbeds)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return runguibenchmarks(argc, argv, [] { window.reset(); });
}
