// Render pass of a scatter plot with 100 000 points: bitmap only, and the same pass written as SVG
// and as PDF (into memory, so the disk does not count).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "graphics/graphUnit.h"
#include "numlib/types.h"

namespace {

struct Tscatter {
    QImage bitmap{1200, 900, QImage::Format_ARGB32_Premultiplied};
    grcontextP grc;
    Tscatter() {
        grc = creategraph(&bitmap, nullptr, nullptr);
        // A fixed pseudo-random cloud in all sixteen symbols.
        uint32_t s = 12345;
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) / 16777216.0;
        };
        using Tadder = void (*)(grcontext *, int, TAlphaColor, double, double);
        const Tadder adders[16] = {adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
                                   addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
                                   addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
                                   addfilleddiamond};
        for (int i = 0; i < 100000; ++i)
            adders[i % 16](grc, i % 4, 0xFF000000u | (i * 2654435761u >> 8), next() * 100, next() * 50);
        autoscale(grc, true, true);
    }
    ~Tscatter() { freegraph(grc); }
};

void BM_ScatterBitmap(benchmark::State &state) {
    Tscatter sc;
    for (auto _ : state)
        drawgraph(sc.grc);
}
BENCHMARK(BM_ScatterBitmap)->Unit(benchmark::kMillisecond);

void BM_ScatterSvg(benchmark::State &state) {
    Tscatter sc;
    for (auto _ : state) {
        sc.grc->svgfile.openmemory();
        sc.grc->svg = true;
        drawgraph(sc.grc);
        sc.grc->svg = false;
        sc.grc->svgfile.close();
        benchmark::DoNotOptimize(sc.grc->svgfile.data().size());
    }
}
BENCHMARK(BM_ScatterSvg)->Unit(benchmark::kMillisecond);

void BM_ScatterPdf(benchmark::State &state) {
    Tscatter sc;
    for (auto _ : state) {
        sc.grc->pdffile.openmemory();
        sc.grc->pdf = true;
        drawgraph(sc.grc);
        sc.grc->pdf = false;
        sc.grc->pdffile.close();
        benchmark::DoNotOptimize(sc.grc->pdffile.data().size());
    }
}
BENCHMARK(BM_ScatterPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
