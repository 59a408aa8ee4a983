/*
 * Measures how strongly one column of states is associated with itself at the lags 0 to cn - 1 and
 * shows the values as a plot and a table. execute checks the selection and fills results directly,
 * so the window opens with values; compute then runs the chosen test in a background task. The
 * task works on copies, and its completion step moves a finished job into results before
 * redrawing. columnsplot and filltable read results and cn, so both must be set before they run.
 */
#include "analyses/timeseries/autoassocUnit.h"

#include <memory>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "analyses/timeseries/seriespanes.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

QString assocnumber(double v) { return v == MISSING ? QStringLiteral("NA") : formatg(v, 5); }

} // namespace

TautoassocForm::TautoassocForm(QWidget* owner)
    : TcorrelogramForm(owner, QStringLiteral("Autoassociation"), QStringLiteral("autoassoc.htm"),
                       QStringLiteral("p values")) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Expected:"), this));
    expLabel = new QLabel(this);
    row->addWidget(expLabel);
    row->addStretch(1);
    panel->insertLayout(0, row);
    norepCheck = new QCheckBox(QStringLiteral("No repetitions"), this);
    panel->insertWidget(1, norepCheck);
    panel->addStretch(1);
    connect(norepCheck, &QCheckBox::toggled, this, [this] {
        if (columns)
            compute();
    });
}

// The task is stopped here, while results and expLabel still exist, because the completion step
// writes to them.
TautoassocForm::~TautoassocForm() { stoptask(); }

void TautoassocForm::execute() {
    if (processing)
        return;
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (!checkonecolumn(c, 4, QStringLiteral("At least four values must be given"), true))
        return;
    if (vecvar(c->columnlist[0]->vec) == 0) {
        showerror(QStringLiteral("All states are equal"));
        freecolumns(c);
        return;
    }
    columns = std::move(c);
    col1 = columns->columnlist[0].get();
    n = col1->nall;
    {
        // Without the blocker, unchecking would fire the toggled handler and start compute with
        // the new n but the cn of the previous selection.
        const QSignalBlocker b(norepCheck);
        if (n > 40)
            norepCheck->setChecked(false);
        norepCheck->setEnabled(n <= 40);
    }
    // Entry e stands for lag e - 1, so nine values give cn = 4 and the lags 0 to 3.
    cn = n / 2;
    autoassoc(col1->vec, n, cn, results);
    expLabel->setText(formatg(results.expected, 4));
    show();
    compute();
}

void TautoassocForm::compute() {
    // The lambda also copies the vector, n and cn, so the worker never reads the form's members
    // while the window is in use.
    auto job = std::make_shared<Tautoassoc>(results);
    auto done = std::make_shared<bool>(false);
    const bool norep = norepCheck->isChecked();
    runtask(
        [job, done, norep, vec = col1->vec, n = n, cn = cn](const Tcancelprobe& cancelled) {
            if (norep)
                *done = norep_perm(vec, n, cn, *job, cancelled);
            else {
                // This call gets no cancel probe, so a cancel request is noticed after it returns
                // and the finished job is then discarded.
                autoassoc(vec, n, cn, *job);
                *done = !cancelled();
            }
        },
        [this, job, done] {
            // A cancelled run shows nothing of its own.
            if (*done)
                results = *job;
            // This part runs after a cancelled task too and redraws from whatever results held
            // before.
            expLabel->setText(formatg(results.expected, 4));
            columnsplot();
            filltable();
        });
}

void TautoassocForm::setbusy(bool busy) {
    TcorrelogramForm::setbusy(busy);
    // Repeats the limit of 40 from execute; otherwise the end of a run would enable the box for a
    // longer sequence.
    norepCheck->setEnabled(!busy && n <= 40);
    // Close stays available: it stops the computation.
    closeButton->setEnabled(true);
}

void TautoassocForm::closeEvent(QCloseEvent* event) {
    if (processing)
        canceltask();
    TcorrelogramForm::closeEvent(event);
}

void TautoassocForm::columnsplot() {
    if (!columns)
        return;
    grcontext* grc = startcorrelogram(QStringLiteral("Association"));
    addcorrelogram(results.cvec, 0, 0xFF000000, 0xFF0000FF, 0xFF000000, 1, 1);
    if (confCheck->isChecked())
        addindexline(grc, results.pvec, 0, 0xFFFF0000, TStrokeDash::Solid, false);
    autoscale(grc, false, false);
    PaintBox1->showplot();
}

void TautoassocForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(cn + 1);
    TMSFMXGrid1->setcolcount(3);
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Lag"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Association"));
    TMSFMXGrid1->setcell(2, 0, QStringLiteral("p(no assoc.)"));
    for (int e = 1; e <= cn; ++e) {
        TMSFMXGrid1->setcell(0, e, QString::number(e - 1));
        TMSFMXGrid1->setcell(1, e, assocnumber(results.cvec[static_cast<size_t>(e)]));
        TMSFMXGrid1->setcell(2, e, assocnumber(results.pvec[static_cast<size_t>(e)]));
    }
    TMSFMXGrid1->endupdate();
}
