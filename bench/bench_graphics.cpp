// Render pass of a scatter plot with 100 000 points: bitmap only, and the same pass written as SVG
// and as PDF (into memory, so the disk does not count). A histogram of 1 000 000 values with its
// normal and kernel curves; a redraw with 200 overlapping labels (de-cluttered at every redraw).
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include "graphics/graphUnit.h"
#include "numlib/types.h"

namespace {

// Holds the finished plot, so the loops below time the drawing and not the adding of points. The
// bitmap comes before grc because creategraph takes its address, and it outlives the graph freed
// in the destructor.
struct Tscatter {
    QImage bitmap{1200, 900, QImage::Format_ARGB32_Premultiplied};
    grcontextP grc;
    Tscatter() {
        grc = creategraph(&bitmap, nullptr, nullptr);
        // A fixed pseudo-random cloud in all sixteen symbols.
        uint32_t s = 12345;
        // Keeps the upper 24 bits of the wrapping state and scales them to the range from 0 up to,
        // but not including, 1.
        auto next = [&s] {
            s = s * 1664525u + 1013904223u;
            return (s >> 8) / 16777216.0;
        };
        using Tadder = void (*)(grcontext*, int, TAlphaColor, double, double);
        // The adders share one signature, so i % 16 can select the symbol, and 100 000 points give
        // 6250 of each. As 16 is a multiple of 4, a given symbol also gets the same i % 4 each
        // time: addcircle, at index 5, gets 1.
        const Tadder adders[16] = {adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
                                   addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
                                   addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
                                   addfilleddiamond};
        // The colour is the upper 24 bits of a wrapping product, with the alpha byte set to
        // opaque: i = 0 gives FF000000 and i = 1 gives FF9E3779.
        for (int i = 0; i < 100000; ++i)
            adders[i % 16](grc, i % 4, 0xFF000000u | (i * 2654435761u >> 8), next() * 100, next() * 50);
        autoscale(grc, true, true);
    }
    ~Tscatter() { freegraph(grc); }
};

void BM_ScatterBitmap(benchmark::State& state) {
    Tscatter sc;
    for (auto _ : state)
        drawgraph(sc.grc);
}
BENCHMARK(BM_ScatterBitmap)->Unit(benchmark::kMillisecond);

void BM_ScatterSvg(benchmark::State& state) {
    Tscatter sc;
    for (auto _ : state) {
        sc.grc->svgfile.openmemory();
        // The flag is set for this one drawing and lowered before the file is closed; opening and
        // closing are timed with it.
        sc.grc->svg = true;
        drawgraph(sc.grc);
        sc.grc->svg = false;
        sc.grc->svgfile.close();
        benchmark::DoNotOptimize(sc.grc->svgfile.data().size());
    }
}
BENCHMARK(BM_ScatterSvg)->Unit(benchmark::kMillisecond);

void BM_ScatterPdf(benchmark::State& state) {
    Tscatter sc;
    for (auto _ : state) {
        // The memory file is opened again in each pass, so each pass writes a whole document of
        // its own.
        sc.grc->pdffile.openmemory();
        sc.grc->pdf = true;
        drawgraph(sc.grc);
        sc.grc->pdf = false;
        sc.grc->pdffile.close();
        benchmark::DoNotOptimize(sc.grc->pdffile.data().size());
    }
}
BENCHMARK(BM_ScatterPdf)->Unit(benchmark::kMillisecond);

// 1 000 000 pseudo-normal values: building the histogram with both curves and confidence bars.
void BM_Histogram1e6(benchmark::State& state) {
    // Element 0 is unused, hence one element more than there are values.
    TarrayD v(1000001, 0.0);
    uint32_t s = 777;
    for (size_t i = 1; i < v.size(); ++i) {
        double sum = 0;
        // The sum of four uniform numbers is roughly normal, with mean 2 and standard deviation
        // about 0.58, and lies between 0 and 4.
        for (int k = 0; k < 4; ++k) {
            s = s * 1664525u + 1013904223u;
            sum += (s >> 8) / 16777216.0;
        }
        v[i] = sum;
    }
    QImage bitmap(800, 600, QImage::Format_ARGB32_Premultiplied);
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    for (auto _ : state) {
        cleargraph(grc);
        // Both limits start as MISSING in each pass, so nothing carries over from the call before.
        // The choice of the number of bins, made in the call's arguments, is timed as well.
        double lo = MISSING, hi = MISSING;
        addhistogram(grc, v, 0, 1, 0, optimalbins(v), lo, hi, true, true, false, true, false);
        benchmark::DoNotOptimize(grc->grobjects.size());
    }
    freegraph(grc);
}
BENCHMARK(BM_Histogram1e6)->Unit(benchmark::kMillisecond);

// 200 labels in four tight clusters, redrawn (bitmap only).
void BM_Redraw200Labels(benchmark::State& state) {
    QImage bitmap(800, 600, QImage::Format_ARGB32_Premultiplied);
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    uint32_t s = 99;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    for (int i = 0; i < 200; ++i) {
        // The centres cycle through (20, 20), (80, 20), (20, 80) and (80, 80), with 50 labels
        // each. The offsets stay below 8, so the labels crowd together, and no position passes 88,
        // within the scale end of 100 set below.
        const double cx = 20 + 60 * (i % 2), cy = 20 + 60 * (i / 2 % 2);
        addtext(grc, 2, 0xFF000000, QStringLiteral("sample %1").arg(i), true, cx + 8 * next(), cy + 8 * next());
    }
    grc->xscaleend = grc->yscaleend = 100;
    updatescale(grc);
    for (auto _ : state)
        drawgraph(grc);
    freegraph(grc);
}
BENCHMARK(BM_Redraw200Labels)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is constructed, so the default must
    // be set before that. A value already in the environment is kept, and offscreen needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Drawing text on a QImage needs a living application object, so it is made before the
    // benchmarks run and lasts until main returns. Qt takes its own options out of argv first, and
    // the benchmark library parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
