// Procrustes superimposition of 500 specimens of 40 landmarks in 2D and 3D: noisy copies of one
// configuration, turned, scaled and moved.
#include <benchmark/benchmark.h>

#include <cmath>

#include "app/landmarks.h"

namespace {

constexpr int specimens = 500, landmarks = 40;

// Row i holds specimen i, its landmarks one after another with d coordinates each, counted from
// column 1: in 3D, landmark l = 1 takes columns 4 to 6.
TarrayDD landmarkset(int d) {
    const int m = landmarks * d;
    TarrayDD a = makematrix(specimens, m);
    uint32_t state = 12345;
    auto uniform = [&state] {
        // The unsigned product wraps at 2^32 by design; dividing by 2^32 and subtracting 0.5 gives
        // values from -0.5 up to but not including 0.5.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state) / 4294967296.0 - 0.5;
    };
    for (int i = 1; i <= specimens; ++i) {
        // Angles lie within 3 radians either way, scales between 0.5 and 1.5, shifts within 5.
        const double angle = 6.0 * uniform(), scale = 1.0 + uniform(), shift = 10.0 * uniform();
        const double c = std::cos(angle), s = std::sin(angle);
        for (int l = 0; l < landmarks; ++l) {
            double p[3];
            for (int ax = 0; ax < d; ++ax)
                p[ax] = std::sin(1.7 * l + ax) + 0.05 * uniform();
            // The turn is in the x-y plane only, so in 3D the third coordinate is merely scaled
            // and moved.
            const double x = c * p[0] - s * p[1], y = s * p[0] + c * p[1];
            a[static_cast<size_t>(i)][static_cast<size_t>(l * d + 1)] = scale * x + shift;
            a[static_cast<size_t>(i)][static_cast<size_t>(l * d + 2)] = scale * y - shift;
            if (d == 3)
                a[static_cast<size_t>(i)][static_cast<size_t>(l * d + 3)] = scale * p[2] + shift;
        }
    }
    return a;
}

void BM_procrustes(benchmark::State& state) {
    const int d = static_cast<int>(state.range(0));
    const TarrayDD source = landmarkset(d);
    Tprocrustesoptions options;
    options.dims = d;
    TarrayD cs;
    for (auto _ : state) {
        // The fit gets a new copy on each pass, so it always starts from the unaligned specimens.
        TarrayDD a = source;
        benchmark::DoNotOptimize(procrustesfit(a, specimens, landmarks * d, options, cs));
    }
}
BENCHMARK(BM_procrustes)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
