/*
 * Runs a detrended correspondence analysis on the selected table and shows eigenvalues, scores and
 * a scatter plot. execute reads and imputes the table, turns it into dcarr and calls compute,
 * which runs dca::Tdca, stores its result in res and fills the labels and grids. Changing the
 * detrending tick or the segment count calls compute again on the same dcarr, while the other
 * boxes only redraw from res. Events are processed during the computation, so the window can be
 * destroyed meanwhile, and compute tests for that before it stores anything.
 */
#include "analyses/ordination/detrendUnit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TdetrendForm::TdetrendForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Detrended correspondence analysis"), QStringLiteral("dca.htm")) {
    auto* tabs = new QTabWidget(this);
    auto* scatter = new QWidget(tabs);
    auto* row = new QHBoxLayout(scatter);
    PaintBox1 = addgraphpane(row, 381, 346);
    auto* side = new QVBoxLayout;
    row->addLayout(side);
    // The tick is set before any signal is connected, so building the window starts no
    // computation.
    const auto check = [&](const QString& caption, bool ticked) {
        auto* c = new QCheckBox(caption, scatter);
        c->setChecked(ticked);
        side->addWidget(c);
        return c;
    };
    detrendCheck = check(QStringLiteral("Detrending"), true);
    auto* seg = new QHBoxLayout;
    segmentsLabel = new QLabel(QStringLiteral("Segments"), scatter);
    MKSpin = new QSpinBox(scatter);
    // Wider than what takes effect: Tdca limits the count, so values up to 10 act as 10 and values
    // from 46 as 46.
    MKSpin->setRange(2, 99);
    MKSpin->setValue(26);
    seg->addWidget(segmentsLabel);
    seg->addWidget(MKSpin);
    side->addLayout(seg);
    auto* eigs = new QGridLayout;
    eigs->addWidget(new QLabel(QStringLiteral("Axis"), scatter), 0, 0);
    eigs->addWidget(new QLabel(QStringLiteral("Eigenvalue"), scatter), 0, 1);
    QLabel** labels[] = {&e1Label, &e2Label, &e3Label, &e4Label};
    for (int k = 1; k <= 4; ++k) {
        eigs->addWidget(new QLabel(QString::number(k), scatter), k, 0);
        *labels[k - 1] = new QLabel(QStringLiteral("-"), scatter);
        eigs->addWidget(*labels[k - 1], k, 1);
    }
    side->addLayout(eigs);
    axisCheck = check(QStringLiteral("Axes 2+3"), false);
    rowsCheck = check(QStringLiteral("Plot rows"), true);
    columnsCheck = check(QStringLiteral("Plot columns"), true);
    labelsCheck = check(QStringLiteral("Labels"), true);
    grouplabelsCheck = check(QStringLiteral("Group labels"), false);
    convexCheck = check(QStringLiteral("Convex hulls (rows)"), false);
    ellipseCheck = check(QStringLiteral("95% ellipses (rows)"), false);
    side->addStretch(1);
    tabs->addTab(scatter, QStringLiteral("Scatter plot"));
    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Row scores"));
    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Column scores"));
    settabs(tabs);
    addbusyindicator();

    // arr is empty until execute has read a table, and without one there is nothing to recompute.
    const auto recompute = [this] {
        if (!arr)
            return;
        compute();
        columnsplot();
    };
    connect(detrendCheck, &QCheckBox::toggled, this, recompute);
    connect(MKSpin, &QSpinBox::valueChanged, this, recompute);
    const auto redraw = [this] {
        if (computed)
            columnsplot();
    };
    connectredraw({}, {axisCheck, rowsCheck, columnsCheck, labelsCheck, grouplabelsCheck, convexCheck, ellipseCheck},
                  redraw);
    resize(640, 480);
}

void TdetrendForm::execute() {
    if (processing)
        return;
    // Keeps the redraw boxes idle until the new results are in.
    computed = false;
    if (!rereadblock(arr, 4, 2, QStringLiteral("At least 4 rows and 2 coumns required")))
        return;
    meanimpute(arr->arr);
    show();
    dcaM = arr->numcolumns;
    dcaN = arr->numrows;
    // Tdca expects species first, so the table is transposed: row 2, column 5 goes to dcarr[5][2].
    dcarr = makematrix(dcaM, dcaN);
    for (int i = 1; i <= dcaN; ++i)
        for (int j = 1; j <= dcaM; ++j)
            dcarr[j][i] = arr->arr[i][j];
    QPointer<TdetrendForm> self(this);
    compute();
    // After destruction not even err may be read.
    if (!self)
        return;
    if (err != 0) {
        hide();
        return;
    }
    computed = true;
    columnsplot();
}

