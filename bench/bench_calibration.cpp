// The calibration methods at working sizes: the modern analog technique with leave-one-out
// (2000 modern samples, 100 taxa), the semivariogram model search, and WA-PLS with 5 components and
// leave-one-out (1000 modern samples, 200 taxa).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/multivariate_tests/mat.h"
#include "analyses/multivariate_tests/matsemivar.h"
#include "analyses/multivariate_tests/wapls.h"

namespace {

// Counts of ntax taxa with Gaussian responses along a gradient of n samples (values 0..30).
void calibset(int n, int ntax, TarrayDD& Y, TarrayD& x) {
    // The fixed seed gives the same samples on each call with the same n and ntax, so runs stay
    // comparable.
    std::mt19937 gen(44);
    std::uniform_real_distribution<double> unif(0, 30);
    Y = makematrix(n, ntax);
    x.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        x[static_cast<size_t>(i)] = unif(gen);
        for (int k = 1; k <= ntax; ++k) {
            // Optima are evenly spaced up to 30: with 100 taxa, taxon 1 peaks at 0.3 and taxon 50
            // at 15. d is the sample's distance from the optimum in units of 4.
            const double opt = 30.0 * k / ntax, d = (x[static_cast<size_t>(i)] - opt) / 4;
            // The mean count is 20.3 at the optimum and about 12.4 at a distance of 4 (d = 1). The
            // 0.3 keeps the mean above zero far from the optimum, as the Poisson distribution
            // requires.
            std::poisson_distribution<int> counts(20 * std::exp(-0.5 * d * d) + 0.3);
            Y[static_cast<size_t>(i)][static_cast<size_t>(k)] = counts(gen);
        }
        Y[static_cast<size_t>(i)][1] += 1; // no empty sample
    }
}

void BM_matleaveoneout(benchmark::State& state) {
    const int n = 2000, ntax = 100;
    TarrayDD Y;
    TarrayD x;
    calibset(n, ntax, Y, x);
    // Turns counts into proportions. The row total needs its own pass, because dividing while
    // summing would mix scaled and raw counts. It is at least 1 thanks to the count calibset adds
    // to taxon 1.
    for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int k = 1; k <= ntax; ++k)
            s += Y[static_cast<size_t>(i)][static_cast<size_t>(k)];
        for (int k = 1; k <= ntax; ++k)
            Y[static_cast<size_t>(i)][static_cast<size_t>(k)] /= s;
    }
    TarrayDD d = makematrix(n, n);
    TarrayD sorted, rec(static_cast<size_t>(n) + 1, 0.0);
    for (auto _ : state) {
        matdissimilarity(matSqrdChord, d, Y, Y, n, n, ntax, Y, n);
        int ndist = 0;
        double threshold = 0;
        // Must follow matdissimilarity, which fills d, and precede recon, which takes the
        // threshold found here.
        compute_threshold(d, n, sorted, ndist, threshold);
        recon(d, x, rec, n, n, true, {matEqual, threshold, 5, false, 0});
        benchmark::DoNotOptimize(rec.data());
    }
}
BENCHMARK(BM_matleaveoneout)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_semioptimize(benchmark::State& state) {
    const int n = 300, ntax = 100;
    TarrayDD Y;
    TarrayD x;
    calibset(n, ntax, Y, x);
    TarrayDD d = makematrix(n, n);
    // Raw counts go in here, without the scaling to proportions done in BM_matleaveoneout.
    matdissimilarity(matSqrdChord, d, Y, Y, n, n, ntax, Y, n);
    TarrayD dvec, svec, bindvec, binsvec;
    int pairs = 0;
    double maxx = 0;
    matpairs(d, x, n, dvec, svec, pairs);
    // The same 10 bins and the maxx set here go to semioptimize. All this preparation stays
    // outside the timed loop, so just the model search is measured.
    calcbins(dvec, svec, pairs, 10, bindvec, binsvec, maxx);
    for (auto _ : state)
        benchmark::DoNotOptimize(semioptimize(bindvec, binsvec, 10, maxx));
}
BENCHMARK(BM_semioptimize)->Unit(benchmark::kMillisecond);

void BM_waplsleaveoneout(benchmark::State& state) {
    const int n = 1000, ntax = 200;
    TarrayDD Y, pal;
    TarrayD x;
    calibset(n, ntax, Y, x);
    // Copies rows 0 to 10: the unused row 0 of the 1-based layout and samples 1 to 10, hence the
    // count of 10 passed to wapls.
    pal = TarrayDD(Y.begin(), Y.begin() + 11);
    for (auto _ : state)
        benchmark::DoNotOptimize(wapls(Y, x, n, pal, 10, ntax, 5));
}
BENCHMARK(BM_waplsleaveoneout)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
