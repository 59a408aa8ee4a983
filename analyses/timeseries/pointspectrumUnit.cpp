/*
 * Computes the spectrum of one column of event times as a progress task and shows it as a plot and
 * a table. execute checks and sorts the times into vec and N, compute starts the task with copies
 * of them and the present settings, and the finished result goes into res, from which columnsplot
 * and filltable work. Changing the gamma shape or the wrapping correction computes again.
 */
#include "analyses/timeseries/pointspectrumUnit.h"

#include <memory>

#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TpointspectrumForm::TpointspectrumForm(QWidget* owner)
    : TspectraltaskForm(owner, QStringLiteral("Point events spectrum"), QStringLiteral("pointspectrum.htm")) {
    phaseCheck = addredrawcheck(QStringLiteral("Phases"), false);
    sigCheck = addredrawcheck(QStringLiteral("95% significance"), true);
    auto* group = new QGroupBox(QStringLiteral("Gamma shape"), this);
    auto* radios = new QVBoxLayout(group);
    gamma1Radio = new QRadioButton(QStringLiteral("k=1 (exponential)"), group);
    gamma2Radio = new QRadioButton(QStringLiteral("k=2"), group);
    gamma3Radio = new QRadioButton(QStringLiteral("k=3"), group);
    // Checked before the signals are connected, so building the window starts no computation.
    gamma1Radio->setChecked(true);
    for (QRadioButton* r : {gamma1Radio, gamma2Radio, gamma3Radio}) {
        radios->addWidget(r);
        // A change of shape toggles two buttons, one off and one on; only the one switched on
        // computes, so the task is started once.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                compute();
        });
    }
    panel->addWidget(group);
    wrapCheck = new QCheckBox(QStringLiteral("Wrapping correction"), this);
    wrapCheck->setChecked(true);
    panel->addWidget(wrapCheck);
    addnumbers(4, 90);
    ProgressBar1 = progressbar;
    connect(wrapCheck, &QCheckBox::toggled, this, [this] { compute(); });
    resize(640, 470);
}

// The task calls back into this object, so it has to end before the members are destroyed.
TpointspectrumForm::~TpointspectrumForm() { stoptask(); }

void TpointspectrumForm::execute() {
    TcolumnsP columns;
    if (!readselection(columns))
        return;
    QString refusal;
    TarrayD times{0.0};
    if (columns->columnlist.empty())
        refusal = QStringLiteral("No data selected");
    else if (columns->columnlist.size() >= 2)
        refusal = QStringLiteral("One column of event times must be selected");
    else {
        const Tcolumn& c = *columns->columnlist[0];
        for (int i = 1; i <= c.nall && static_cast<size_t>(i) < c.vec.size(); ++i)
            if (c.vec[static_cast<size_t>(i)] != MISSING)
                times.push_back(c.vec[static_cast<size_t>(i)]);
        const int n = static_cast<int>(times.size()) - 1;
        // Trial periods run from the mean interval T / (n - 1) to T / 3. With 4 events both are
        // the same, and with 3 the mean interval T / 2 would already be the longer.
        if (n <= 3)
            refusal = QStringLiteral("At least 4 event times required");
        else {
            heapsort(n, times);
            if (times[static_cast<size_t>(n)] == times[1])
                refusal = QStringLiteral("Times must not all be equal");
        }
    }
    freecolumns(columns);
    if (!refusal.isEmpty()) {
        showerror(refusal);
        return;
    }
    vec = std::move(times);
    N = static_cast<int>(vec.size()) - 1;
    show();
    compute();
}

void TpointspectrumForm::compute() {
    // The shape and wrapping controls can fire before any data is loaded, when N is 0; a call
    // during a run is dropped, not queued.
    if (processing || N == 0)
        return;
    const int k = gamma3Radio->isChecked() ? 3 : (gamma2Radio->isChecked() ? 2 : 1);
    const bool wrap = wrapCheck->isChecked();
    // Both functions below share ownership of the result, and res keeps the earlier spectrum until
    // the new one is handed over.
    auto result = std::make_shared<Tpointspectrum>();
    runprogresstask(
        [this, result, times = vec, n = N, k, wrap](const Tcancelprobe& cancelled) {
            return compute2(
                times, n, k, wrap, *result, [this](int i) { reportprogress(i * 100 / pointspectrum_simulations); },
                cancelled);
        },
        [this, result] {
            res = std::move(*result);
            specN = pointspectrum_periods;
            columnsplot();
            filltable();
        });
}

void TpointspectrumForm::columnsplot() {
    if (specN == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Period");
    }
    grcontext* grc = PaintBox1->grc;
    grc->ylabeltext = phaseCheck->isChecked() ? QStringLiteral("Phase") : QStringLiteral("R");
    updatescale(grc);
    // Phases are times while R lies between 0 and 1, so one or the other is drawn, and the 95%
    // level goes with R only.
    if (phaseCheck->isChecked())
        addpolyline(grc, res.periodvec, res.phasevec, 2, 0xFF008000, TStrokeDash::Solid, false);
    else {
        addpolyline(grc, res.periodvec, res.Rvec, 2, 0xFF0000FF, TStrokeDash::Solid, false);
        if (sigCheck->isChecked())
            addpolyline(grc, res.periodvec, res.sigvec, 2, 0xFFFF0000, TStrokeDash::Solid, false);
    }
    autoscale(grc, false, true);
    // Set after autoscale so that the axis starts at 0 whatever range was found.
    grc->xscalestart = 0;
    PaintBox1->showplot();
}

void TpointspectrumForm::filltable() {
    TMSFMXGrid1->beginupdate();
    // Row 0 holds the headings, so period m sits in row m, matching the result arrays, which count
    // from 1; 500 periods need 501 rows.
    TMSFMXGrid1->setrowcount(specN + 1);
    const char* const headers[4] = {"Period", "R", "95% level", "Phase"};
    for (int c = 0; c < 4; ++c)
        TMSFMXGrid1->setcell(c, 0, QString::fromLatin1(headers[c]));
    for (int m = 1; m <= specN; ++m) {
        const size_t u = static_cast<size_t>(m);
        const double values[4] = {res.periodvec[u], res.Rvec[u], res.sigvec[u], res.phasevec[u]};
        for (int c = 0; c < 4; ++c)
            TMSFMXGrid1->setcell(c, m, formatg(values[c], 6));
    }
    TMSFMXGrid1->endupdate();
}
