// The common allometric component at real sizes: 200 specimens of 1000 3D landmarks (3000
// coordinates) and 500 specimens of 100 2D landmarks, in three groups, sizes logged.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/morphometrics/cac.h"

namespace {

// Specimens whose coordinates grow with size along one direction, plus noise.
struct Tcacbenchdata {
    TarrayDD coords;
    cac::Tcacinput in;
};

Tcacbenchdata cacbenchdata(int M, int N) {
    std::mt19937 gen(29);
    std::normal_distribution<double> z(0.0, 1.0);
    Tcacbenchdata b;
    b.coords = makematrix(M, N);
    b.in.sizes.assign(static_cast<size_t>(M) + 1, 0.0);
    b.in.groups.assign(static_cast<size_t>(M) + 1, 0);
    for (int i = 1; i <= M; ++i) {
        const double size = 10 + 2 * z(gen);
        b.in.sizes[i] = std::log(std::fabs(size) + 1);
        b.in.groups[i] = i % 3 + 1;
        for (int j = 1; j <= N; ++j)
            b.coords[i][j] = std::cos(0.01 * j) + 0.01 * size * std::sin(0.3 * j) + 0.02 * z(gen);
    }
    b.in.coords = &b.coords;
    b.in.M = M;
    b.in.N = N;
    b.in.numgroups = 3;
    b.in.reserved = 5;
    return b;
}

void cacbench(benchmark::State& state, int M, int N) {
    const Tcacbenchdata b = cacbenchdata(M, N);
    for (auto _ : state) {
        cac::Tcacresult r;
        benchmark::DoNotOptimize(cac::caccompute(b.in, r));
        benchmark::DoNotOptimize(cac::scores(r, r.numcomp, false));
    }
}

void BM_cac_200x3000(benchmark::State& state) { cacbench(state, 200, 3000); }
void BM_cac_500x200(benchmark::State& state) { cacbench(state, 500, 200); }

} // namespace

BENCHMARK(BM_cac_200x3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cac_500x200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
