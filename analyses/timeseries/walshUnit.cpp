/*
 * Runs the Walsh window from column to display. execute reads and checks the series before storing
 * it in vec and n, compute fills res from them, and columnsplot and filltable both draw from res.
 * The two drawing methods therefore need a finished compute, while a refused selection leaves the
 * previous series and result untouched.
 */
#include "analyses/timeseries/walshUnit.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/spectralpanes.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

// Creates the labels, graph pane and grid that compute writes to, so they exist before execute can
// run.
TwalshForm::TwalshForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Walsh-Hadamard transform"), QStringLiteral("walsh.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    fLabel = addvaluelabel(this, page.panel, QStringLiteral("Peak sequency:"));
    powLabel = addvaluelabel(this, page.panel, QStringLiteral("Peak power:"));
    page.panel->addStretch(1);
    numbersGrid = addnumberstab(TabControl1, 2, 120);
    settabs(TabControl1);
    resize(660, 470);
}

void TwalshForm::execute() {
    TcolumnsP read;
    TarrayD values;
    if (!readcolumns(read, false) || !readpresentseries(read, values))
        return;
    // Element 0 is unused, hence the minus one. Four values are the least for which the spectrum
    // has entries beyond sequency 0 and the last one, 0.5.
    const int count = static_cast<int>(values.size()) - 1;
    if (count <= 3 || count > walshmaxvalues) {
        showerror(count <= 3 ? QStringLiteral("At least four values must be given")
                             : QStringLiteral("At most 32768 values can be transformed"));
        return;
    }
    // The size must be taken before the move below, which leaves values without its content.
    n = static_cast<int>(values.size()) - 1;
    vec = std::move(values);
    compute();
    show();
}

void TwalshForm::compute() {
    walshspectrum(vec, n, res);
    // The peak is an index into both arrays, so the two labels describe the same entry.
    const size_t p = static_cast<size_t>(res.peak);
    fLabel->setText(formatg(res.xaxis[p], 4));
    powLabel->setText(formatg(res.sequency[p], 4));
    columnsplot();
    filltable();
}

void TwalshForm::columnsplot() {
    // The axes and captions are set only when startplot returns true; otherwise the graph context
    // keeps its own.
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Sequency");
        PaintBox1->grc->ylabeltext = QStringLiteral("Power");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    addpolyline(grc, res.xaxis, res.sequency, 2, 0xFF0000FF, TStrokeDash::Solid, false);
    // The scale is fitted after the curve has been added, and the pane is shown last.
    autoscale(grc, false, true);
    PaintBox1->showplot();
}

void TwalshForm::filltable() {
    // The spectrum starts at index 1, so entry i goes to table row i and row 0 is free for the
    // captions. With N = 8 there are 5 entries and 6 rows.
    const int rows = res.h + 1;
    numbersGrid->beginupdate();
    numbersGrid->setrowcount(rows + 1);
    numbersGrid->setcell(0, 0, QStringLiteral("Sequency"));
    numbersGrid->setcell(1, 0, QStringLiteral("Power"));
    for (int i = 1; i <= rows; ++i) {
        numbersGrid->setcell(0, i, formatg(res.xaxis[static_cast<size_t>(i)], 5));
        numbersGrid->setcell(1, i, formatg(res.sequency[static_cast<size_t>(i)], 5));
    }
    numbersGrid->endupdate();
}
