// Saving and opening a native data file of 100 000 rows and 50 columns; opening a damaged file of
// many chart lines, and a file whose rows leave colour, symbol and name empty.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include "app/formats/nativefile.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/filebytes.h"

#include "bench/guibenchmain.h"
#include "bench/numbersfile.h"

namespace {

constexpr int ROWS = 100000, COLS = 50;

void filldocument(Tdocument& doc) {
    std::vector<QString> texts;
    for (int i = 0; i < 1000; ++i)
        texts.push_back(QString::number(i / 7.0, 'g', 6));
    doc.initializeGrid();
    doc.beginupdate();
    doc.setcolcount(COLS + FIXEDCOLS);
    doc.setrowcount(ROWS + FIXEDROWS);
    for (int c = FIXEDCOLS; c < COLS + FIXEDCOLS; ++c) {
        doc.setcell(c, 1, QStringLiteral("-"));
        doc.setcell(c, 2, QStringLiteral("Var%1").arg(c - 3));
    }
    for (int r = FIXEDROWS; r < ROWS + FIXEDROWS; ++r) {
        doc.setcell(1, r, QStringLiteral("Black"));
        doc.setcell(2, r, QStringLiteral("Dot"));
        doc.setcell(3, r, QString::number(r - 2));
        for (int c = FIXEDCOLS; c < COLS + FIXEDCOLS; ++c)
            doc.setcell(c, r, texts[static_cast<size_t>((r * 31 + c * 17) % 1000)]);
    }
    doc.endupdate();
}

struct Fixture {
    Fixture() {
        filldocument(doc);
        file = dir.filePath("big.dat");
        QString error;
        savefile(
            file, [&](QIODevice& out) { return writetavo(out, doc, {}); }, error);
    }
    QTemporaryDir dir;
    Tdocument doc;
    QString file;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_savenative_100000x50(benchmark::State& state) {
    Fixture& f = fixture();
    const QString target = f.dir.filePath("saved.dat");
    for (auto _ : state) {
        QString error;
        const bool ok = savefile(
            target, [&](QIODevice& out) { return writetavo(out, f.doc, {}); }, error);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * QFile(target).size());
}
BENCHMARK(BM_savenative_100000x50)->Unit(benchmark::kMillisecond);

void BM_opennative_100000x50(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile in(f.file);
        in.open(QIODevice::ReadOnly);
        const Tfilebytes content = readfilebytes(in);
        Tstageddocument staged;
        staged.grid.initializeGrid();
        readtavofile(staged, f.file, content.bytes());
        staged.grid.fixgrid();
        benchmark::DoNotOptimize(staged.grid.cell(FIXEDCOLS, FIXEDROWS));
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.file).size());
}
BENCHMARK(BM_opennative_100000x50)->Unit(benchmark::kMillisecond);

// Reads a native file (reader and fixgrid) in every iteration; the document goes outside the
// measured time.
void readnativeeach(benchmark::State& state, const QString& file) {
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const Tfilebytes content = readfilebytes(in);
        Tstageddocument staged;
        staged.grid.initializeGrid();
        readtavofile(staged, file, content.bytes());
        staged.grid.fixgrid();
        benchmark::DoNotOptimize(staged.grid.cell(FIXEDCOLS, FIXEDROWS));
        state.PauseTiming();
        {
            Tstageddocument gone;
            gone.grid.swapcontent(staged.grid);
        }
        state.ResumeTiming();
    }
}

// Opening the native file of the text import benchmark's numbers (100 000 rows of 50 numbers with
// six decimals): the same cells as the peer reads from the text file (bench/peers.py).
void BM_opennative_numbers_100000x50(benchmark::State& state) {
    static const QString file = writenumbersfile(QStringLiteral("numbers.dat"), ROWS, COLS, true);
    readnativeeach(state, file);
    state.SetBytesProcessed(state.iterations() * QFile(file).size());
}
BENCHMARK(BM_opennative_numbers_100000x50)->Unit(benchmark::kMillisecond);

// The whole of File > Open on the main window: read, take over, show in the grid.
void BM_openfile_mainwindow_100000x50(benchmark::State& state) {
    Fixture& f = fixture();
    TmainForm form;
    for (auto _ : state) {
        form.openfile(f.file);
        benchmark::DoNotOptimize(form.document().rowcount());
    }
    if (form.document().rowcount() != ROWS + FIXEDROWS)
        state.SkipWithError("the file was not opened");
}
BENCHMARK(BM_openfile_mainwindow_100000x50)->Unit(benchmark::kMillisecond);

