// Evaluate expression at real size: (x - mean)/stdev + %B*random over 100 000 rows x 10 columns,
// from the click on "Compute" to the last cell written.
#include <benchmark/benchmark.h>

#include <QLineEdit>

#include "app/document.h"
#include "app/expressionUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"

#include "bench/guibenchmain.h"

namespace {

void BM_expression_100000x10(benchmark::State& state) {
    constexpr int rows = 100000, cols = 10;
    TmainForm form;
    TexpressionForm expression;
    mainForm = &form;
    Tdocument& doc = form.document();
    for (auto _ : state) {
        // Computing writes its results into the grid, so the input is filled in and selected again
        // before each pass, with the clock stopped.
        state.PauseTiming();
        doc.beginupdate();
        doc.setrowcount(rows + FIXEDROWS);
        doc.setcolcount(cols + FIXEDCOLS);
        for (int c = FIXEDCOLS; c < cols + FIXEDCOLS; ++c) {
            // Row 2 gets the letters A to J, one for each data column; the expression below refers
            // to B.
            doc.setcell(c, 2, QString(QChar(u'A' + (c - FIXEDCOLS))));
            // The remainder is taken in whole numbers before the division, so the values run from
            // 0 to about 142.7; a remainder of 500 becomes "71.4286".
            for (int r = FIXEDROWS; r < rows + FIXEDROWS; ++r)
                doc.setcell(c, r, QString::number((r * 31 + c * 17) % 1000 / 7.0));
        }
        doc.endupdate();
        form.maingrid()->setselectionmode(TselectionMode::CellRange);
        form.maingrid()->selectrange(FIXEDCOLS, FIXEDROWS, FIXEDCOLS + cols - 1, FIXEDROWS + rows - 1);
        expression.Edit1->setText(QStringLiteral("(x - mean)/stdev + %B*random"));
        state.ResumeTiming();
        expression.computeButtonClick();
        benchmark::DoNotOptimize(doc.cell(FIXEDCOLS, FIXEDROWS).size());
    }
    // The form is a local object, so the global pointer is cleared before the form is destroyed.
    mainForm = nullptr;
}
BENCHMARK(BM_expression_100000x10)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) { return runguibenchmarks(argc, argv); }
