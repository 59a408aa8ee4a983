// Principal components at real sizes: the decomposition and the scores of 10 000 x 100 and of
// 100 x 2000 data, the reduced SVD beside the full Golub-Reinsch decomposition, and 999 bootstrap
// replicates of 1000 x 50 data.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "analyses/ordination/ca.h"
#include "analyses/ordination/nmds.h"
#include "analyses/ordination/pca.h"
#include "analyses/ordination/pco.h"
#include "analyses/ordination/seriation.h"
#include "analyses/ordination/pcaresample.h"
#include "numlib/random.h"
#include "numlib/svd.h"
#include "numlib/svdreduced.h"

namespace {

// Correlated data: a few latent factors plus noise, reproducible.
TmyarrayP ordinationdata(int M, int N) {
    std::mt19937 gen(17);
    std::normal_distribution<double> z(0.0, 1.0);
    auto a = std::make_unique<Tmyarray>();
    a->numrows = M;
    a->numcolumns = N;
    a->arr = makematrix(M, N);
    // Three blocks of N loadings, one block per factor, with column j of factor q (from 0) at q *
    // N + j - 1. For N = 100, column 1 uses entries 0, 100 and 200.
    std::vector<double> load(static_cast<size_t>(3 * N));
    for (double& l : load)
        l = z(gen);
    for (int i = 1; i <= M; ++i) {
        // Row scores of the three factors, with standard deviations 3, 2 and 1, so the factors
        // differ in strength above the unit noise added to each cell. A braced list is evaluated
        // left to right, which keeps the order of the draws, and so the data, fixed.
        const double f[3] = {3 * z(gen), 2 * z(gen), z(gen)};
        for (int j = 1; j <= N; ++j)
            a->arr[i][j] = f[0] * load[j - 1] + f[1] * load[N + j - 1] + f[2] * load[2 * N + j - 1] + z(gen);
    }
    for (int j = 1; j <= N; ++j)
        a->colnames.push_back("v" + std::to_string(j));
    a->numgroups1 = 1;
    // Rows count from 1, hence M + 1 entries; every row is in group 1.
    a->group1nums.assign(static_cast<size_t>(M) + 1, 1);
    return a;
}

// The computation of the window without its tables: decomposition, then all component scores.
void BM_pca_compute(benchmark::State& state) {
    const TmyarrayP data = ordinationdata(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A fresh result in each iteration, so its allocation is part of the measured time.
        pca::Tpcaresult r;
        pca::pcacompute(*data, 0, pca::Tpcaoptions(), r, nullptr);
        benchmark::DoNotOptimize(pca::pcascores(r, r.numcomp, false));
    }
    state.SetLabel("R prcomp: 0.33 s (10000 x 100), 0.064 s (100 x 2000)");
}
BENCHMARK(BM_pca_compute)->Args({10000, 100})->Args({100, 2000})->Unit(benchmark::kMillisecond)->Iterations(3);

// The decomposition alone: the reduced routine and the full one it replaces.
void BM_svd(benchmark::State& state) {
    const int M = static_cast<int>(state.range(0)), N = static_cast<int>(state.range(1));
    const bool full = state.range(2) != 0;
    const TmyarrayP data = ordinationdata(M, N);
    for (auto _ : state) {
        TarrayD w(static_cast<size_t>(N) + 1);
        int err = 0;
        if (full) {
            // The decomposition works on a copy, as the data must be the same in the next
            // iteration; the copy is timed too. Here v is a full N x N matrix, 2000 x 2000 for the
            // wide case.
            TarrayDD a = data->arr, v = makematrix(N, N);
            svdcmp(a, M, N, w, v, err, false);
        } else {
            // The reduced routine reads the data directly and needs only svdwvcount(M, N) columns
            // in v.
            TarrayDD v = makematrix(N, svdwvcount(M, N));
            svdwv(data->arr, M, N, w, v, err);
        }
        benchmark::DoNotOptimize(w);
    }
    state.SetLabel(full ? "svdcmp" : "svdwv");
}
// The third argument picks the routine: 0 for svdwv, 1 for svdcmp. Each shape is run with both.
BENCHMARK(BM_svd)
    ->Args({10000, 100, 0})
    ->Args({10000, 100, 1})
    ->Args({100, 2000, 0})
    ->Args({100, 2000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_pca_bootstrap(benchmark::State& state) {
    const TmyarrayP data = ordinationdata(1000, 50);
    pca::Tpcaresult r;
    TarrayDD from;
    // The decomposition runs once, untimed. It fills from, the matrix handed to the bootstrap,
    // together with the sizes and the vectors in r that every replicate run starts with.
    pca::pcacompute(*data, 0, pca::Tpcaoptions(), r, &from);
    pca::Tbootstrapoptions o;
    o.loadings = true;
    for (auto _ : state) {
        // Reseeded so that each iteration repeats the same random sequence.
        setplatformseed(1);
        pca::Tbootstraplimits limits;
        pca::bootstrap(from, r.M, r.N, r.V, r.nv, r.numcomp, 999, o, limits, [](int) { return true; });
        benchmark::DoNotOptimize(limits);
    }
    state.SetLabel("R loop of prcomp on resampled rows: 15 s");
}
BENCHMARK(BM_pca_bootstrap)->Unit(benchmark::kMillisecond)->Iterations(1);

// Counts of M samples over N species: Poisson counts around species optima on one gradient.
TarrayDD countdata(int M, int N, unsigned seed) {
    std::mt19937 gen(seed);
    TarrayDD a = makematrix(M, N);
    for (int j = 1; j <= N; ++j) {
        // Each species gets an optimum from 0 to 0.999 and a width from 0.1 to 0.299 on a gradient
        // where sample i lies at i / M.
        const double optimum = static_cast<double>(gen() % 1000) / 1000.0, width = 0.1 + (gen() % 200) / 1000.0;
        for (int i = 1; i <= M; ++i) {
            const double x = static_cast<double>(i) / M - optimum;
            // The mean is 30.2 at the optimum and about 18.4 one width away. The added 0.2 keeps
            // it above zero far from the optimum, as a Poisson distribution requires, and leaves
            // scattered single counts there. The distribution is built per cell because the mean
            // changes with each one.
            std::poisson_distribution<int> count(0.2 + 30 * std::exp(-x * x / (2 * width * width)));
            a[i][j] = count(gen);
        }
    }
    return a;
}

// Principal coordinates of 500 rows (Euclidean): distances, centring, Jacobi and sorting.
void BM_pcoa(benchmark::State& state) {
    const TmyarrayP data = ordinationdata(500, 10);
    for (auto _ : state) {
        Tindexoptions options;
        TarrayDD carr;
        // Distances are computed inside the loop and so belong to the measured time, unlike in the
        // scaling benchmark below.
        pco::distances(EUCLIDEANINDEX, data->arr, 500, 10, options, carr);
        pco::Tpcoresult r;
        pco::pcoa(carr, 500, 2, false, r);
        benchmark::DoNotOptimize(r.d);
    }
    state.SetLabel("R cmdscale(dist(X), k = 10, eig = TRUE): 0.29 s");
}
BENCHMARK(BM_pcoa)->Unit(benchmark::kMillisecond)->Iterations(1);

// Non-metric scaling of 200 x 50 counts with Bray-Curtis in 2D, the eleven starts.
void BM_nmds(benchmark::State& state) {
    const TarrayDD data = countdata(200, 50, 3);
    Tindexoptions options;
    TarrayDD carr;
    // Distances are prepared once, outside the timing; the loop measures the ordination alone.
    pco::distances(BRAYCURTISINDEX, data, 200, 50, options, carr);
    for (auto _ : state) {
        setplatformseed(1);
        nmds::Tnmdsresult r;
        nmds::ordinate(
            carr, 200, 2, [](int) { return true; }, r);
        benchmark::DoNotOptimize(r.beststress);
    }
    state.SetLabel("R vegan::metaMDS(Y, k = 2), 20 starts: 2.4 s");
}
// Wall-clock time, because the starts are spread over threads and the main thread's CPU time would
// leave out the work of the others.
BENCHMARK(BM_nmds)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Correspondence analysis of 500 x 200 counts.
void BM_ca(benchmark::State& state) {
    const TarrayDD data = countdata(500, 200, 4);
    for (auto _ : state) {
        double T = 0;
        // The masses come first: the total T and the row and column masses r and c are all inputs
        // of the decomposition. Both mass steps are timed with it.
        TarrayD r, c;
        ca::rowmasses(data, 500, 200, T, r);
        ca::columnmasses(data, 500, 200, T, c);
        ca::Tcaresult res;
        ca::decompose(data, 500, 200, T, r, c, false, res);
        benchmark::DoNotOptimize(res.inertia);
    }
    state.SetLabel("R MASS::corresp(Y, nf = 2): 0.17 s");
}
BENCHMARK(BM_ca)->Unit(benchmark::kMillisecond)->Iterations(1);

// Seriation of a 1000 x 300 presence-absence matrix with its 30 random matrices.
void BM_seriation(benchmark::State& state) {
    TarrayDD data = countdata(1000, 300, 5);
    // Counts become presence-absence with a threshold: 4 or more is present, 3 or less absent.
    // This drops the low background counts, so a species is mostly present near its optimum.
    for (auto& row : data)
        for (double& v : row)
            v = v > 3 ? 1 : 0;
    // Placeholder labels, all rows "r" and all columns "c"; the benchmark reads only r.p from the
    // result.
    TStringList rows(1000, "r"), columns(300, "c");
    for (auto _ : state) {
        setplatformseed(1);
        const seriation::Tseriationresult r = seriation::seriate(data, 1000, 300, rows, columns, true);
        benchmark::DoNotOptimize(r.p);
    }
    // The label is only printed beside the time; the benchmark does not check the goal.
    state.SetLabel("goal: under 1 s");
}
BENCHMARK(BM_seriation)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
