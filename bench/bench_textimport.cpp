// Text and spreadsheet files at real sizes: a 100 000 x 50 tab-separated file from disk to a filled
// document (the peer: data.table::fread(file, nThread = 1) on the same file, bench/peers.py),
// Excel write and read of 65 000 x 50, the text export of 100 000 x 50, and File > Open through the
// import dialog, with the memory it takes, of text files of about 200 MB (one with a byte-order
// mark) and of one line of 100 MB.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

#include "app/document.h"
#include "app/formats/textexport.h"
#include "app/formats/textimport.h"
#include "app/formats/xlsfile.h"
#include "app/importfileUnit.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/filebytes.h"

#include "bench/guibenchmain.h"
#include "bench/numbersfile.h"

namespace {

QString textfile() {
    static const QString name = writenumbersfile(QStringLiteral("numbers.txt"), 100000, 50, false);
    return name;
}

void BM_textimport_100000x50(benchmark::State& state) {
    const QString file = textfile();
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const Ttextlines lines = loadtextlines(readfilebytes(in));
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
BENCHMARK(BM_textimport_100000x50)->Unit(benchmark::kMillisecond);

// The parts of it: reading and decoding the file into lines, and laying the lines into the grid.
void BM_textdecode_100000x50(benchmark::State& state) {
    const QString file = textfile();
    for (auto _ : state) {
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        const Ttextlines lines = loadtextlines(readfilebytes(in));
        benchmark::DoNotOptimize(lines.size());
    }
}
BENCHMARK(BM_textdecode_100000x50)->Unit(benchmark::kMillisecond);

void BM_textlayout_100000x50(benchmark::State& state) {
    QFile in(textfile());
    in.open(QIODevice::ReadOnly);
    const Ttextlines lines = loadtextlines(readfilebytes(in));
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
        QFile out(benchfolder().filePath("written.xls"));
        out.open(QIODevice::WriteOnly);
        QString error;
        benchmark::DoNotOptimize(writexls(out, doc, {FIXEDCOLS, FIXEDROWS}, error));
    }
}
BENCHMARK(BM_xlswrite_65000x50)->Unit(benchmark::kMillisecond);

void BM_xlsread_65000x50(benchmark::State& state) {
    Tdocument& doc = xlsdocument();
    const QString file = benchfolder().filePath("read.xls");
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
        QFile out(benchfolder().filePath("export.txt"));
        out.open(QIODevice::WriteOnly);
        benchmark::DoNotOptimize(writetextgrid(out, doc));
    }
}
BENCHMARK(BM_textexport_100000x50)->Unit(benchmark::kMillisecond);

// A size from /proc/self/status in kilobytes (Linux): "VmHWM:" the peak resident size since the
// last reset, "VmRSS:" the present one.
int64_t residentkb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resets the peak resident size to the present one.
void resetpeakresident() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A large file of rows x cols numbers with the given decimals, tab-separated, written in pieces.
QString largefile(const QString& name, int rows, int cols, int decimals, double scale) {
    const QString file = benchfolder().filePath(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    QByteArray text;
    uint32_t x = 2024;
    char number[32];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            x = x * 1103515245u + 12345u;
            const int n = std::snprintf(number, sizeof number, "%.*f", decimals, (x >> 8) / 16777216.0 * scale);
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
    return file;
}

// File > Open of a large text file on the shown main window, through the import dialog ("Only
// data cells" both ways, tab), with the process's peak resident size while it opens and the
// resident size it settles at once the dialog is gone, both also as multiples of the file's size.
void importlarge(benchmark::State& state, const QString& file) {
    registerappforms();
    TmainForm form;
    form.show();
    QCoreApplication::processEvents();
    state.counters["before_MB"] = static_cast<double>(residentkb("VmRSS:")) / 1024;
    int64_t peak = 0, steady = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetpeakresident();
        state.ResumeTiming();
        form.openfile(file);
        TimportfileForm* importer = nullptr;
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TimportfileForm*>(w))
                importer = f;
        if (!importer) {
            state.SkipWithError("the import dialog did not open");
            return;
        }
        importer->groups.norowRadio->setChecked(true);
        importer->groups.nocolumnRadio->setChecked(true);
        importer->okButtonClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        peak = std::max(peak, residentkb("VmHWM:") * 1024);
        steady = residentkb("VmRSS:") * 1024;
    }
    const double size = static_cast<double>(QFile(file).size());
    state.counters["file_MB"] = size / (1 << 20);
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["steady_MB"] = static_cast<double>(steady) / (1 << 20);
    state.counters["peak_x"] = static_cast<double>(peak) / size;
    state.counters["steady_x"] = static_cast<double>(steady) / size;
    state.counters["rows"] = form.document().rowcount();
}

