// Stratigraphic chart: one whole redraw of 10 panels of 100 000 rows each, to the bitmap alone and
// with the SVG or PDF document written in the same pass.

#include <cmath>
#include <random>

#include "analyses/stratigraphy/stratchart.h"
#include "bench/guibenchmain.h"

namespace {

// Ten panels, one per type in turn (Zones over a text column), over 100 000 rows.
struct Tbenchchart {
    Tstratchartmodel chart;
    // The drawer is constructed with the chart, so chart must stay declared before it: members are
    // initialized in the order of declaration.
    Tstratchartdraw draw{chart};
    // With a negative onlytype the chart gets ten panels of types 0 to 7, then 0 and 1 again;
    // otherwise it gets a single panel of the given type.
    explicit Tbenchchart(int onlytype = -1) {
        const int rows = 100000;
        chart.columns = std::make_unique<Tcolumns>();
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(0, 10);
        // Appends a column and its name together, so that an index means the same column in both
        // lists. The order of the calls below fixes the indices: depth 0, a 1, b 2, zone 3.
        auto add = [&](const char* name, bool text) {
            auto c = std::make_unique<Tcolumn>();
            c->name = name;
            c->datatype = text ? "String" : "-";
            c->nall = rows;
            // Text is stored from index 0, numbers from index 1. The zone name changes every 1000
            // rows, so 100 000 rows use the first 100 entries.
            if (text)
                for (int i = 0; i < rows; ++i)
                    c->strings.push_back(stratzones()[static_cast<size_t>(i / 1000) % 175].name);
            else {
                c->vec.assign(rows + 1, 0.0);
                // The name's first letter selects the content: depth falls evenly from 999.99 in
                // row 1 to 0 in the last row, while the other columns get random values from 0 to
                // 10.
                for (int i = 1; i <= rows; ++i)
                    c->vec[static_cast<size_t>(i)] = name[0] == 'd' ? (rows - i) * 0.01 : u(rng);
            }
            chart.columns->columnlist.push_back(std::move(c));
            chart.columnnames.append(QString::fromLatin1(name));
        };
        add("depth", false);
        add("a", false);
        add("b", false);
        add("zone", true);
        for (int k = 0; k < (onlytype < 0 ? 10 : 1); ++k) {
            chart.addgraph();
            Tspanel& p = chart.graphs.back();
            p.typecombo = onlytype < 0 ? k % 8 : onlytype;
            // Type 7 reads the text column 3 for both choices. Types 5 and 6 pair columns 1 and 2,
            // and the lower types use column 1 twice.
            p.dataCombo = p.typecombo == 7 ? 3 : 1;
            p.data2combo = p.typecombo == 7 ? 3 : (p.typecombo >= 5 ? 2 : 1);
            p.levelsCheck = k == 0;
            p.titleEdit = QStringLiteral("Panel %1").arg(k);
        }
        // The levels 0 to 1000 enclose the whole depth column, so no row falls outside them.
        chart.bottomlevel = 0;
        chart.toplevel = 1000;
        // The first drawing happens here, outside the timed loops that build on this object.
        draw.redrawchart(true);
    }
};

void BM_stratchart_bitmap(benchmark::State& state) {
    Tbenchchart b;
    for (auto _ : state) {
        b.draw.redrawchart(false);
        benchmark::DoNotOptimize(b.draw.bitmap.constBits());
    }
}

// One panel of one type to the bitmap (the type is the argument).
void BM_stratchart_type(benchmark::State& state) {
    Tbenchchart b(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        b.draw.redrawchart(false);
        benchmark::DoNotOptimize(b.draw.bitmap.constBits());
    }
}

void BM_stratchart_svg(benchmark::State& state) {
    Tbenchchart b;
    for (auto _ : state) {
        // The flag is up only during the redraw, which then fills svgfile besides the bitmap.
        b.draw.svgwrite = true;
        b.draw.redrawchart(false);
        b.draw.svgwrite = false;
        benchmark::DoNotOptimize(b.draw.svgfile.data());
    }
    state.counters["bytes"] = static_cast<double>(b.draw.svgfile.size());
}

void BM_stratchart_pdf(benchmark::State& state) {
    Tbenchchart b;
    for (auto _ : state) {
        b.draw.pdfwrite = true;
        b.draw.redrawchart(false);
        b.draw.pdfwrite = false;
        benchmark::DoNotOptimize(b.draw.pdffile.data());
    }
    // Read after the loop, this is the size of the document from the last pass, not a sum over the
    // passes.
    state.counters["bytes"] = static_cast<double>(b.draw.pdffile.size());
}

} // namespace

BENCHMARK(BM_stratchart_bitmap)->Unit(benchmark::kMillisecond);
// One run for each type from 0 to 7, the same range that k % 8 covers in the mixed chart.
BENCHMARK(BM_stratchart_type)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stratchart_svg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stratchart_pdf)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
