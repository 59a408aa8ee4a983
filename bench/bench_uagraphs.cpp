// The graphs of the unitary associations window after a run of 300 taxa in 50 sections: building
// each graph's objects and rendering it into a 472 x 392 bitmap, as the window redraws it.

#include <benchmark/benchmark.h>

#include <QImage>

#include "analyses/stratigraphy/uagraphs.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "bench/guibenchmain.h"
#include "tests/analyses/stratigraphy/uadata.h"

namespace {

// One run, shared by every benchmark.
const Tunitary& uagraphrun() {
    // The run is made on the first call and kept until the program ends. uagraphbench makes that
    // call before its loop, so the run is never timed.
    static const Tunitary u = [] {
        Tunitary r;
        r.compute(uarandom(7, 300, 50, 20, 0.005, false, 0.15));
        return r;
    }();
    return u;
}

// The 300 names must keep pace with the number of taxa in uagraphrun. They count from 0, so "Taxon
// 1" is element 0. The list is built on the first call, which comes from within a fill; later
// calls return the same list.
const std::vector<std::string>& uagraphnames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int t = 1; t <= 300; ++t)
            v.push_back("Taxon " + std::to_string(t));
        return v;
    }();
    return names;
}

template <class Fill> void uagraphbench(benchmark::State& state, bool render, Fill fill) {
    const TuaState& st = uagraphrun().st;
    // Without a completed run there is nothing to plot, so the benchmark is reported as an error
    // and returns before its loop and counters.
    if (!st.computed) {
        state.SkipWithError("the run did not complete");
        return;
    }
    // The graph context is given a pointer to this bitmap, so the bitmap is declared first and
    // destroyed last.
    QImage bitmap(472, 392, QImage::Format_ARGB32_Premultiplied);
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    // True for the first fill only; later fills are told that the graph already exists, as when a
    // window redraws it.
    bool created = true;
    for (auto _ : state) {
        // Emptying the graph first keeps objects from piling up over the passes. It also makes the
        // "objects" counter below the number from one fill, whatever the iteration count.
        cleargraph(grc);
        fill(grc.get(), created, st);
        created = false;
        if (render) {
            // Each fill replaces the objects, so the scale is brought up to date before they are
            // drawn.
            updatescale(grc);
            drawgraph(grc);
        }
    }
    state.counters["objects"] = static_cast<double>(grc->grobjects.size());
    state.counters["cliques"] = static_cast<double>(st.BGE.size());
    state.counters["UAs"] = static_cast<double>(st.BGI.size());
}

void BM_uagraph_cliques(benchmark::State& state) {
    // The benchmark argument becomes the render flag; the lambda adapts this graph's own
    // parameters to the common call in uagraphbench.
    uagraphbench(state, state.range(0) != 0,
                 [](grcontext* g, bool c, const TuaState& st) { uagraphcliq(g, c, st, {}); });
}
void BM_uagraph_reproducibility(benchmark::State& state) {
    uagraphbench(state, state.range(0) != 0, [](grcontext* g, bool c, const TuaState& st) {
        uagraphrepro(g, c, st, {true, true});
    });
}
void BM_uagraph_biostrat(benchmark::State& state) {
    uagraphbench(state, state.range(0) != 0,
                 [](grcontext* g, bool c, const TuaState& st) { uagraphbio(g, c, st, uagraphnames(), {}); });
}
void BM_uagraph_biostrat_everyoption(benchmark::State& state) {
    // Same graph and names as the previous benchmark but with its five switches on, so the
    // difference between the two is the cost of the options.
    uagraphbench(state, state.range(0) != 0, [](grcontext* g, bool c, const TuaState& st) {
        uagraphbio(g, c, st, uagraphnames(), {true, true, true, true, true, 0});
    });
}
void BM_uagraph_cumulative(benchmark::State& state) {
    uagraphbench(state, state.range(0) != 0, [](grcontext* g, bool c, const TuaState& st) { uacumulplot(g, c, st); });
}

} // namespace

// Argument 0: building the objects only; 1: building and rendering.
BENCHMARK(BM_uagraph_cliques)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uagraph_reproducibility)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uagraph_biostrat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uagraph_biostrat_everyoption)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_uagraph_cumulative)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Graph benchmarks start through runguibenchmarks in place of the library's own BENCHMARK_MAIN,
// and its result becomes the exit code.
int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
