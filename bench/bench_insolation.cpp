// The insolation series at its largest: monthly means from -250 to 0 myr at 1000-year steps
// (250 001 rows), the reading of a synthetic orbital file included, at the equator and at 75 N in
// "21. April - 20. May" (polar day begins within the month).
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "analyses/timeseries/insolation.h"
#include "analyses/timeseries/orbital.h"
#include "tests/analyses/timeseries/orbitalfile.h"

namespace {

const std::string& orbitalfile() {
    static QTemporaryDir dir;
    static const std::string path = writeorbitalfile(dir, "orbit.txt", 250200);
    return path;
}

void monthlymeans(benchmark::State& state) {
    const std::string& path = orbitalfile();
    Tinsolrequest request;
    request.start = -250;
    request.end = 0;
    request.kind = state.range(0) == 0 ? Tinsolkind::annual : Tinsolkind::month;
    request.month = static_cast<int>(state.range(0));
    request.phi = static_cast<double>(state.range(1)) * 3.141592653589793 / 180;
    for (auto _ : state) {
        Torbitalreader reader;
        if (!reader.transbin(path, request.start, request.end).empty())
            state.SkipWithError("orbital file not read");
        const Tinsolseries s = insolationseries(reader, request);
        benchmark::DoNotOptimize(s.w.data());
    }
}
// Month 0: the mean annual insolation, which costs little beyond reading and interpolation.
BENCHMARK(monthlymeans)->Args({0, 0})->Args({1, 0})->Args({5, 75})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
