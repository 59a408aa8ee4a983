// The bivariate linear fit: the least trimmed squares line at three sample sizes (ltsReg of R's
// robustbase takes about 23, 62 and 110 ms on these data at n = 200, 1000 and 6000 here), the
// bootstrap of the robust line, the exact Durbin-Watson p, and the permutation test of r.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/model/fastlts.h"
#include "analyses/model/linmod.h"
#include "analyses/model/linresiduals.h"
#include "numlib/random.h"

namespace {

// x = (37 i mod 1000)/10, y = 2 + x/2 + sin(i)/2 with every fifth y 30 higher.
void outlierdata(int n, TarrayD& x, TarrayD& y) {
    x.assign(static_cast<size_t>(n + 1), 0.0);
    y.assign(static_cast<size_t>(n + 1), 0.0);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<size_t>(i)] = ((i * 37) % 1000) / 10.0;
        y[static_cast<size_t>(i)] = 2 + 0.5 * x[static_cast<size_t>(i)] + 0.5 * std::sin(i) + (i % 5 == 0 ? 30 : 0);
    }
}

void BM_fastlts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD x, y;
    outlierdata(n, x, y);
    setplatformseed(1);
    for (auto _ : state) {
        double slope = 0, interc = 0;
        bool err = false;
        fastlts(x, y, n, slope, interc, err, false, true);
        benchmark::DoNotOptimize(slope);
    }
}
BENCHMARK(BM_fastlts)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_robustbootstrap(benchmark::State& state) {
    TarrayD x, y;
    outlierdata(200, x, y);
    const linmod::Tlinmodsettings settings{linmod::Tlinmethod::robust, false, false};
    const linmod::Tlinmodhooks hooks;
    for (auto _ : state) {
        setseed(-2);
        double alo = 0, ahi = 0, blo = 0, bhi = 0;
        bool failed = false;
        linmod::bootstrap(x, y, 200, alo, ahi, blo, bhi, 2.0, 0.5, settings, hooks, failed);
        benchmark::DoNotOptimize(blo);
    }
}
BENCHMARK(BM_robustbootstrap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_durbinwatsonexact(benchmark::State& state) {
    TarrayD x, y;
    outlierdata(400, x, y);
    for (auto _ : state) {
        const linmod::Tresidualstats r = linmod::residualstats(x, y, 0.5, 2.0);
        benchmark::DoNotOptimize(r.durbinp);
    }
}
BENCHMARK(BM_durbinwatsonexact)->Unit(benchmark::kMillisecond);

void BM_permutationtest(benchmark::State& state) {
    TarrayD x, y;
    outlierdata(10000, x, y);
    for (auto _ : state) {
        setseed(-2);
        benchmark::DoNotOptimize(linmod::permutationp(x, y, 10000));
    }
}
BENCHMARK(BM_permutationtest)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
