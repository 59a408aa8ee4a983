// Canonical correspondence analysis with its 999-permutation test (500 sites x 200 species x 5
// variables), redundancy analysis with its built-in 999-permutation test (500 x 50 responses x 5
// explanatory) and detrended correspondence analysis of 500 x 200 counts. The peers' times were
// taken beside these runs (vegan 2.6-4: cca + anova.cca, rda + anova, decorana).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "analyses/ordination/cca.h"
#include "analyses/ordination/dca.h"
#include "analyses/ordination/rda.h"
#include "numlib/random.h"

namespace {

// Sites along gradients: M environmental values and P species counts, Poisson around a Gaussian
// response to the first two variables; reproducible.
struct Tgradientdata {
    TarrayDD X, Y;
};

Tgradientdata gradientdata(int N, int P, int M) {
    std::mt19937 gen(38);
    std::uniform_real_distribution<double> u(0.0, 10.0);
    Tgradientdata d{makematrix(N, M), makematrix(N, P)};
    for (int i = 1; i <= N; ++i)
        for (int a = 1; a <= M; ++a)
            d.X[i][a] = u(gen);
    for (int j = 1; j <= P; ++j) {
        const double o1 = u(gen), o2 = u(gen);
        for (int i = 1; i <= N; ++i) {
            const double g1 = d.X[i][1] - o1, g2 = d.X[i][2] - o2;
            std::poisson_distribution<int> pois(6 * std::exp(-(g1 * g1 + g2 * g2) / 10) + 0.2);
            d.Y[i][j] = pois(gen);
        }
    }
    // Every site and species present.
    for (int i = 1; i <= N; ++i)
        d.Y[i][1 + i % P] += 1;
    return d;
}

TStringList benchnames(int n) {
    TStringList s;
    for (int i = 1; i <= n; ++i)
        s.push_back("n" + std::to_string(i));
    return s;
}

void BM_cca_with_permutations(benchmark::State& state) {
    const int N = 500, P = 200, M = 5;
    const Tgradientdata d = gradientdata(N, P, M);
    const constrained::Tcounts counts{M, P, N, 0};
    const TarrayDD Ym = makematrix(0, P);
    const TStringList rows = benchnames(N), species = benchnames(P);
    const bool permute = state.range(0) != 0;
    setplatformseed(1);
    for (auto _ : state) {
        cca::Tccaresult r;
        cca::ccacompute(counts, d.X, d.Y, Ym, rows, species, r, [](int) { return true; });
        if (permute) {
            cca::Tccapermutation p;
            cca::ccapermutation(r, 999, p, [](int) { return true; });
            benchmark::DoNotOptimize(p.tracep);
        }
    }
    state.SetLabel(permute ? "vegan cca + anova.cca (overall test): 2.9 s" : "analysis alone");
}
BENCHMARK(BM_cca_with_permutations)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// The eigenvalues of one permutation: the M x M route the test uses and the P x P Jacobi route.
void BM_cca_permutation_eigenvalues(benchmark::State& state) {
    const int N = 500, P = 200, M = 5;
    const Tgradientdata d = gradientdata(N, P, M);
    const constrained::Tcounts counts{M, P, N, 0};
    cca::Tccaresult r;
    cca::ccacompute(counts, d.X, d.Y, makematrix(0, P), benchnames(N), benchnames(P), r, [](int) { return true; });
    TarrayDD J = r.X;
    setplatformseed(1);
    constrained::shufflerows(J, N);
    cca::Tccawork work;
    const bool small = state.range(0) != 0;
    for (auto _ : state) {
        int count = 0;
        cca::ccaeigenvalues(r, J, small, work, count);
        benchmark::DoNotOptimize(work.lam[1]);
    }
    state.SetLabel(small ? "M x M" : "P x P jacobi");
}
BENCHMARK(BM_cca_permutation_eigenvalues)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_rda_with_permutations(benchmark::State& state) {
    const int N = 500, P = 50, M = 5;
    const Tgradientdata d = gradientdata(N, P, M);
    const constrained::Tcounts counts{M, P, N, 0};
    setplatformseed(1);
    for (auto _ : state) {
        rda::Trdaresult r;
        rda::rdacompute(counts, d.X, d.Y, makematrix(0, P), r, [](int) { return true; });
        benchmark::DoNotOptimize(r.p);
    }
    state.SetLabel("vegan rda + anova: 0.74 s");
}
BENCHMARK(BM_rda_with_permutations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_dca(benchmark::State& state) {
    const int N = 500, P = 200;
    const Tgradientdata d = gradientdata(N, P, 2);
    TarrayDD dcarr = makematrix(P, N);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= P; ++j)
            dcarr[j][i] = d.Y[i][j];
    const int ira = static_cast<int>(state.range(0));
    for (auto _ : state) {
        dca::Tdca analysis(dcarr, P, N, ira, 26, [] {});
        dca::Tdcaresult r;
        analysis.compute(r);
        benchmark::DoNotOptimize(r.eig[1]);
    }
    state.SetLabel("vegan decorana: 0.021 s");
}
BENCHMARK(BM_dca)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
