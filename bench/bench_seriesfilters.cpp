// The ARMA window's refit (ARMA(2, 2) on 1000 values, range 1..900, with the 1001-step delta grid),
// non-local means on 10 000 values, and the FIR design redone on every change of a setting (a
// 255-tap bandpass).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/arma.h"
#include "analyses/timeseries/firfilter.h"
#include "analyses/timeseries/smoothers.h"

namespace {

// An ARMA(1, 1) series from a fixed uniform generator.
TarrayD benchseries(int n) {
    TarrayD x(static_cast<size_t>(n) + 1, 0.0);
    uint64_t s = 12345;
    double prev = 0, preve = 0;
    for (int i = 1; i <= n; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(s >> 11) / 9007199254740992.0 - 0.5;
        x[i] = 0.6 * prev + u + 0.3 * preve + 20;
        prev = x[i] - 20;
        preve = u;
    }
    return x;
}

void armawindowfit(benchmark::State& state) {
    const int n = 1000;
    const TarrayD x = benchseries(n);
    for (auto _ : state) {
        const Tarmaresult r = armafit(x, n, 1, 900, 2, 2, true);
        if (r.ier > 0)
            state.SkipWithError("fit failed");
        benchmark::DoNotOptimize(r.am2ll);
    }
}
BENCHMARK(armawindowfit)->Unit(benchmark::kMillisecond);

void nonlocalmeans(benchmark::State& state) {
    const int n = 10000;
    const TarrayD x = benchseries(n);
    TarrayD out;
    for (auto _ : state) {
        smoothseries(Tsmoother::nonlocalmeans, x, n, 5, 0, 0.1, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(nonlocalmeans)->Unit(benchmark::kMillisecond);

void bandpassdesign(benchmark::State& state) {
    for (auto _ : state) {
        Tfirsettings s;
        s.type = Tfiltertype::bandpass;
        s.tapn = 255;
        s.lo = 0.1;
        s.hi = 0.2;
        Tfirdesign d;
        std::string message;
        if (!firdesign(s, d, message))
            state.SkipWithError("design refused");
        benchmark::DoNotOptimize(d.h.data());
    }
}
BENCHMARK(bandpassdesign)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
