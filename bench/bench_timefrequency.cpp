// Time-frequency analyses at real sizes: the wavelet transform of 16 384 points (Morlet, 192
// scales, transform length 65 536), the WWZ of 1000 random times (401 × 1001 fits), the short-time
// Fourier transform of 10 000 points with window 1024 and five tapers, and the point events
// spectrum of 1000 events (500 periods × 1000 simulations).
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/timeseries/pointspectrum.h"
#include "analyses/timeseries/stft.h"
#include "analyses/timeseries/wavelet.h"
#include "analyses/timeseries/wwz.h"
#include "numlib/random.h"
#include "numlib/stats.h"

namespace {

// Series are indexed from 1: element 0 stays 0 and the n values sit at 1..n, hence the size n + 1.
// No random numbers are drawn, so equal n gives an identical series in every benchmark.
TarrayD benchseries(int n) {
    TarrayD y(static_cast<size_t>(n) + 1, 0.0);
    double x = 0;
    for (int i = 1; i <= n; ++i) {
        // x keeps 0.7 of its previous value, which makes neighbours correlated. The product of the
        // two remainders makes the phase jump irregularly; at i = 97 the second remainder is 0, so
        // the sine adds nothing and x only decays. The next line adds a slow cycle of about 126
        // points (2π / 0.05).
        x = 0.7 * x + std::sin(0.713 * static_cast<double>(i % 1013) * static_cast<double>(i % 97));
        y[static_cast<size_t>(i)] = x + std::sin(0.05 * i);
    }
    return y;
}

void BM_wavelet(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayD y = benchseries(n);
    for (auto _ : state) {
        // A fresh result in each pass means that allocating its arrays is part of the measured
        // time.
        Twaveletresult r;
        wavelettransform(y, n, 0, true, 0, r);
        benchmark::DoNotOptimize(r.all.data());
    }
}
// UseRealTime bases the iteration count on wall-clock time instead of the main thread's CPU time.
BENCHMARK(BM_wavelet)->Arg(16384)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_wwz(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    setseed(-11);
    TarrayD t(static_cast<size_t>(n) + 1, 0.0), x = benchseries(n);
    for (int i = 1; i <= n; ++i)
        t[static_cast<size_t>(i)] = 1000 * ran1();
    // The times were drawn in random order. maketau and makefreq below take t[1] and t[n] as the
    // two ends of the record, which holds only once t is sorted.
    heapsort2(n, t, x);
    TarrayD tau, freq, coi;
    int ntau = 0, nfreq = 0;
    double step = 0;
    maketau(t[1], t[static_cast<size_t>(n)], tau, ntau, step);
    makefreq(t[static_cast<size_t>(n)] - t[1], freq, nfreq);
    // The result matrix can be sized only after maketau and makefreq have set ntau and nfreq. It
    // is allocated once, outside the timed loop.
    TarrayDD all(static_cast<size_t>(ntau) + 1, TarrayD(static_cast<size_t>(nfreq) + 1, 0.0));
    for (auto _ : state) {
        wwt(t, x, n, tau, ntau, freq, nfreq, getcon(), all, nullptr, {});
        benchmark::DoNotOptimize(all.data());
    }
}
BENCHMARK(BM_wwz)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_stft(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TarrayD y = benchseries(n);
    for (auto _ : state) {
        TarrayDD p;
        // The second benchmark argument is the window code, so both window types run on the same
        // series.
        spectrogram(y, n, 1024, static_cast<int>(state.range(1)), p, nullptr);
        benchmark::DoNotOptimize(p.data());
    }
}
// Window 7 is "Multitaper 5", window 0 the rectangle.
BENCHMARK(BM_stft)->Args({10000, 7})->Args({10000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_pointspectrum(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    setseed(-5);
    TarrayD t(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        t[static_cast<size_t>(i)] = 500 * ran1() + 3 * std::sin(i * 0.1);
    // The sine term shifts each time by up to 3 either way, so the times lie between about -3 and
    // 503 and come in no order until sorted here.
    heapsort(n, t);
    for (auto _ : state) {
        Tpointspectrum r;
        compute2(t, n, 2, true, r, nullptr, {});
        benchmark::DoNotOptimize(r.sigvec.data());
    }
}
BENCHMARK(BM_pointspectrum)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
