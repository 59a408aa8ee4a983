// The elliptic Fourier analyses at real sizes: the coefficients (30 harmonics) of 1000 outlines of
// 500 points, and the PCA of the coefficients of 500 outlines at 40 harmonics (160 coefficients)
// with 999 bootstrap replicates of the percentages of variance. The R peer of the bootstrap (a
// prcomp loop on the same kind of matrix) is bench/efa_peer.R.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/morphometrics/efa.h"
#include "numlib/random.h"

namespace {

// M lobed outlines of n points, each with its own size, turn, lobes and a little noise.
Tmyarray efaoutlines(int M, int n) {
    std::mt19937 gen(17);
    std::normal_distribution<double> z(0.0, 1.0);
    Tmyarray a;
    a.numrows = M;
    a.numcolumns = 2 * n;
    a.arr = makematrix(M, 2 * n);
    a.group1nums.assign(static_cast<size_t>(M) + 1, 1);
    a.numgroups1 = 1;
    for (int i = 1; i <= M; ++i) {
        const double s = 1 + 0.2 * std::abs(z(gen)), l2 = 0.2 + 0.05 * z(gen), l3 = 0.1 + 0.03 * z(gen);
        const double al = 0.3 * z(gen), ph = z(gen);
        for (int p = 0; p < n; ++p) {
            const double th = 6.283185307179586 * p / n;
            const double r = s * (1 + l2 * std::cos(2 * th + ph) + l3 * std::sin(3 * th) + 0.002 * z(gen));
            const double u = r * std::cos(th), v = r * std::sin(th);
            a.arr[i][2 * p + 1] = std::cos(al) * u - std::sin(al) * v;
            a.arr[i][2 * p + 2] = std::sin(al) * u + std::cos(al) * v;
        }
        a.rownames.push_back("o" + std::to_string(i));
    }
    return a;
}

void BM_efa_coefficients(benchmark::State& state) {
    const Tmyarray data = efaoutlines(1000, 500);
    for (auto _ : state) {
        TarrayDD coeffs;
        TarrayD sizes;
        double ea0 = 0, ec0 = 0;
        efa::coefficients(data.arr, 1000, 500, true, efa::coeffharmonics, coeffs, &sizes, ea0, ec0);
        benchmark::DoNotOptimize(coeffs);
    }
    state.SetLabel("1000 outlines x 500 points, 30 harmonics");
}
BENCHMARK(BM_efa_coefficients)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_efa_pca_bootstrap(benchmark::State& state) {
    const Tmyarray data = efaoutlines(500, 200);
    for (auto _ : state) {
        setplatformseed(5);
        efa::Tefapcarun run;
        efa::efapcarun(data, 40, false, 0, static_cast<int>(state.range(0)), run, [](int) { return true; });
        benchmark::DoNotOptimize(run);
    }
    state.SetLabel("500 outlines, 40 harmonics (160 coefficients)");
}
BENCHMARK(BM_efa_pca_bootstrap)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
