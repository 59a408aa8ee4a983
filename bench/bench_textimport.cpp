// Text and spreadsheet files at real sizes: a 100 000 x 50 tab-separated file from disk to a filled
// document (the peer: data.table::fread(file, nThread = 1) on the same file), Excel write and read
// of 65 000 x 50, and the text export of 100 000 x 50.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "app/document.h"
#include "app/formats/textimport.h"
#include "app/formats/textexport.h"
#include "app/formats/xlsfile.h"
#include "platform/dialogs.h"

#include "bench/guibenchmain.h"

namespace {

QTemporaryDir& workdir() {
    static QTemporaryDir dir(QStringLiteral("/tmp/bench_textimport-XXXXXX"));
    return dir;
}

// 100 000 lines of 50 numbers with 6 decimals under a header line, written once. The file stays
// (its name is printed) so that the peer can read the same bytes.
QString textfile() {
    static const QString name = [] {
        const QString file = workdir().filePath("numbers.txt");
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        QByteArray text;
        for (int c = 1; c <= 50; ++c)
            text += (c > 1 ? "\tV" : "V") + QByteArray::number(c);
        text += '\n';
        uint32_t x = 12345;
        char number[32];
        for (int r = 0; r < 100000; ++r) {
            for (int c = 0; c < 50; ++c) {
                x = x * 1103515245u + 12345u;
                const int n = std::snprintf(number, sizeof number, "%.6f", (x >> 8) / 65536.0 - 64.0);
                if (c > 0)
                    text += '\t';
                text.append(number, n);
            }
            text += '\n';
            if (text.size() > (1 << 22)) {
                f.write(text);
                text.clear();
            }
        }
        f.write(text);
        std::fprintf(stderr, "text file: %s\n", qPrintable(file));
        return file;
    }();
    return name;
}

void BM_textimport_100000x50(benchmark::State& state) {
    const QString file = textfile();
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const Ttextlines lines = loadtextlines(in.readAll());
        Tdocument staged, shown;
        // Only data cells: every line is a row, every field a data cell.
        importtext(lines, {4, 3}, Tseparator::Tab, staged);
        shown.swapcontent(staged);
        benchmark::DoNotOptimize(shown.cell(53, 100002));
        state.PauseTiming();
        {
            // The documents go outside the measured time.
            Tdocument gone;
            gone.swapcontent(shown);
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFile(file).size());
}
BENCHMARK(BM_textimport_100000x50)->Unit(benchmark::kMillisecond)->MinTime(2);

// The parts of it: reading and decoding the file into lines, and laying the lines into the grid.
void BM_textdecode_100000x50(benchmark::State& state) {
    const QString file = textfile();
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const Ttextlines lines = loadtextlines(in.readAll());
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_textdecode_100000x50)->Unit(benchmark::kMillisecond);

void BM_textlayout_100000x50(benchmark::State& state) {
    QFile in(textfile());
    in.open(QIODevice::ReadOnly);
    const Ttextlines lines = loadtextlines(in.readAll());
    for (auto _ : state) {
        Tdocument staged;
        importtext(lines, {4, 3}, Tseparator::Tab, staged);
        benchmark::DoNotOptimize(staged.cell(53, 100002));
        state.PauseTiming();
        {
            Tdocument gone;
            gone.swapcontent(staged);
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_textlayout_100000x50)->Unit(benchmark::kMillisecond);

void filled(Tdocument& doc, int rows, int cols) {
    doc.setcolcount(cols + FIXEDCOLS);
    doc.setrowcount(rows + FIXEDROWS);
    doc.beginupdate();
    for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r)
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c)
            doc.setcell(c, r, QString::number((r * 31 + c * 17) % 100003 / 7.0, 'f', 6));
    doc.endupdate();
}

Tdocument& xlsdocument() {
    static Tdocument doc;
    static const bool made = (filled(doc, 65000, 50), true);
    Q_UNUSED(made);
    return doc;
}

void BM_xlswrite_65000x50(benchmark::State& state) {
    Tdocument& doc = xlsdocument();
    for (auto _ : state) {
        QFile out(workdir().filePath("written.xls"));
        out.open(QIODevice::WriteOnly);
        QString error;
        benchmark::DoNotOptimize(writexls(out, doc, {FIXEDCOLS, FIXEDROWS}, error));
    }
}
BENCHMARK(BM_xlswrite_65000x50)->Unit(benchmark::kMillisecond);

void BM_xlsread_65000x50(benchmark::State& state) {
    Tdocument& doc = xlsdocument();
    const QString file = workdir().filePath("read.xls");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QString error;
        writexls(out, doc, {FIXEDCOLS, FIXEDROWS}, error);
    }
    for (auto _ : state) {
        Tdocument grid;
        grid.initializeGrid();
        readxls(grid, file, {4, 3});
        benchmark::DoNotOptimize(grid.cell(53, 65002));
    }
}
BENCHMARK(BM_xlsread_65000x50)->Unit(benchmark::kMillisecond);

void BM_textexport_100000x50(benchmark::State& state) {
    static Tdocument doc;
    if (doc.rowcount() < 100000)
        filled(doc, 100000, 50);
    for (auto _ : state) {
        QFile out(workdir().filePath("export.txt"));
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(writetextgrid(out, doc));
    }
}
BENCHMARK(BM_textexport_100000x50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
