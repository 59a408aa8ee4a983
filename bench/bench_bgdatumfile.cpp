// A BG datum range file at a real size: 50 sections of 200 levels, 500 taxa each with a range in
// every section, from its bytes to a filled staged presence-absence table.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "app/document.h"
#include "app/formats/bgdatumfile.h"
#include "app/formats/staging.h"
#include "platform/dialogs.h"

#include "bench/guibenchmain.h"

namespace {

const QByteArray& datumfile() {
    static const QByteArray content = [] {
        QByteArray text = "DATUM TITLE \"benchmark\"\n";
        uint32_t x = 12345;
        for (int s = 1; s <= 50; ++s) {
            text += "SECTION S" + QByteArray::number(s) + " levels 1 to 200\n";
            for (int t = 1; t <= 500; ++t) {
                x = x * 1664525u + 1013904223u;
                const int fad = 1 + static_cast<int>((x >> 16) % 200);
                x = x * 1664525u + 1013904223u;
                const int lad = fad + static_cast<int>((x >> 16) % (201 - fad));
                text += "taxon" + QByteArray::number(t) + ' ' + QByteArray::number(fad) + '-' +
                        QByteArray::number(lad) + '\n';
            }
        }
        return text;
    }();
    return content;
}

void BM_bgdatumread_50x200x500(benchmark::State& state) {
    const QByteArray& content = datumfile();
    for (auto _ : state) {
        Tstageddocument staged;
        staged.grid.initializeGrid();
        benchmark::DoNotOptimize(ReadBgDatumFile(staged, QStringLiteral("/nonexistent/bench.dat"), content));
    }
}
BENCHMARK(BM_bgdatumread_50x200x500)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