// The peak resident size of the process since the last reset, in bytes (Linux).
int64_t peakresident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Resets the peak resident size to the present one.
void resetpeakresident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// File > Open of the file on the main window in every iteration, with the process's peak resident
// size while it opens (counter peak_MB).
void openmeasured(benchmark::State& state, TmainForm& form, const QString& file) {
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetpeakresident();
        state.ResumeTiming();
        form.openfile(file);
        peak = std::max(peak, peakresident());
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}

// File > Open of a large native file (200 000 rows of 200 numbers, about 390 MB) on the main
// window, with the process's peak resident size while it opens.
void BM_openfile_mainwindow_200000x200(benchmark::State& state) {
    QTemporaryDir dir;
    const QString file = dir.filePath("large.dat");
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        QByteArray line = ":\t\t\t";
        for (int c = 0; c < 200; ++c)
            line += "-\t";
        line += "\n\t\t\t";
        for (int c = 0; c < 200; ++c)
            line += "V" + QByteArray::number(c) + '\t';
        out.write(line + '\n');
        for (int r = 1; r <= 200000; ++r) {
            line = "Black\tDot\tSample " + QByteArray::number(r) + '\t';
            for (int c = 0; c < 200; ++c)
                line += QByteArray::number((r * 7919 + c * 104729) % 1000003 / 1000.0, 'f', 3) + '\t';
            out.write(line + '\n');
        }
    }
    TmainForm form;
    openmeasured(state, form, file);
    if (form.document().rowcount() != 200000 + FIXEDROWS)
        state.SkipWithError("the file was not opened");
}
BENCHMARK(BM_openfile_mainwindow_200000x200)->Unit(benchmark::kMillisecond)->Iterations(1);

// A damaged native file: the first block of a small document with a stratigraphic chart (four
// grid lines, the chart line and two panel lines) repeated blocks times. Every chart line takes the
// chart's columns from the grid read so far.
void BM_opennative_repeatedchartblocks(benchmark::State& state) {
    const QByteArray block = ":\t\t\t-\t-\t-\t-\t-\t-\t\n"
                             "\t\t\tDepth\tTaxon A\tTaxon B\tTaxon C\tTaxon D\tTaxon E\t\n"
                             "Black\tDot\tSample 1\t10.5\t0.125\t3.25\t7.5\t12\t0.75\t\n"
                             "Black\tDot\tSample 2\t20.25\t0.25\t4.125\t1.5\t9\t0.5\t\n"
                             "<stratchart 375 0 20 0 \"Segoe UI\" 9 11 >\n"
                             "<stratpanel 100 \"A\" 0 1 1 0 0 0 100  >\n"
                             "<stratpanel 100 \"B to E\" 0 2 5 5 0 0 100  >\n";
    const QByteArray content = block.repeated(state.range(0));
    for (auto _ : state) {
        Tstageddocument staged;
        staged.grid.initializeGrid();
        readtavofile(staged, QStringLiteral("damaged.dat"), content);
        staged.grid.fixgrid();
        benchmark::DoNotOptimize(staged.chart->columnnames.size());
    }
    state.counters["file_MB"] = static_cast<double>(content.size()) / (1 << 20);
}
BENCHMARK(BM_opennative_repeatedchartblocks)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(30000)
    ->Unit(benchmark::kMillisecond);

// A native file of 300 000 rows of 20 numbers (about 70 MB) whose rows give colour, symbol and
// name, or leave those three cells empty for the reader and fixgrid to fill.
QString attributesfile(bool named) {
    static QString files[2];
    QString& file = files[named ? 1 : 0];
    if (file.isEmpty())
        file = writenumbersfile(named ? QStringLiteral("named.dat") : QStringLiteral("unnamed.dat"), 300000, 20, true,
                                named);
    return file;
}

// Reading it (reader and fixgrid).
void BM_opennative_300000x20(benchmark::State& state) {
    readnativeeach(state, attributesfile(state.range(0) != 0));
    state.SetLabel(state.range(0) != 0 ? "named rows" : "rows without colour, symbol and name");
}
BENCHMARK(BM_opennative_300000x20)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// File > Open of it on the main window, with the process's peak resident size while it opens (run
// each alone, --benchmark_filter=.../1/ and .../0/, so that neither sees the other's memory).
void BM_openfile_mainwindow_300000x20(benchmark::State& state) {
    TmainForm form;
    openmeasured(state, form, attributesfile(state.range(0) != 0));
    if (form.document().rowcount() != 300000 + FIXEDROWS || form.document().cell(3, 300002) != "300000")
        state.SkipWithError("the file was not opened");
    state.SetLabel(state.range(0) != 0 ? "named rows" : "rows without colour, symbol and name");
}
BENCHMARK(BM_openfile_mainwindow_300000x20)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
