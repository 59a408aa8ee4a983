// The bivariate linear fit: the least trimmed squares line at three sample sizes (ltsReg of R's
// robustbase takes about 23, 62 and 110 ms on these data at n = 200, 1000 and 6000 here), the
// bootstrap of the robust line, the exact Durbin-Watson p, and the permutation test of r.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/model/fastlts.h"
#include "analyses/model/linmod.h"
#include "analyses/model/linresiduals.h"
#include "numlib/random.h"
#include "tests/support/matrices.h"

namespace {

void BM_fastlts(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    TarrayD x, y;
    outlierline(n, x, y);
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
    outlierline(200, x, y);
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
    outlierline(400, x, y);
    for (auto _ : state) {
        const linmod::Tresidualstats r = linmod::residualstats(x, y, 0.5, 2.0);
        benchmark::DoNotOptimize(r.durbinp);
    }
}
BENCHMARK(BM_durbinwatsonexact)->Unit(benchmark::kMillisecond);

void BM_permutationtest(benchmark::State& state) {
    TarrayD x, y;
    outlierline(10000, x, y);
    for (auto _ : state) {
        setseed(-2);
        benchmark::DoNotOptimize(linmod::permutationp(x, y, 10000));
    }
}
BENCHMARK(BM_permutationtest)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
