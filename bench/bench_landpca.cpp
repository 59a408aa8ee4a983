// The landmark analyses at real sizes: the PCA of 200 specimens of 100 2D landmarks with 1000
// bootstrap replicates of the percentages of variance, the iterative imputation of 5 % missing
// cells of the same data, and one redraw of the thin-plate spline deformation of 200 landmarks
// with 50 grid lines and expansion factors (solve, grid, render into the bitmap).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include <QImage>

#include "analyses/morphometrics/landpca.h"
#include "bench/guibenchmain.h"
#include "graphics/graphUnit.h"
#include "graphics/graphtps.h"
#include "numlib/random.h"

namespace {

// Specimens of k landmarks round an ellipse, varied along a few shape factors plus noise.
TmyarrayP landmarkspecimens(int M, int k) {
    std::mt19937 gen(23);
    std::normal_distribution<double> z(0.0, 1.0);
    auto a = std::make_unique<Tmyarray>();
    a->numrows = M;
    a->numcolumns = 2 * k;
    a->arr = makematrix(M, 2 * k);
    for (int i = 1; i <= M; ++i) {
        const double f1 = 0.1 * z(gen), f2 = 0.05 * z(gen), f3 = 0.02 * z(gen);
        for (int j = 1; j <= k; ++j) {
            const double t = 6.283185307179586 * j / k;
            a->arr[i][2 * j - 1] = (2 + f1) * std::cos(t) + f3 * std::cos(3 * t) + 0.01 * z(gen);
            a->arr[i][2 * j] = (1 + f2) * std::sin(t) + f3 * std::sin(2 * t) + 0.01 * z(gen);
        }
    }
    for (int j = 1; j <= 2 * k; ++j)
        a->colnames.push_back("c" + std::to_string(j));
    a->numgroups1 = 1;
    a->group1nums.assign(static_cast<size_t>(M) + 1, 1);
    return a;
}

void BM_landpca_bootstrap(benchmark::State& state) {
    const TmyarrayP data = landmarkspecimens(200, 100);
    for (auto _ : state) {
        landpca::Tlandpcaresult r;
        TarrayDD from;
        landpca::landpcacompute(*data, 0, 0, landpca::Tlandmissing::meanvalue, r, &from);
        setplatformseed(3);
        pca::Tbootstraplimits limits;
        landpca::landbootstrap(from, r, static_cast<int>(state.range(0)), limits, [](int) { return true; });
        benchmark::DoNotOptimize(limits);
    }
    state.SetLabel("200 specimens x 100 landmarks");
}
BENCHMARK(BM_landpca_bootstrap)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_landpca_iterative(benchmark::State& state) {
    TmyarrayP data = landmarkspecimens(200, 100);
    std::mt19937 gen(5);
    std::uniform_int_distribution<int> row(1, 200), col(1, 200);
    for (int m = 0; m < 2000; ++m) // 5 % of the 40 000 cells
        data->arr[row(gen)][col(gen)] = MISSING;
    const int nmiss = landpca::countmissing(*data);
    for (auto _ : state) {
        landpca::Tlandpcaresult r;
        landpca::landpcacompute(*data, nmiss, 0, landpca::Tlandmissing::iterative, r, nullptr);
        benchmark::DoNotOptimize(r);
    }
    state.SetLabel(std::to_string(nmiss) + " missing cells");
}
BENCHMARK(BM_landpca_iterative)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_tps_redraw(benchmark::State& state) {
    const int k = 200;
    const TmyarrayP data = landmarkspecimens(2, k);
    TarrayD xs(k + 1), ys(k + 1), xt(k + 1), yt(k + 1);
    for (int j = 1; j <= k; ++j) {
        xs[j] = data->arr[1][2 * j - 1];
        ys[j] = data->arr[1][2 * j];
        xt[j] = data->arr[2][2 * j - 1];
        yt[j] = data->arr[2][2 * j];
    }
    QImage bitmap(381, 369, QImage::Format_ARGB32_Premultiplied);
    grcontextP grc = creategraph(&bitmap, nullptr, nullptr);
    for (auto _ : state) {
        cleargraph(grc);
        Tthinplate s;
        tpssolve(xs, ys, xt, yt, k, s);
        addtpsgrid(grc, s, true, -3, -1.5, 3, 1.5, 50);
        autoscale(grc, true, true);
        drawgraph(grc);
    }
    freegraph(grc);
    state.SetLabel("200 landmarks, 50 grid lines, expansion factors");
}
BENCHMARK(BM_tps_redraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
