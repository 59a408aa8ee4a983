/*
 * Computes and plots the weighted mean of values that carry their own standard deviations. A
 * selection of two columns is checked, handed to combineerrors and kept in data; columnsplot then
 * draws the histogram, the error curve and the two result labels from that stored state. The bin
 * count and the limits numbins, startbin and endbin are shared: execute resets them for new data,
 * each input handler changes one of them, and both paths end in columnsplot.
 */
#include "analyses/univariate/combineErrorsUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

TcombineErrorsForm::TcombineErrorsForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Combine errors"), QStringLiteral("combineerrors.htm")) {
    auto* page = new QWidget(this);
    auto* row = new QHBoxLayout(page);
    PaintBox1 = addgraphpane(row, 392, 360);
    auto* side = new QVBoxLayout;
    auto* binsrow = new QHBoxLayout;
    binsrow->addWidget(new QLabel(QStringLiteral("Bins:"), page));
    binsSpin = new QSpinBox(page);
    binsSpin->setRange(1, 1000);
    binsrow->addWidget(binsSpin);
    side->addLayout(binsrow);
    // Adds a captioned input row to the side column and returns the input, so both limits get the
    // same layout.
    const auto edit = [&](const QString& caption) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, page));
        auto* e = new QLineEdit(page);
        e->setFixedWidth(80);
        line->addWidget(e);
        side->addLayout(line);
        return e;
    };
    startEdit = edit(QStringLiteral("Start:"));
    endEdit = edit(QStringLiteral("End:"));
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), page);
    side->addWidget(flipCheck);
    side->addWidget(new QLabel(QStringLiteral("Weighted mean:"), page));
    meanLabel = new QLabel(page);
    side->addWidget(meanLabel);
    side->addWidget(new QLabel(QStringLiteral("Standard error:"), page));
    stdLabel = new QLabel(page);
    side->addWidget(stdLabel);
    side->addStretch(1);
    row->addLayout(side);
    setpane(page);
    // Connected after the controls are set up, because setRange above already moves the spin box
    // from 0 to 1. The two limits use textEdited, which fires for typing but not for setText, so
    // columnsplot can rewrite them without calling itself again.
    connect(binsSpin, &QSpinBox::valueChanged, this, [this] { binsSpinChange(); });
    connect(startEdit, &QLineEdit::textEdited, this, [this] { startEditChange(); });
    connect(endEdit, &QLineEdit::textEdited, this, [this] { endEditChange(); });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(580, 420);
}

void TcombineErrorsForm::execute() {
    freegraph(PaintBox1->grc);
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    if (arr->numcolumns != 2) {
        showerror(QStringLiteral("Two columns required"));
        return;
    }
    if (arr->numrows <= 1) {
        showerror(QStringLiteral("More than one value must be given"));
        return;
    }
    // Rows count from 1, hence the extra element; index 0 stays unused. sds starts as a copy of
    // the filled vector.
    TarrayD values(static_cast<size_t>(arr->numrows) + 1, MISSING), sds = values;
    for (int i = 1; i <= arr->numrows; ++i) {
        values[i] = arr->arr[i][1];
        sds[i] = arr->arr[i][2];
    }
    Tcombineerrors m = combineerrors(values, sds, arr->numrows);
    if (!m.error.empty()) {
        showerror(QString::fromStdString(m.error));
        return;
    }
    // Replaced only after every check has passed, so a refused selection leaves the former result
    // in data.
    data = std::move(m);
    // Column names count from 0, while the cells of arr count from 1.
    valuename = QString::fromStdString(arr->colnames[0]);
    numbins = optimalbins(data.x);
    // Limits typed for the previous data must not carry over to the new values.
    startbin = endbin = MISSING;
    columnsplot();
    show();
}

void TcombineErrorsForm::binsSpinChange() {
    numbins = binsSpin->value();
    columnsplot();
}

void TcombineErrorsForm::startEditChange() {
    double v = 0;
    // Text that does not parse, as in a half-typed number, leaves the limit and the plot as they
    // are.
    if (parsedecimal(startEdit->text().trimmed(), v)) {
        startbin = v;
        columnsplot();
    }
}

void TcombineErrorsForm::endEditChange() {
    double v = 0;
    if (parsedecimal(endEdit->text().trimmed(), v)) {
        endbin = v;
        columnsplot();
    }
}

void TcombineErrorsForm::columnsplot() {
    // n stays 0 until execute has succeeded, so a control changed earlier draws nothing.
    if (data.n == 0)
        return;
    // These settings are applied only when startplot returns true; other redraws keep what the
    // graph holds.
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc.get();
        g->grid = false;
        g->axes = true;
        g->frame = true;
        g->xlabels = false;
        g->doublescale = true;
    }
    grcontext* grc = PaintBox1->grc.get();
    const bool flip = flipCheck->isChecked();
    grc->xlabeltext = flip ? QStringLiteral("Frequency") : valuename;
    grc->ylabeltext = flip ? valuename : QStringLiteral("Frequency");
    updatescale(grc);
    addhistogram(grc, data.x, 0, 1, 0, numbins, startbin, endbin, false, false, flip, false, false);
    // A start at or above the end (or all values equal) has no bins: no area and no curve.
    const double area = histogramarea(data.x, data.n, startbin, endbin, numbins);
    if (endbin > startbin) {
        TarrayD cx, cy;
        errorcurve(data, startbin, endbin, area, cx, cy);
        addpolyline(grc, cx, cy, 2, 0xFFFF0000, TStrokeDash::Solid, flip);
    }
    // One over the area turns a frequency into a density. With 10 counted values in bins of width
    // 2 the area is 20 and the factor 0.05, so a bar of 5 corresponds to 0.25 = 5/(10 x 2).
    grc->doublescalefact = area > 0.0 ? 1.0 / area : 0.0;
    meanLabel->setText(formatg(data.mean, 5, 2));
    stdLabel->setText(formatg(data.se, 5, 2));
    autoscale(grc, true, true);
    // Bars stand on zero, so the frequency axis must start there. This follows autoscale, which
    // would otherwise have the last word on the start.
    if (flip)
        grc->xscalestart = 0;
    else
        grc->yscalestart = 0;
    PaintBox1->showplot();
    // Unlike textEdited, valueChanged also fires for setValue; unblocked, it would run
    // binsSpinChange and draw the plot again from within itself.
    const QSignalBlocker blockspin(binsSpin);
    binsSpin->setValue(numbins);
    startEdit->setText(formatg(startbin, 4, 2));
    endEdit->setText(formatg(endbin, 4, 2));
}
