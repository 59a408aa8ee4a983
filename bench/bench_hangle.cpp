// Hangle outline analysis at real sizes: 500 outlines of 400 points through the fit and the
// transform, and the two matchings of starting points over 200 outlines.
#include <benchmark/benchmark.h>

#include <cmath>

#include "analyses/morphometrics/hangle.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Outline m of np points: a lobed, slightly irregular closed curve starting at point m.
TarrayD outline(int m, int np) {
    // Element 0 is a spare, so point p (from 0) has x at 2p + 1 and y at 2p + 2, and size() - 1 is
    // the number of coordinates.
    TarrayD v(1, 0.0);
    for (int p = 0; p < np; ++p) {
        // The shift wraps round: with m = 3 and np = 200, point 0 lies at 3/200 of the turn and
        // point 197 at angle 0.
        const double t = 2 * pi * ((p + m) % np) / np;
        // The last term is a repeatable irregularity of 0 to 0.012 made without a random
        // generator. The radius stays above 0.74, so the curve never passes through the centre.
        const double r = 1 + 0.2 * std::cos(2 * t + 0.01 * m) + 0.05 * std::sin(5 * t) + 0.001 * ((p * 7919 + m) % 13);
        v.push_back(r * std::cos(t));
        v.push_back(r * std::sin(t));
    }
    return v;
}

// Fills rows 1 to M with the coefficients that both matching benchmarks start from.
void store(int M, TarrayDD& re, TarrayDD& im) {
    re.assign(size_t(M) + 1, TarrayD(511, 0.0));
    im = re;
    TarrayD angle, r, i;
    hangle::Tnotices notices;
    for (int m = 1; m <= M; ++m) {
        const TarrayD v = outline(m, 200);
        int winding = 0;
        hangle::SUBFIT(v, int(v.size()) - 1, 0, angle, winding, notices, "b");
        hangle::SUBPOS(0, angle, r, i, notices, "b");
        // Coefficients from 3 on move down by two, 3 going to column 1. The rows have 511
        // elements, so NCOEFF may not exceed 512.
        for (int k = 3; k <= hangle::NCOEFF; ++k) {
            re[size_t(m)][size_t(k - 2)] = r[size_t(k)];
            im[size_t(m)][size_t(k - 2)] = i[size_t(k)];
        }
    }
}

// One iteration covers all 500 outlines; divide by 500 for the time of one. The fit must precede
// the transform, which reads its angle.
void BM_hangle_fit_500x400(benchmark::State& state) {
    std::vector<TarrayD> outlines;
    for (int m = 1; m <= 500; ++m)
        outlines.push_back(outline(m, 400));
    TarrayD angle, re, im;
    for (auto _ : state) {
        hangle::Tnotices notices;
        for (const TarrayD& v : outlines) {
            int winding = 0;
            hangle::SUBFIT(v, int(v.size()) - 1, 5, angle, winding, notices, "b");
            hangle::SUBPOS(2, angle, re, im, notices, "b");
        }
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_hangle_fit_500x400)->Unit(benchmark::kMillisecond);

void BM_hangle_hmatch_200(benchmark::State& state) {
    TarrayDD re, im;
    store(200, re, im);
    for (auto _ : state) {
        // Each pass matches new copies, so changes made to r and i can't reach the next pass; the
        // copying is part of the time.
        TarrayDD r = re, i = im;
        hangle::HMATCH(200, r, i, {});
        benchmark::DoNotOptimize(r.data());
    }
}
// A single pass is timed, so the figure is one measurement and not an average.
BENCHMARK(BM_hangle_hmatch_200)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_hangle_htree_200(benchmark::State& state) {
    TarrayDD re, im;
    store(200, re, im);
    for (auto _ : state) {
        TarrayDD r = re, i = im;
        hangle::HTREE(200, r, i, {});
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(BM_hangle_htree_200)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
