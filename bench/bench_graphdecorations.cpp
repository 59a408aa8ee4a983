// Group decorations, matrix images and contours at real sizes: the minimal spanning tree of 5000
// scattered points and of 2000 grid points (ties), the convex hull of 5000 points on a circle and
// in a cloud, 10 contour levels over a 1000 x 1000 matrix, and a 2000 x 2000 matrix drawn to the
// bitmap, written as SVG and as PDF (into memory).
#include <cmath>

#include <QImage>

#include "bench/guibenchmain.h"
#include "graphics/graphUnit.h"
#include "numlib/types.h"

namespace {

// Owns a graph that draws on its own bitmap. The bitmap is declared before grc so that it exists
// when creategraph receives its address, and it is still alive when the destructor frees the
// graph.
struct Tbenchgraph {
    QImage bitmap{800, 600, QImage::Format_ARGB32_Premultiplied};
    grcontextP grc;
    Tbenchgraph() { grc = creategraph(&bitmap, nullptr, nullptr); }
    ~Tbenchgraph() { freegraph(grc); }
};

// A fixed pseudo-random cloud, from index 1.
void cloud(int n, TarrayD& x, TarrayD& y) {
    // The state wraps at 2^32. Dropping its low 8 bits leaves a 24-bit number, and dividing that
    // by 2^24 gives a value from 0 up to but not including 1. The fixed start makes the points the
    // same in each run.
    uint32_t s = 2024;
    auto next = [&s] {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    // Element 0 is a filler, so the points stand at 1 to n and both arrays end up with n + 1
    // elements.
    x.assign(1, 0.0);
    y.assign(1, 0.0);
    for (int i = 0; i < n; ++i) {
        x.push_back(next() * 100);
        y.push_back(next() * 60);
    }
}

void BM_MstScattered5000(benchmark::State& state) {
    Tbenchgraph g;
    TarrayD x, y;
    cloud(5000, x, y);
    for (auto _ : state) {
        // Without clearing, the objects of earlier passes would pile up in the graph; the clearing
        // is part of the measured time.
        cleargraph(g.grc);
        addmst(g.grc, x, y, 5000, false);
        benchmark::DoNotOptimize(g.grc->grobjects.size());
    }
}
BENCHMARK(BM_MstScattered5000)->Unit(benchmark::kMillisecond);

void BM_MstGrid2000(benchmark::State& state) {
    Tbenchgraph g;
    TarrayD x(1, 0.0), y(1, 0.0);
    // A lattice of 50 columns and 40 rows with unit spacing: i = 123 lands at (23, 2). Nearest
    // neighbours all lie at distance 1, so the tree has to choose among many equal edges.
    for (int i = 0; i < 2000; ++i) {
        x.push_back(i % 50);
        y.push_back(i / 50);
    }
    for (auto _ : state) {
        cleargraph(g.grc);
        addmst(g.grc, x, y, 2000, false);
        benchmark::DoNotOptimize(g.grc->grobjects.size());
    }
}
BENCHMARK(BM_MstGrid2000)->Unit(benchmark::kMillisecond);

// Puts all points in group 1 and times the hull alone. The group and colour arrays take their size
// from x, filler element included, so that they share its indices.
void hullbench(benchmark::State& state, const TarrayD& x, const TarrayD& y) {
    Tbenchgraph g;
    const TarrayI groups(x.size(), 1);
    const TarrayCol colours(x.size(), 0xFF000000);
    for (auto _ : state) {
        cleargraph(g.grc);
        addconvexhulls(g.grc, x, y, groups, 1, colours, false);
        benchmark::DoNotOptimize(g.grc->grobjects.size());
    }
}

// Each point of a circle is a corner of its hull, so almost nothing can be discarded, whereas in
// the cloud most points lie inside.
void BM_HullCircle5000(benchmark::State& state) {
    TarrayD x(1, 0.0), y(1, 0.0);
    for (int i = 0; i < 5000; ++i) {
        x.push_back(std::cos(2 * M_PI * i / 5000));
        y.push_back(std::sin(2 * M_PI * i / 5000));
    }
    hullbench(state, x, y);
}
BENCHMARK(BM_HullCircle5000)->Unit(benchmark::kMillisecond);

void BM_HullCloud5000(benchmark::State& state) {
    TarrayD x, y;
    cloud(5000, x, y);
    hullbench(state, x, y);
}
BENCHMARK(BM_HullCloud5000)->Unit(benchmark::kMillisecond);

// The two terms have amplitudes 1 and 0.3, so the values stay within -1.3 and 1.3, the limits that
// Tmatrixgraph gives to the colour scale.
TarrayDD wavematrix(int n) {
    TarrayDD m = makematrix(n, n);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            m[i][j] = std::sin(i / 37.0) * std::cos(j / 53.0) + 0.3 * std::sin((i + j) / 11.0);
    return m;
}

void BM_Contours10Levels1000(benchmark::State& state) {
    Tbenchgraph g;
    const TarrayDD m = wavematrix(1000);
    for (auto _ : state) {
        cleargraph(g.grc);
        addcontours(g.grc, m, false, {0}, {0}, 10, 0, 0, 1, 1, MISSING, 0, 0xFF000000);
        benchmark::DoNotOptimize(g.grc->grobjects.size());
    }
}
BENCHMARK(BM_Contours10Levels1000)->Unit(benchmark::kMillisecond);

// The base constructor has already made the graph when this body runs. Building the matrix and
// adding it happen here, outside the timed loops, which therefore measure drawing only.
struct Tmatrixgraph : Tbenchgraph {
    Tmatrixgraph() {
        grc->colorscalemin = -1.3;
        grc->colorscalemax = 1.3;
        addmatrix(grc, wavematrix(2000), 0, 0, true, 0, 0, 1, 1);
        grc->xscaleend = grc->yscaleend = 1;
        updatescale(grc);
    }
};

void BM_Matrix2000Bitmap(benchmark::State& state) {
    Tmatrixgraph g;
    for (auto _ : state)
        drawgraph(g.grc);
}
BENCHMARK(BM_Matrix2000Bitmap)->Unit(benchmark::kMillisecond);

// One render pass written as SVG or PDF into memory.
void documentpass(benchmark::State& state, bool pdf) {
    Tmatrixgraph g;
    // References pick the file and its flag once, so a single loop serves both formats.
    Tgraphfile& file = pdf ? g.grc->pdffile : g.grc->svgfile;
    bool& flag = pdf ? g.grc->pdf : g.grc->svg;
    for (auto _ : state) {
        file.openmemory();
        // The flag is up only while the graph is drawn, between opening and closing the file; the
        // size is read after closing.
        flag = true;
        drawgraph(g.grc);
        flag = false;
        file.close();
        benchmark::DoNotOptimize(file.data().size());
    }
}

void BM_Matrix2000Svg(benchmark::State& state) { documentpass(state, false); }
BENCHMARK(BM_Matrix2000Svg)->Unit(benchmark::kMillisecond);

void BM_Matrix2000Pdf(benchmark::State& state) { documentpass(state, true); }
BENCHMARK(BM_Matrix2000Pdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
