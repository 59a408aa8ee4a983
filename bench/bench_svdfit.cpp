// The least-squares fit by singular value decomposition at the sizes its callers use: the
// polynomial fit in extended precision on a long series, and one fit of the sum-of-sinusoids period
// search (double precision, 8 sinusoids: 17 basis functions, called 2000 times per sinusoid).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "numlib/svdfit.h"

namespace {

// Times two forms of svdfit, one in long double and one in double, each on a noisy series with a
// known curve beneath. Data, coefficients and basis values are indexed from 1, so the arrays have
// an extra slot 0. Each benchmark hands over a callback that fills f[1] to f[ma] for one t. The
// inputs and work arrays are made once before timing and used again in every pass.
void BM_svdfit_extended_polynomial(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), ma = static_cast<int>(state.range(1));
    std::mt19937 gen(3);
    std::normal_distribution<double> noise(0.0, 1.0);
    TarrayE x(n + 1, 0), y(n + 1, 0), a(ma + 1, 0), w(ma + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // x runs up to 1.7 from just above -1.7; this keeps the fifth power, the highest for ma =
        // 6, within about 14.2.
        x[i] = -1.7L + 3.4L * i / n;
        y[i] = 2 - x[i] + 0.5L * x[i] * x[i] * x[i] + noise(gen);
    }
    TarrayEE u(n + 1, TarrayE(ma + 1, 0)), v(ma + 1, TarrayE(ma + 1, 0));
    // Each power comes from the one before, f[j] = t^(j - 1): for t = 2 and ma = 6 this gives 1,
    // 2, 4, 8, 16, 32.
    const Tsvdbasisext power = [ma](long double t, TarrayE& f) {
        f[1] = 1;
        for (int j = 2; j <= ma; ++j)
            f[j] = t * f[j - 1];
    };
    for (auto _ : state) {
        double chisq = 0, r2 = 0, F = 0;
        int err = 0;
        svdfit(x, y, n, a, ma, u, v, w, chisq, r2, F, power, err);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_svdfit_extended_polynomial)->Args({100000, 6})->Unit(benchmark::kMillisecond);

void BM_svdfit_double_sinusoids(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0)), ma = static_cast<int>(state.range(1));
    // ma must be odd, one constant plus a cosine and a sine per period: 17 gives k = 8. With an
    // even ma the basis below would leave f[ma] unset.
    const int k = (ma - 1) / 2;
    std::mt19937 gen(4);
    std::normal_distribution<double> noise(0.0, 1.0);
    TarrayD x(n + 1, 0), y(n + 1, 0), a(ma + 1, 0), w(ma + 1, 0), pers(k + 1, 0);
    for (int i = 1; i <= n; ++i) {
        // Both ends of 0 to 2 pi are included, so n must be at least 2 for the division.
        x[i] = 2 * M_PI * (i - 1) / (n - 1);
        y[i] = std::sin(3 * x[i]) + 0.5 * std::cos(7 * x[i]) + noise(gen);
    }
    for (int s = 1; s <= k; ++s)
        pers[s] = 1.0 / (s + 0.37);
    TarrayDD u = makematrix(n, ma), v = makematrix(ma, ma);
    const Tsvdbasisrange basis = [k, &pers](double t, double minx, double maxx, TarrayD& f) {
        f[1] = 1;
        // Period s fills slots 2s and 2s + 1, so s = 1 takes 2 and 3, and s = 8 takes 16 and 17.
        for (int s = 1; s <= k; ++s) {
            const double arg = t * (maxx - minx) / pers[s];
            f[2 * s] = std::cos(arg);
            f[2 * s + 1] = std::sin(arg);
        }
    };
    for (auto _ : state) {
        double chisq = 0, r2 = 0, F = 0;
        int err = 0;
        svdfit(x, y, n, a, ma, 0.0, 1.0, u, v, w, n, ma, chisq, r2, F, basis, err);
        benchmark::DoNotOptimize(a.data());
    }
}
BENCHMARK(BM_svdfit_double_sinusoids)->Args({1000, 17})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
