// The landmark regressions and the 3D deformation scene at real sizes: the multivariate regression
// of 300 dependents on 500 specimens and of 200 coordinates (100 2D landmarks) on 500 specimens,
// and a scene of 1000 landmarks with 1000 links built, and moved to a new score.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/model/regression.h"
#include "analyses/morphometrics/landscene3d.h"

namespace {

TarrayDD regressionblock(int M, int deps) {
    std::mt19937 gen(31);
    std::normal_distribution<double> z(0.0, 1.0);
    TarrayDD a = makematrix(M, deps + 1);
    for (int i = 1; i <= M; ++i) {
        a[i][1] = 10 + z(gen);
        for (int j = 2; j <= deps + 1; ++j)
            a[i][j] = std::sin(0.1 * j) + 0.05 * j * a[i][1] / deps + 0.1 * z(gen);
    }
    return a;
}

void regressionbench(benchmark::State& state, int M, int deps) {
    const TarrayDD a = regressionblock(M, deps);
    for (auto _ : state)
        benchmark::DoNotOptimize(linmultivar(a, M, deps + 1));
}

void BM_landreg_500x300(benchmark::State& state) { regressionbench(state, 500, 300); }
void BM_landreg_500x200(benchmark::State& state) { regressionbench(state, 500, 200); }

// 1000 landmarks on a sphere, linked in a chain closed to a ring; moved along a fixed field.
struct Tscenebench {
    landscene::Tshape3 ref, moved;
    Tlandmarkpolygons polygons;
};

Tscenebench scenebench(int k) {
    Tscenebench b;
    b.ref.x = b.ref.y = b.ref.z = TarrayD(static_cast<size_t>(k) + 1, 0.0);
    for (int l = 1; l <= k; ++l) {
        const double t = 0.1 * l, u = 0.0037 * l;
        b.ref.x[l] = std::cos(t) * std::sin(u * 3);
        b.ref.y[l] = std::sin(t) * std::sin(u * 3);
        b.ref.z[l] = std::cos(u * 3);
    }
    b.moved = b.ref;
    Tlandmarkpolygon ring;
    for (int l = 1; l <= k; ++l)
        ring.push_back(landintR{l});
    b.polygons.push_back(ring);
    return b;
}

void BM_landscene_build_1000(benchmark::State& state) {
    const Tscenebench b = scenebench(1000);
    for (auto _ : state) {
        T3dscene scene;
        landscene::Tlandscene builder;
        builder.build(scene, b.ref, b.moved, b.polygons, true, true, landscene::Tsceneoptions());
        benchmark::DoNotOptimize(scene.objects.data());
    }
}

void BM_landscene_move_1000(benchmark::State& state) {
    Tscenebench b = scenebench(1000);
    T3dscene scene;
    landscene::Tlandscene builder;
    builder.build(scene, b.ref, b.ref, b.polygons, true, true, landscene::Tsceneoptions());
    double e = 0;
    for (auto _ : state) {
        e += 0.01;
        for (int l = 1; l <= 1000; ++l)
            b.moved.x[l] = b.ref.x[l] + e * std::sin(l);
        builder.update(scene, b.moved, true, true);
        benchmark::DoNotOptimize(scene.objects.data());
    }
}

} // namespace

BENCHMARK(BM_landreg_500x300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_landreg_500x200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_landscene_build_1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_landscene_move_1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
