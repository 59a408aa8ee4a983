/*
 * Draws the expected richness against the number of pooled samples and lists it in a table.
 * execute() accepts a block and calls compute(), which fills mt once; columnsplot() and fillgrid()
 * both read it. The check box affects the plot alone and gridCombo the table alone, so neither
 * needs a new computation.
 */
#include "analyses/diversity/samprarefactUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/diversity/divform.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TsamprarefactForm::TsamprarefactForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Sample rarefaction"), QStringLiteral("samprarefact.htm")) {
    TabControl1 = new QTabWidget(this);
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(TabControl1, QStringLiteral("Plot"), side);
    // The box has no parent here; adding it to the side layout gives it one. It is checked before
    // its signal is connected, so no handler runs yet.
    confCheck = new QCheckBox(QStringLiteral("95% confidence"));
    confCheck->setChecked(true);
    side->addWidget(confCheck);
    TMSFMXGrid1 = divsigmapage(TabControl1, gridCombo);
    settabs(TabControl1);
    connect(confCheck, &QCheckBox::toggled, this, [this] {
        if (computed)
            columnsplot();
    });
    connect(gridCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            fillgrid();
    });
    resize(560, 440);
}

void TsamprarefactForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    // Two samples are the least that give a curve, and the check also keeps H above zero in
    // maotau(), which divides by it.
    if (selected->numrows < 2 || selected->numcolumns < 2) {
        showerror(QStringLiteral("Need at least two rows (taxa) and two columns (samples)"));
        return;
    }
    arr = std::move(selected);
    // M counts taxa here, the rows, while bigH counts samples, the columns.
    M = arr->numrows;
    bigH = arr->numcolumns;
    compute();
    show();
}

void TsamprarefactForm::compute() {
    maotau(arr->arr, M, bigH, mt);
    computed = true;
    columnsplot();
    fillgrid();
}

void TsamprarefactForm::columnsplot() {
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Samples");
    }
    grcontext* grc = PaintBox1->grc;
    const bool band = confCheck->isChecked();
    grc->ylabeltext = band ? QStringLiteral("Taxa (95% confidence)") : QStringLiteral("Taxa");
    updatescale(grc);
    // One entry more than the samples, as index 0 is unused and tau and sigma count from 1.
    const auto n = static_cast<size_t>(bigH) + 1;
    TarrayD x(n), lo(n), hi(n);
    for (size_t h = 1; h < n; ++h) {
        x[h] = static_cast<double>(h);
        // The limits lie 1.96 sigma from the curve: tau = 20 with sigma = 2 gives 16.08 and 23.92.
        lo[h] = mt.tau[h] - 1.96 * mt.sigma[h];
        hi[h] = mt.tau[h] + 1.96 * mt.sigma[h];
    }
    addpolyline(grc, x, mt.tau, 2, 0xFFFF0000, TStrokeDash::Solid, false);
    if (band) {
        addpolyline(grc, x, lo, 2, 0xFF0000FF, TStrokeDash::Solid, false);
        addpolyline(grc, x, hi, 2, 0xFF0000FF, TStrokeDash::Solid, false);
    }
    autoscale(grc, false, true);
    PaintBox1->showplot();
}

void TsamprarefactForm::fillgrid() {
    const int mode = gridCombo->currentIndex(); // One-sigma, Two-sigma, None
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(bigH + 1);
    // "None" drops the error column altogether, so the header and the cells in column 2 are
    // written only in the other two modes.
    TMSFMXGrid1->setcolcount(mode == 2 ? 2 : 3);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Samples"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Taxa"));
    if (mode != 2)
        TMSFMXGrid1->setcell(2, 0, mode == 1 ? QStringLiteral("Std.err 2s") : QStringLiteral("Std.err 1s"));
    for (int h = 1; h <= bigH; ++h) {
        const auto H = static_cast<size_t>(h);
        TMSFMXGrid1->setcell(0, h, QString::number(h));
        TMSFMXGrid1->setcell(1, h, divformat(mt.tau[H], 5));
        if (mode != 2)
            TMSFMXGrid1->setcell(2, h, divformat((mode == 1 ? 2.0 : 1.0) * mt.sigma[H], 5));
    }
    TMSFMXGrid1->endupdate();
}
