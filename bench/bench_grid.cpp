// The main grid at real sizes: painting one screen of a 100 000 x 100 document (plain, with
// decimals, with binary squares and bands), scrolling through it, pasting 10 000 x 10 cells, and
// splitting 1 MB of clipboard text of several kinds.
#include <benchmark/benchmark.h>

#include <memory>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "app/clipboardtext.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"

#include "bench/guibenchmain.h"

namespace {

void filldocument(Tdocument& doc, int rows, int cols) {
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back(QString::number(i / 7.0));
        return t;
    }();
    doc.initializeGrid();
    doc.beginupdate();
    doc.setrowcount(rows + FIXEDROWS);
    doc.setcolcount(cols + FIXEDCOLS);
    for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r) {
        doc.setcell(1, r, QStringLiteral("Red"));
        doc.setcell(2, r, Tdocument::symbolnames()[r % 16]);
        doc.setcell(3, r, QStringLiteral("Sample %1").arg(r - 2));
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c)
            doc.setcell(c, r, texts[static_cast<size_t>((r * 31 + c * 17) % 1000)]);
    }
    for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c) {
        doc.setcell(c, 1, Tdocument::columntypes()[c % 6]);
        doc.settypepicture(c, typepicturename(doc.cell(c, 1)));
    }
    doc.endupdate();
}

struct Screen {
    Screen() : grid(&doc) {
        filldocument(doc, 100000, 100);
        grid.resize(1280, 900);
        grid.show();
        QApplication::processEvents();
        grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum() / 2);
        QApplication::processEvents();
    }
    Tdocument doc;
    TmainGrid grid;
    QImage image{1280, 900, QImage::Format_ARGB32_Premultiplied};
};

// Made by the first benchmark that paints and released before the application ends (a widget
// must not outlive it).
std::unique_ptr<Screen>& screenslot() {
    static std::unique_ptr<Screen> s;
    return s;
}

Screen& screen() {
    if (!screenslot())
        screenslot() = std::make_unique<Screen>();
    return *screenslot();
}

// Arg: 0 plain, 1 two decimals, 2 binary squares and bands.
void BM_paintscreen_100000x100(benchmark::State& state) {
    Screen& s = screen();
    s.grid.decimals = state.range(0) == 1 ? 2 : -1;
    s.grid.binarysquares = state.range(0) == 2;
    s.grid.setAlternatingRowColors(state.range(0) == 2);
    for (auto _ : state) {
        QPainter p(&s.image);
        s.grid.render(&p);
        p.end();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    s.grid.decimals = -1;
    s.grid.binarysquares = false;
    s.grid.setAlternatingRowColors(false);
}
BENCHMARK(BM_paintscreen_100000x100)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// One page down and a repaint, as when the user scrolls.
void BM_scrollpage_100000x100(benchmark::State& state) {
    Screen& s = screen();
    QScrollBar* bar = s.grid.verticalScrollBar();
    for (auto _ : state) {
        int v = bar->value() + bar->pageStep();
        if (v >= bar->maximum())
            v = 0;
        bar->setValue(v);
        QPainter p(&s.image);
        s.grid.render(&p);
        p.end();
        benchmark::DoNotOptimize(s.image.constBits());
    }
}
BENCHMARK(BM_scrollpage_100000x100)->Unit(benchmark::kMillisecond);

// A row name of a million characters on screen: paint, and a click on its cell (the header sizes
// itself again).
void BM_longrowname_paintandclick(benchmark::State& state) {
    Screen& s = screen();
    const int row = s.grid.rowAt(s.grid.viewport()->height() / 2) + 1;
    const QString old = s.doc.cell(3, row);
    s.doc.setcell(3, row, QString(u'x').repeated(1'000'000));
    for (auto _ : state) {
        s.grid.setCurrentIndex(s.grid.model()->index(row - 1, 2));
        s.grid.verticalHeader()->updateGeometry();
        benchmark::DoNotOptimize(s.grid.verticalHeader()->sizeHint());
        QPainter p(&s.image);
        s.grid.render(&p);
        p.end();
        benchmark::DoNotOptimize(s.image.constBits());
    }
    s.doc.setcell(3, row, old);
}
BENCHMARK(BM_longrowname_paintandclick)->Unit(benchmark::kMillisecond);

// Pastes text at cell (4, 3) of a fresh grid, timing the paste only.
void pasteinto(benchmark::State& state, const QString& text) {
    TmainForm form;
    for (auto _ : state) {
        state.PauseTiming();
        form.initializeGrid();
        form.maingrid()->setfocusedcell(4, 3);
        state.ResumeTiming();
        form.pastetext(text);
        benchmark::DoNotOptimize(form.document().rowcount());
    }
}

void BM_paste_10000x10(benchmark::State& state) {
    QString text;
    for (int r = 0; r < 10000; ++r) {
        for (int c = 0; c < 10; ++c) {
            if (c > 0)
                text += u'\t';
            text += QString::number(r * 10 + c);
        }
        text += QLatin1String("\r\n");
    }
    pasteinto(state, text);
}
BENCHMARK(BM_paste_10000x10)->Unit(benchmark::kMillisecond)->Iterations(5);

// About 1 MB (2^20 characters) of clipboard text of one kind, made by repeating a line.
QString megabyteof(const QString& line) {
    QString text;
    text.reserve((1 << 20) + line.size());
    while (text.size() < (1 << 20))
        text += line;
    return text;
}

// Kinds of clipboard text: lines that begin with an unclosed quote, plain numbers, copied cells in
// quotes holding line breaks, quotes only, and cells whose quote closes only at the very end.
const std::vector<QString>& clipboardkinds() {
    static const std::vector<QString> kinds = {
        megabyteof(QStringLiteral("\"5 ft\t2\r\n")),
        megabyteof(QStringLiteral("5 ft\t2\r\n")),
        megabyteof(QStringLiteral("\"a\nb\"\t\"c\"\"d\"\r\n")),
        megabyteof(QStringLiteral("\"")),
        megabyteof(QStringLiteral("\"\"x\t\"y\n")) + u'"',
    };
    return kinds;
}

void BM_splitclipboard_1MB(benchmark::State& state) {
    const QString& text = clipboardkinds()[static_cast<size_t>(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(splitclipboard(text).size());
}
BENCHMARK(BM_splitclipboard_1MB)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The whole paste of 1 MB of lines that begin with an unclosed quote (131 072 lines of 2 cells),
// and of the same lines without the quote.
void BM_paste_1MB(benchmark::State& state) { pasteinto(state, clipboardkinds()[static_cast<size_t>(state.range(0))]); }
BENCHMARK(BM_paste_1MB)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return runguibenchmarks(argc, argv, [] { screenslot().reset(); });
}