void TdetrendForm::compute() {
    if (processing || !arr)
        return;
    QPointer<TdetrendForm> self(this);
    segmentsLabel->setEnabled(detrendCheck->isChecked());
    const int ira = detrendCheck->isChecked() ? 0 : 1;
    beginprogress({detrendCheck, MKSpin, segmentsLabel});
    // The analysis refers to dcarr and reads it in its first step, before it first calls the
    // function passed here. The window must therefore still exist when that step starts, which is
    // why self is tested in front of analysis.compute.
    dca::Tdca analysis(dcarr, dcaM, dcaN, ira, MKSpin->value(), [] { QCoreApplication::processEvents(); });
    QCoreApplication::processEvents();
    dca::Tdcaresult r;
    const bool ok = self && analysis.compute(r);
    if (!self)
        return;
    // Copied before the return on failure, because execute decides by err whether to hide the
    // window.
    err = analysis.err;
    endprogress();
    // The segment count has no effect without detrending, so its controls follow the tick.
    MKSpin->setEnabled(detrendCheck->isChecked());
    segmentsLabel->setEnabled(detrendCheck->isChecked());
    if (!ok)
        return;
    // Reached only on success; after a failure res, the labels and the grids keep their previous
    // contents.
    res = std::move(r);
    // Element 0 is a filler so that labels[k] belongs to axis k. Axes that were not computed show
    // a dash.
    QLabel* labels[] = {nullptr, e1Label, e2Label, e3Label, e4Label};
    for (int k = 1; k <= 4; ++k)
        labels[k]->setText(k <= res.axes ? formatg(res.eig[k], 4, 2) : QStringLiteral("-"));
    fillgrid();
}

// Names count from 0, kept and scores from 1. A row or column that took no part keeps its name but
// gets no scores. There are three score columns at most, as the fourth axis has only an
// eigenvalue.
void TdetrendForm::fillgrid() {
    const auto fill = [this](TresultGrid* grid, int count, const TStringList& names, const std::vector<bool>& kept,
                             const std::array<TarrayI, 4>& scores) {
        grid->beginupdate();
        grid->clear();
        grid->setrowcount(count + 1);
        grid->setcolcount(4);
        for (int k = 1; k <= 3; ++k)
            grid->setcell(k, 0, QStringLiteral("Axis %1").arg(k));
        for (int i = 1; i <= count; ++i) {
            grid->setcell(0, i, QString::fromStdString(names[static_cast<size_t>(i - 1)]));
            if (!kept[static_cast<size_t>(i)])
                continue;
            for (int k = 1; k <= std::min(res.axes, 3); ++k)
                grid->setcell(k, i, formatg(scores[k][i], 5, 2));
        }
        for (int c = 0; c < 4; ++c)
            grid->setcolwidth(c, 120);
        grid->endupdate();
    };
    fill(TMSFMXGrid1, dcaN, arr->rownames, res.samplekept, res.samplescore);
    fill(TMSFMXGrid2, dcaM, arr->colnames, res.specieskept, res.speciesscore);
}

// Plots the whole-number scores as they stand in res, that is in hundredths.
void TdetrendForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    const bool second = axisCheck->isChecked();
    const int kx = second ? 2 : 1, ky = second ? 3 : 2;
    grc->xlabeltext = QStringLiteral("Axis %1").arg(kx);
    grc->ylabeltext = QStringLiteral("Axis %1").arg(ky);
    // Rows and columns without a score (not taking part, or an axis not computed) are left out.
    const auto coords = [&](int count, const std::vector<bool>& kept, const std::array<TarrayI, 4>& scores, int k) {
        // Starts as MISSING throughout: if res.axes is 1, the coordinates for axis 2 stay that
        // way.
        TarrayD v(static_cast<size_t>(count) + 1, MISSING);
        if (k <= res.axes)
            for (int i = 1; i <= count; ++i)
                if (kept[static_cast<size_t>(i)])
                    v[i] = scores[k][i];
        return v;
    };
    if (columnsCheck->isChecked()) {
        const TarrayD x = coords(dcaM, res.specieskept, res.speciesscore, kx);
        const TarrayD y = coords(dcaM, res.specieskept, res.speciesscore, ky);
        adddots(grc, x, y, 0xFF0000FF, false);
        addlabelsoffset(grc, x, y, 0xFF0000FF, qstrings(arr->colnames), 0, labelsCheck->isChecked(), false);
    }
    if (rowsCheck->isChecked()) {
        const TarrayD x = coords(dcaN, res.samplekept, res.samplescore, kx);
        const TarrayD y = coords(dcaN, res.samplekept, res.samplescore, ky);
        addsymbolpoints(grc, x, y, 1, qstrings(arr->rowsymbols), arr->rowcolors, false);
        addlabels(grc, x, y, 0xFF000000, qstrings(arr->rownames), labelsCheck->isChecked(), false);
        // The group shapes use the row coordinates, so they appear only together with the rows.
        addgroupshapes(grc, x, y, *arr, ellipseCheck->isChecked(), convexCheck->isChecked(),
                       grouplabelsCheck->isChecked());
    }
    // Comes after the series have been added, so that rows and columns share one scale.
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
