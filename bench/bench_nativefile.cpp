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

#include "bench/guibenchmain.h"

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
        const QByteArray content = in.readAll();
        Tstageddocument staged;
        staged.grid.initializeGrid();
        readtavofile(staged, f.file, content);
        staged.grid.fixgrid();
        benchmark::DoNotOptimize(staged.grid.cell(FIXEDCOLS, FIXEDROWS));
    }
    state.SetBytesProcessed(state.iterations() * QFile(f.file).size());
}
BENCHMARK(BM_opennative_100000x50)->Unit(benchmark::kMillisecond);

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

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