// About 200 MB: 873 814 lines of 30 numbers.
void BM_textimport_mainwindow_873814x30(benchmark::State& state) {
    importlarge(state, largefile(QStringLiteral("wide.txt"), 873814, 30, 4, 100.0));
}
BENCHMARK(BM_textimport_mainwindow_873814x30)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 200 MB of a tall file: 2 330 169 lines of 10 numbers (23.3 million cells).
void BM_textimport_mainwindow_2330169x10(benchmark::State& state) {
    importlarge(state, largefile(QStringLiteral("tall.txt"), 2330169, 10, 5, 100.0));
}
BENCHMARK(BM_textimport_mainwindow_2330169x10)->Unit(benchmark::kMillisecond)->Iterations(1);

// About 200 MB of the same kind, beginning with a UTF-8 byte-order mark: the mark is passed over, the
// mapped file not copied.
void BM_textimport_mainwindow_873814x30_bom(benchmark::State& state) {
    const QString file = benchfolder().filePath(QStringLiteral("wide-bom.txt"));
    if (!QFile::exists(file)) {
        const QString plain = largefile(QStringLiteral("wide-bom-body.txt"), 873814, 30, 4, 100.0);
        QFile in(plain), out(file);
        in.open(QIODevice::ReadOnly);
        out.open(QIODevice::WriteOnly);
        out.write("\xEF\xBB\xBF");
        while (!in.atEnd())
            out.write(in.read(1 << 22));
        in.close();
        QFile::remove(plain);
    }
    importlarge(state, file);
}
BENCHMARK(BM_textimport_mainwindow_873814x30_bom)->Unit(benchmark::kMillisecond)->Iterations(1);

// A text file of 100 MB on one line without separators: one cell.
QString onelinefile() {
    const QString file = benchfolder().filePath(QStringLiteral("oneline.txt"));
    if (!QFile::exists(file)) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        const QByteArray piece(1 << 20, 'x');
        for (int k = 0; k < 100; ++k)
            out.write(piece);
    }
    return file;
}

void BM_textimport_mainwindow_oneline_100MB(benchmark::State& state) { importlarge(state, onelinefile()); }
BENCHMARK(BM_textimport_mainwindow_oneline_100MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// The import alone (the file mapped, its lines, the document made from them), without the window,
// its undo snapshot and the drawing of the cell, with the peak resident size while it runs.
void BM_textimport_oneline_100MB(benchmark::State& state) {
    const QString file = onelinefile();
    int64_t peak = 0;
    state.counters["before_MB"] = static_cast<double>(residentkb("VmRSS:")) / 1024;
    for (auto _ : state) {
        state.PauseTiming();
        resetpeakresident();
        state.ResumeTiming();
        {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            const Ttextlines lines = loadtextlines(readfilebytes(in));
            Tdocument staged;
            importtext(lines, {4, 3}, Tseparator::Tab, staged);
            benchmark::DoNotOptimize(staged.cellempty(4, 3));
        }
        peak = std::max(peak, residentkb("VmHWM:") * 1024);
    }
    const double size = static_cast<double>(QFile(file).size());
    state.counters["peak_MB"] = static_cast<double>(peak) / (1 << 20);
    state.counters["peak_x"] = static_cast<double>(peak) / size;
}
BENCHMARK(BM_textimport_oneline_100MB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
