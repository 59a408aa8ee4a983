/*
 * Takes one series from the selection, computes its Lomb periodogram in a background task and
 * shows it as a graph, value labels and a table. execute checks the input and moves it into the
 * run record, which the task works on; completion then moves the results into the window's own
 * fields. columnsplot and fillgrid take their data from those fields, so what they show belongs to
 * the last finished run even while a new one is under way.
 */
#include "analyses/timeseries/spectralUnit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/spectralpanes.h"
#include "analyses/timeseries/unevenseries.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/task.h"

TspectralForm::TspectralForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Lomb periodogram"), QStringLiteral("periodogram.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    fLabel = addvaluelabel(this, page.panel, QStringLiteral("Peak freq:"));
    powLabel = addvaluelabel(this, page.panel, QStringLiteral("Peak power:"));
    pLabel = addvaluelabel(this, page.panel, QStringLiteral("p(random):"));
    Label001 = addvaluelabel(this, page.panel, QStringLiteral("p<0.01 line:"));
    Label005 = addvaluelabel(this, page.panel, QStringLiteral("p<0.05 line:"));
    // The stretch takes the spare height, so the labels stay packed at the top of the panel.
    page.panel->addStretch(1);
    TMSFMXGrid1 = addnumberstab(TabControl1, 2, 150);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar();
    task = new Tbackgroundtask(this);
    // Exit during a run: the task is cancelled, so the program ends instead of running on hidden.
    if (mainForm)
        connect(mainForm, &TmainForm::closed, this, [this] {
            if (processing)
                task->cancelandwait(true);
        });
    resize(660, 470);
}

// The task writes into the window's run record: it ends before the record goes.
TspectralForm::~TspectralForm() { task->cancelandwait(false); }

void TspectralForm::execute() {
    // The run record is replaced further down, so neither a running task nor a completion still to
    // come may be using it.
    if (processing || task->running())
        return;
    TcolumnsP columns;
    if (!readcolumns(columns, false))
        return;
    TarrayD t, y;
    int n = 0;
    std::string refusal = buildunevenseries(*columns, t, y, n);
    if (refusal.empty() && n < 2)
        refusal = "More than one value pair must be given";
    if (refusal.empty()) {
        // The size of the values is taken before prepareperiodogram changes them. flatseries needs
        // it to tell rounding from real variation: remainders near 1e-10 mean nothing in a series
        // around 1e6.
        double scale = 0;
        for (int i = 1; i <= n; ++i)
            scale = std::max(scale, std::abs(y[static_cast<size_t>(i)]));
        prepareperiodogram(t, y, n);
        // Comparing just the two ends relies on the times being in ascending order at this point.
        if (t[static_cast<size_t>(n)] == t[1])
            refusal = "Times must not all be equal";
        else if (flatseries(y, n, scale))
            refusal = "The series has no variance after detrending";
    }
    // Released ahead of the refusal test, so both outcomes give the columns back.
    freecolumns(columns);
    if (!refusal.empty()) {
        showerror(QString::fromStdString(refusal));
        return;
    }
    show();
    // A fresh record clears the results and the outofmemory flag of the run before.
    run = Tlombrun();
    run.t = std::move(t);
    run.y = std::move(y);
    run.n = n;
    closeButton->setEnabled(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
    task->start(
        [this](Tbackgroundtask& self) {
            const auto progress = [this, &self](int percent) {
                // Qt widgets may be touched only from the GUI thread, so the worker passes the new
                // bar value on instead of setting it.
                self.handover([this, percent] { TMSFMXProgressBar1->setValue(percent); });
            };
            try {
                // The results go into run and not into px2 and py2, so a cancelled run leaves the
                // displayed data as they were.
                period(run.t, run.y, run.n, 8.0, 2.0, run.px, run.py, run.nout, run.jmax, run.prob, run.sig001,
                       run.sig005, progress, [&self] { return self.cancelled(); });
            } catch (const std::bad_alloc&) {
                // The failure travels as a flag, because the message is shown by completion and
                // not by the worker.
                run.outofmemory = true;
            }
        },
        [this] { completion(task->cancelled()); });
}

// Ends a run whatever its outcome: lack of memory is reported, a cancelled run is dropped without
// a message, and a finished one replaces the displayed result.
void TspectralForm::completion(bool cancelled) {
    closeButton->setEnabled(true);
    TMSFMXProgressBar1->hide();
    if (run.outofmemory)
        showerror(QStringLiteral("Out of memory"));
    else if (!cancelled) {
        px2 = std::move(run.px);
        py2 = std::move(run.py);
        sig001 = run.sig001;
        sig005 = run.sig005;
        nout = run.nout;
        const size_t j = static_cast<size_t>(run.jmax);
        fLabel->setText(formatg(px2[j], 4));
        powLabel->setText(formatg(py2[j], 4));
        pLabel->setText(formatg(run.prob, 4));
        Label001->setText(formatg(sig001, 4));
        Label005->setText(formatg(sig005, 4));
        columnsplot();
        fillgrid();
    }
    // Matches the beginprocessing of execute on all three outcomes.
    endprocessing();
}

void TspectralForm::columnsplot() {
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Frequency");
        PaintBox1->grc->ylabeltext = QStringLiteral("Power");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    addpolyline(grc, px2, py2, 2, 0xFF0000FF, TStrokeDash::Solid, false);
    // The y range from the periodogram alone; the plot ends at the mean Nyquist frequency.
    autoscale(grc, false, true);
    grc->xscaleend = grc->xscaleend / 2;
    // The level lines come after the halving because they end at the new right edge, and after
    // autoscale so that a level above the highest peak does not stretch the y range.
    for (const double level : {sig001, sig005})
        addline(grc, 1, 0xFFFF0000, TStrokeDash::Dash, 0, level, grc->xscaleend, level, -1);
    grc->xscalestart = 0;
    PaintBox1->showplot();
}

// Lists about the half of the frequencies that the graph shows: nout = 80 gives 41 rows of values,
// 42 with the header. The arrays count from 1 and row 0 holds the header, so entry i lands in row
// i.
void TspectralForm::fillgrid() {
    const int rows = nout / 2 + 1;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(rows + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Frequency"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Power"));
    for (int i = 1; i <= rows; ++i) {
        TMSFMXGrid1->setcell(0, i, formatg(px2[static_cast<size_t>(i)], 5));
        TMSFMXGrid1->setcell(1, i, formatg(py2[static_cast<size_t>(i)], 5));
    }
    TMSFMXGrid1->endupdate();
}
