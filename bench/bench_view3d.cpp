// The 3D views: building the 3D plot's scene of 10 000 points with sticks and lines, a 500 x 500
// surface mesh, and (under xvfb-run with QT_QPA_PLATFORM=xcb; skipped elsewhere) one frame of the
// 3D plot after a turn of the dial at 640 x 480.
#include <cmath>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWidget>

#include "bench/guibenchmain.h"
#include "platform/view3d/view3d.h"
#include "plots/plot3d.h"
#include "plots/surface3d.h"

namespace {

// The points run along a widening spiral, point i at radius i and about 628 points to a turn,
// while height cycles through 0 to 96 and bubble size through 0 to 12. The numeric vectors and the
// colours begin with a filler, so that point i stands at index i.
Tplot3dpoints benchpoints(int n) {
    Tplot3dpoints p;
    p.vecx = p.vecy = p.vecz = p.vecbub = {0};
    p.colors = {0};
    const char* symbols[] = {"Dot", "Square", "Triangle", "Plus"};
    for (int i = 1; i <= n; ++i) {
        p.vecx.push_back(std::cos(i * 0.01) * i);
        p.vecy.push_back(std::sin(i * 0.01) * i);
        p.vecz.push_back(i % 97);
        p.vecbub.push_back(i % 13);
        // The unsigned product wraps at 32 bits and the shift leaves 24 bits of colour under a
        // full alpha byte: i = 1 gives 0xFF9E3779. Neighbouring points thus get very different
        // colours.
        p.colors.push_back(0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8));
        p.symbols.push_back(symbols[i % 4]);
    }
    p.num = n;
    p.xtitle = "x";
    p.ytitle = "y";
    p.ztitle = "z";
    return p;
}

// An n x n height field of gentle waves.
Tmyarray benchheights(int n) {
    Tmyarray a;
    a.numrows = a.numcolumns = n;
    // Row 0 and column 0 are padding and stay zero; the heights fill 1 to n both ways.
    a.arr.assign(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            a.arr[static_cast<size_t>(i)][static_cast<size_t>(j)] = std::sin(i * 0.05) * std::cos(j * 0.03);
    return a;
}

void BM_Plot3dScene(benchmark::State& state) {
    const Tplot3dpoints p = benchpoints(static_cast<int>(state.range(0)));
    T3dscene scene;
    Tplot3dbox box;
    for (auto _ : state) {
        plotpoints(p, scene, box, 100, Tplot3dtype::Bubblessticks, true);
        benchmark::DoNotOptimize(scene.objects.data());
    }
    // Read after the loop, so the count is that of the last scene built and costs no measured
    // time.
    state.counters["objects"] = static_cast<double>(scene.objects.size());
}
BENCHMARK(BM_Plot3dScene)->Arg(10000)->Unit(benchmark::kMillisecond);

// The scene built and mirrored into the view (its models and instance tables; nothing drawn).
void BM_Plot3dView(benchmark::State& state) {
    const Tplot3dpoints p = benchpoints(static_cast<int>(state.range(0)));
    // Declared before the view, which is given its address: locals are destroyed in reverse order,
    // so the scene outlives the view.
    T3dscene scene;
    Tplot3dbox box;
    Tview3d view;
    view.setscene(&scene);
    for (auto _ : state) {
        plotpoints(p, scene, box, 100, Tplot3dtype::Bubblessticks, true);
        // Has to follow plotpoints, since the view mirrors what the scene holds at this moment.
        view.rebuild();
        benchmark::DoNotOptimize(view.instancecount());
    }
}
BENCHMARK(BM_Plot3dView)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SurfaceMesh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const Tmyarray a = benchheights(n);
    Tsurfacescene s;
    // Done once outside the loop, so that only the mesh generation is timed.
    buildsurfacescene(s, true);
    for (auto _ : state) {
        GenerateMesh(a, s);
        benchmark::DoNotOptimize(s.scene.meshes[0].vertices.data());
    }
}
BENCHMARK(BM_SurfaceMesh)->Arg(500)->Unit(benchmark::kMillisecond);

// One frame after the dial turns: the camera moves and the view draws the scene.
void BM_Plot3dFrame(benchmark::State& state) {
    // The return must come before the timed loop: a skipped benchmark may not go on to measure,
    // and the view is never created on other platforms.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    const Tplot3dpoints p = benchpoints(static_cast<int>(state.range(0)));
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(p, scene, box, 100, Tplot3dtype::Bubblessticks, true);
    Tview3d view;
    view.setscene(&scene);
    view.resize(640, 480);
    view.show();
    view.rebuild();
    scene.camera = orbitcamera(-90, 20, 4, false);
    view.setview();
    (void)view.snapshot();
    double azimuth = -90;
    for (auto _ : state) {
        // A degree per iteration gives each frame a camera of its own, so no iteration repeats the
        // picture before it.
        azimuth += 1;
        scene.camera = orbitcamera(azimuth, 20, 4, false);
        view.setview();
        // Grabbing renders the frame and reads it back into an image, so the time includes the
        // transfer of the pixels as well as the drawing.
        benchmark::DoNotOptimize(view.quickwidget()->grabFramebuffer().constBits());
    }
}
// Wall time is reported because CPU time of this thread would miss work done elsewhere, such as in
// the graphics driver.
BENCHMARK(BM_Plot3dFrame)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SurfaceFrame(benchmark::State& state) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    const int n = static_cast<int>(state.range(0));
    const Tmyarray a = benchheights(n);
    Tsurfacescene s;
    buildsurfacescene(s, true);
    // The mesh of 500 x 500 heights is made once here; the loop below changes only the camera.
    GenerateMesh(a, s);
    Tview3d view;
    view.setscene(&s.scene);
    view.resize(640, 480);
    view.show();
    view.rebuild();
    double azimuth = 0;
    for (auto _ : state) {
        azimuth += 1;
        s.scene.camera = orbitcamera(azimuth, 45, 80, true);
        view.setview();
        benchmark::DoNotOptimize(view.quickwidget()->grabFramebuffer().constBits());
    }
}
BENCHMARK(BM_SurfaceFrame)->Arg(500)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
