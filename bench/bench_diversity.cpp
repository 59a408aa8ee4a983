// The resampling loops of the diversity windows at the sizes users run: the bootstrap of one sample
// of 500 taxa and 10 000 individuals (9999 replicates), the permutation test of a 500 x 2 table of
// 30 000 individuals (9999 tables), and the profile band of ten samples of 10 000 individuals
// (2000 replicates each).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/diversity/divcompare.h"
#include "analyses/diversity/diversity.h"
#include "analyses/diversity/distinct.h"
#include "analyses/diversity/divfamily.h"
#include "analyses/diversity/rarefact.h"
#include "numlib/parallel.h"
#include "numlib/random.h"

namespace {

// total individuals over taxa with log-normal abundances, as whole counts of at least 1.
TarrayD abundances(int taxa, int total, unsigned seed) {
    std::mt19937 gen(seed);
    std::lognormal_distribution<double> dist(0.0, 1.2);
    TarrayD w(static_cast<size_t>(taxa) + 1, 0.0);
    double sum = 0.0;
    for (int i = 1; i <= taxa; ++i)
        sum += w[i] = dist(gen);
    TarrayD x(static_cast<size_t>(taxa) + 1, 0.0);
    int given = 0;
    for (int i = 1; i <= taxa; ++i)
        given += static_cast<int>(x[i] = std::max(1.0, std::floor(w[i] / sum * (total - taxa))));
    x[1] += total - given; // the exact total
    return x;
}

void BM_diversitybootstrap(benchmark::State& state) {
    const Tdivsample s = divsample(abundances(500, 10000, 5));
    const auto type = static_cast<Tboottype>(state.range(0));
    for (auto _ : state) {
        setseed(-2);
        Tdivlimits lim;
        bootstrapone(s, computeone(s, false), 9999, type, false, lim);
        benchmark::DoNotOptimize(lim.lo[dvShannon]);
    }
}
BENCHMARK(BM_diversitybootstrap)
    ->ArgName("type")
    ->Arg(static_cast<int>(Tboottype::percentiles))
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_diversitypermutation(benchmark::State& state) {
    const TarrayD a = abundances(500, 15000, 7), b = abundances(500, 15000, 8);
    TarrayDD x = makematrix(500, 2);
    for (int i = 1; i <= 500; ++i) {
        x[i][1] = a[i];
        x[i][2] = b[i];
    }
    for (auto _ : state) {
        setplatformseed(3);
        const Tdivcompresult r = divcompare(x, 500, false, 9999, {});
        benchmark::DoNotOptimize(r.p[dcShannon]);
    }
}
BENCHMARK(BM_diversitypermutation)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_diversityprofileband(benchmark::State& state) {
    const int taxa = static_cast<int>(state.range(0));
    TarrayDD x = makematrix(taxa, 10);
    for (int j = 1; j <= 10; ++j) {
        const TarrayD a = abundances(taxa, 10000, 20 + j);
        for (int i = 1; i <= taxa; ++i)
            x[i][j] = a[i];
    }
    const TarrayD avec = divorderlist();
    for (auto _ : state) {
        setplatformseed(4);
        TarrayDD lo, hi;
        bootdivfamily(x, taxa, 10, avec, lo, hi);
        benchmark::DoNotOptimize(lo[26][1]);
    }
}
BENCHMARK(BM_diversityprofileband)
    ->ArgName("taxa")
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Taxa in rows, samples in columns: Poisson counts with means log-spaced from 0.1 to 100 over the
// taxa.
TarrayDD poissonblock(int taxa, int samples, unsigned seed) {
    std::mt19937 gen(seed);
    TarrayDD x = makematrix(taxa, samples);
    for (int i = 1; i <= taxa; ++i) {
        std::poisson_distribution<int> dist(0.1 * std::pow(1000.0, (i - 1.0) / (taxa - 1.0)));
        for (int j = 1; j <= samples; ++j)
            x[static_cast<size_t>(i)][static_cast<size_t>(j)] = dist(gen);
    }
    return x;
}

// E(S_n) with its standard errors, exp(H_n) and 1/D_n at n = 500 for 100 samples of 500 taxa.
void BM_rarefactionpoint(benchmark::State& state) {
    const TarrayDD x = poissonblock(500, 100, 11);
    for (auto _ : state) {
        std::vector<Trarefpoint> r(100);
        parallelfor(100, [&](int s) { r[static_cast<size_t>(s)] = rarefpoint(rarefsample(x, 500, s + 1), 500); });
        benchmark::DoNotOptimize(r[0].sd);
    }
}
BENCHMARK(BM_rarefactionpoint)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The whole curves of the block above (step 10), and of one sample of 10^6 individuals (step 1000).
void BM_rarefactioncurves(benchmark::State& state) {
    const TarrayDD x = state.range(0) == 0 ? poissonblock(500, 100, 11) : [] {
        TarrayDD one = poissonblock(500, 1, 12);
        double total = 0.0;
        for (int i = 1; i <= 500; ++i)
            total += one[static_cast<size_t>(i)][1];
        for (int i = 1; i <= 500; ++i) // scaled to 10^6 individuals
            one[static_cast<size_t>(i)][1] = std::floor(one[static_cast<size_t>(i)][1] * 1e6 / total);
        one[500][1] += 1e6 - rarefnmax(one, 500, 1);
        return one;
    }();
    const int M = static_cast<int>(x[1].size()) - 1;
    for (auto _ : state) {
        Trarefaction r;
        rarefaction(x, 500, M, rarefstep(rarefnmax(x, 500, M), false), r);
        benchmark::DoNotOptimize(r.sdv[1][1]);
    }
}
BENCHMARK(BM_rarefactioncurves)
    ->ArgName("onemillion")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Delta and Delta* with 1000 pooled subsamples: 200 taxa in three levels, 10 samples of 1000.
void BM_distinctness(benchmark::State& state) {
    TarrayDD x = makematrix(200, 10);
    for (int j = 1; j <= 10; ++j) {
        const TarrayD a = abundances(200, 1000, 40 + j);
        for (int i = 1; i <= 200; ++i)
            x[static_cast<size_t>(i)][static_cast<size_t>(j)] = a[static_cast<size_t>(i)];
    }
    std::vector<TarrayI> groups(3, TarrayI(201, 0));
    for (int i = 1; i <= 200; ++i) {
        groups[0][static_cast<size_t>(i)] = (i - 1) / 4;
        groups[1][static_cast<size_t>(i)] = (i - 1) / 20;
        groups[2][static_cast<size_t>(i)] = (i - 1) / 100;
    }
    const TarrayII w = distinctweights(groups, 200);
    for (auto _ : state) {
        setseed(-7);
        const std::vector<Tdistinctsample> r = distinctness(x, 200, 10, w);
        benchmark::DoNotOptimize(r[1].dstarlo);
    }
}
BENCHMARK(BM_distinctness)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
