// Sequence files at a real size: a FASTA file of 1000 sequences of 10 000 bases in lines of 60,
// from its bytes to a filled staged document, and written back.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>

#include "app/document.h"
#include "app/formats/sequencefile.h"
#include "app/formats/staging.h"
#include "platform/dialogs.h"

#include "bench/guibenchmain.h"

namespace {

// Times the FASTA reader and writer on one shared text. The text is built on the first call and
// kept, so both benchmarks work on the same bytes. The read benchmark parses them into a new
// staged document in each pass; the write benchmark fills one document before timing starts and
// then writes its grid to a fresh memory buffer in each pass.
const QByteArray& fastafile() {
    static const QByteArray content = [] {
        QByteArray text;
        uint32_t x = 12345;
        for (int s = 1; s <= 1000; ++s) {
            text += ">sequence " + QByteArray::number(s) + '\n';
            for (int b = 1; b <= 10000; ++b) {
                x = x * 1664525u + 1013904223u;
                // The letter comes from the top byte of the state, because the low bits of a
                // generator modulo 2^32 repeat after short periods.
                text += "ACGT-N"[(x >> 24) % 6];
                // 10000 is 166 * 60 + 40, so the last line holds 40 letters and needs the second
                // condition to get its line end.
                if (b % 60 == 0 || b == 10000)
                    text += '\n';
            }
        }
        return text;
    }();
    return content;
}

void BM_fastaread_1000x10000(benchmark::State& state) {
    const QByteArray& content = fastafile();
    for (auto _ : state) {
        Tstageddocument staged;
        staged.grid.initializeGrid();
        benchmark::DoNotOptimize(readfastafile(staged, QStringLiteral("bench.fas"), content));
    }
}
BENCHMARK(BM_fastaread_1000x10000)->Unit(benchmark::kMillisecond);

void BM_fastawrite_1000x10000(benchmark::State& state) {
    Tstageddocument staged;
    staged.grid.initializeGrid();
    readfastafile(staged, QStringLiteral("bench.fas"), fastafile());
    for (auto _ : state) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(writefasta(out, staged.grid));
    }
}
BENCHMARK(BM_fastawrite_1000x10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
