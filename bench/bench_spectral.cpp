// Spectral routines at real sizes: a complex FFT of 2^20 points, a real FFT of the same length,
// and a multitaper spectrum of 8192 points as the multitaper window computes it (NW = 3, 5
// tapers, adaptive weighting, transform length 16384).
#include <benchmark/benchmark.h>

#include <cmath>

#include "numlib/fft.h"
#include "numlib/multitaper.h"

namespace {

TarrayD testsignal(size_t n, size_t offset) {
    TarrayD x(n + offset, 0.0);
    for (size_t i = 0; i < n; ++i)
        x[i + offset] =
            std::sin(0.01 * static_cast<double>(i)) + 0.3 * std::cos(0.37 * static_cast<double>(i * i % 1009));
    return x;
}

void BM_four1(benchmark::State& state) {
    const int64_t nn = state.range(0);
    const TarrayD input = testsignal(static_cast<size_t>(2 * nn), 0);
    TarrayD data = input;
    bool forward = true;
    for (auto _ : state) {
        // alternate directions so that the scaling keeps the values in range
        four1(data, nn, forward);
        forward = !forward;
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * nn);
}
BENCHMARK(BM_four1)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_jrealft(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD data = testsignal(static_cast<size_t>(n), 1);
    const double back = 2.0 / n;
    for (auto _ : state) {
        jrealft(data, n, 1);
        jrealft(data, n, -1);
        for (int i = 1; i <= n; ++i) // the inverse is unscaled
            data[i] *= back;
        benchmark::DoNotOptimize(data.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
// forward and back per iteration
BENCHMARK(BM_jrealft)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_multitaper(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int K = 5;
    int L = 2;
    while (L < n)
        L *= 2;
    L *= 2;
    const int M = L / 2 + 1;
    const TarrayD x = testsignal(static_cast<size_t>(n), 0);
    TarrayD lam(K + 1), tapers(static_cast<size_t>(n) * K + 1), tapsum(K + 1);
    TarrayD spec(M + 1), dof(M + 1), fvalues(M + 1);
    for (auto _ : state) {
        multitap(n, K, lam, tapers, tapsum, 3.0);
        domtapspec(x, n, 2, K, 1, spec, 1.0, 3.0, dof, fvalues, lam, tapers, tapsum, L, n);
        benchmark::DoNotOptimize(spec.data());
    }
}
BENCHMARK(BM_multitaper)->Arg(8192)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
