// The resampling loops of the diversity windows at the sizes users run: the bootstrap of one sample
// of 500 taxa and 10 000 individuals (9999 replicates), the permutation test of a 500 x 2 table of
// 30 000 individuals (9999 tables), and the profile band of ten samples of 10 000 individuals
// (2000 replicates each).
#include <benchmark/benchmark.h>

#include <random>

#include "analyses/diversity/divcompare.h"
#include "analyses/diversity/diversity.h"
#include "analyses/diversity/divfamily.h"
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

} // namespace

BENCHMARK_MAIN();
