// The spectral windows' computations at real sizes: the Lomb periodogram of 5000 unevenly spaced
// points (8n² = 2·10^8 inner steps), REDFIT on 6000 points with its defaults and Monte Carlo (1000
// simulated spectra on tables of 0.51 GB; and on 2000 points on one thread), and the Walsh transform of 32 768 values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/redfit.h"
#include "analyses/timeseries/walsh.h"
#include "numlib/random.h"

namespace {

// n points on times i + 0.4 sin(2.3 i) of an AR(1) series from a fixed generator.
void benchuneven(int n, TarrayD& t, TarrayD& y) {
    t.assign(static_cast<size_t>(n) + 1, 0.0);
    y.assign(static_cast<size_t>(n) + 1, 0.0);
    uint64_t s = 987654321;
    for (int i = 1; i <= n; ++i) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(s >> 11) * 0x1.0p-53 - 0.5;
        t[static_cast<size_t>(i)] = i + 0.4 * std::sin(i * 2.3);
        y[static_cast<size_t>(i)] = (i > 1 ? 0.7 * y[static_cast<size_t>(i) - 1] : 0.0) + u;
    }
}

void BM_lomb(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD t, y, px, py;
    benchuneven(n, t, y);
    prepareperiodogram(t, y, n);
    for (auto _ : state) {
        int nout = 0, jmax = 1;
        double prob = 0, s1 = 0, s5 = 0;
        period(t, y, n, 8, 2, px, py, nout, jmax, prob, s1, s5);
        benchmark::DoNotOptimize(py.data());
    }
    state.counters["inner_steps"] = 8.0 * n * n;
}
BENCHMARK(BM_lomb)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_redfit(benchmark::State& state) {
    Tredfit est;
    benchuneven(static_cast<int>(state.range(0)), est.t, est.x);
    est.np = static_cast<int>(state.range(0));
    est.warning = est.error = [](const std::string&) {};
    Tredfitsettings s;
    s.montecarlo = state.range(1) != 0;
    for (auto _ : state) {
        setplatformseed(1);
        Tredfitresult r;
        if (redfitcompute(est, s, r, {}, static_cast<int>(state.range(2))) != Tredfitstatus::ok)
            state.SkipWithError("REDFIT failed");
        benchmark::DoNotOptimize(r.gxxc.data());
    }
}
// Arguments: points, Monte Carlo, threads (0: as many as the processor has, at most 8).
BENCHMARK(BM_redfit)
    ->Args({6000, 1, 0})
    ->Args({6000, 0, 0})
    ->Args({2000, 1, 1})
    ->Args({6000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_walsh(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD v(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        v[static_cast<size_t>(i)] = (i * 7919 % 13) < 6 ? 1 : 0;
    for (auto _ : state) {
        Twalshresult r;
        walshspectrum(v, n, r);
        benchmark::DoNotOptimize(r.sequency.data());
    }
}
BENCHMARK(BM_walsh)->Arg(32768)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
