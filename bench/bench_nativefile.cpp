// Saving and opening a native data file of 100 000 rows and 50 columns.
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

// Opening the native file of the text import benchmark's numbers (100 000 rows of 50 numbers with
// six decimals): the same cells as the peer reads from the text file (bench/peers.py).
void BM_opennative_numbers_100000x50(benchmark::State& state) {
    static const QString file = writenumbersfile(QStringLiteral("numbers.dat"), ROWS, COLS, true);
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
            // The document goes outside the measured time.
            Tstageddocument gone;
            gone.grid.swapcontent(staged.grid);
        }
        state.ResumeTiming();
    }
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
    int64_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetpeakresident();
        state.ResumeTiming();
        form.openfile(file);
        peak = std::max(peak, peakresident());
    }
    if (form.document().rowcount() != 200000 + FIXEDROWS)
        state.SkipWithError("the file was not opened");
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
}
BENCHMARK(BM_openfile_mainwindow_200000x200)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
