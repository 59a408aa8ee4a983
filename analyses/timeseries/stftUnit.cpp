/*
 * Shows how the spectrum of one series changes along its positions, as a coloured image and a
 * table. execute stores the prepared series and calls compute, which the Recompute button also
 * calls to apply another window to the same series. The calculation is started on the GUI thread
 * and lets events through between blocks, so the processing state and the disabled controls have
 * to keep a second run from starting inside the first. columnsplot and fillgrid then read
 * powmatrix together with npoints and nbins.
 */
#include "analyses/timeseries/stftUnit.h"

#include <new>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/spectralpanes.h"
#include "analyses/timeseries/stft.h"
#include "app/graphpane.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TstftForm::TstftForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Short-time Fourier transform"), QStringLiteral("stft.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    page.panel->addWidget(new QLabel(QStringLiteral("Window"), this));
    winCombo = new QComboBox(this);
    // The index in this list is passed to spectrogram as the window number, so the order must
    // match the numbering there.
    winCombo->addItems({QStringLiteral("Rectangle"), QStringLiteral("Welch"), QStringLiteral("Hanning"),
                        QStringLiteral("Hamming"), QStringLiteral("Blackman-Harris"), QStringLiteral("Multitaper 3"),
                        QStringLiteral("Multitaper 4"), QStringLiteral("Multitaper 5")});
    page.panel->addWidget(winCombo);
    page.panel->addWidget(new QLabel(QStringLiteral("Window size"), this));
    winsizeCombo = new QComboBox(this);
    // compute turns these texts into numbers. They must stay powers of two, as spectrogram
    // requires.
    winsizeCombo->addItems({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256"),
                            QStringLiteral("512"), QStringLiteral("1024")});
    page.panel->addWidget(winsizeCombo);
    computeButton = new QPushButton(QStringLiteral("Recompute"), this);
    page.panel->addWidget(computeButton);
    page.panel->addStretch(1);
    TMSFMXGrid1 = addnumberstab(TabControl1, 2, 80);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar();
    // A new window or window size takes effect with Recompute or the next execute.
    connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
    resize(660, 470);
}

void TstftForm::execute() {
    if (processing)
        return;
    TcolumnsP columns;
    TarrayD v;
    int N = 0;
    // The minimum of 32 equals the smallest window size offered, so that choice fits every
    // accepted series. Reading into locals keeps the earlier series when the selection is refused.
    if (!readcolumns(columns, false) || !readfilledseries(columns, 32, v, N))
        return;
    vec = std::move(v);
    npoints = N;
    show();
    compute();
}

// The close button is included because compute is still on the call stack while events are let
// through.
void TstftForm::setcontrols(bool enabled) {
    for (QWidget* c : std::initializer_list<QWidget*>{closeButton, computeButton, winCombo, winsizeCombo})
        c->setEnabled(enabled);
}

void TstftForm::compute() {
    // Before the first accepted series npoints is 0 and there is nothing to compute.
    if (processing || npoints == 0)
        return;
    const int requested = winsizeCombo->currentText().toInt();
    // A request above npoints shows the message and leaves winsize unchanged; the run then goes on
    // with that value.
    if (npoints < requested)
        showerror(QStringLiteral("Window size must be <= N"));
    else
        winsize = requested;
    const int W = winsize;
    setcontrols(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    beginprocessing();
    bool done = true;
    try {
        // Built in a local matrix and moved in only when complete, so running out of memory leaves
        // powmatrix and nbins matching each other.
        TarrayDD result;
        spectrogram(vec, npoints, W, winCombo->currentIndex(), result, [this](int C) {
            // With 1000 points the call at C = 200 sets the bar to 20. Below 200 points there is
            // no call and the bar stays at 0.
            TMSFMXProgressBar1->setValue(100 * C / npoints);
            QCoreApplication::processEvents();
        });
        powmatrix = std::move(result);
        nbins = 2 * W;
    } catch (const std::bad_alloc&) {
        done = false;
    }
    if (done) {
        columnsplot();
        fillgrid();
    }
    setcontrols(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
    // Reported last, once the controls are usable again and the bar is hidden.
    if (!done)
        showerror(QStringLiteral("Out of memory"));
}

void TstftForm::columnsplot() {
    // nbins stays 0 until a spectrogram has been completed.
    if (nbins == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("i");
        PaintBox1->grc->ylabeltext = QStringLiteral("Frequency");
        PaintBox1->grc->negativey = false;
    }
    grcontext* grc = PaintBox1->grc;
    TarrayDD image;
    double lo = 0, hi = 0;
    stftimage(powmatrix, npoints, nbins, image, lo, hi);
    grc->colorscale = true;
    // The colour range follows the values present, so it can be narrower than the 8 octaves
    // stftimage allows.
    grc->colorscalemin = lo;
    grc->colorscalemax = hi;
    // The image is stretched over positions 0 to npoints and frequencies 0 to 0.5 cycles per
    // sample, the same ranges the axes get below.
    addmatrix(grc, image, 0, 0, true, 0, 0, npoints, 0.5);
    grc->xscalestart = 0;
    grc->xscaleend = npoints;
    grc->yscalestart = 0;
    grc->yscaleend = 0.5;
    PaintBox1->showplot();
}

// Writes one column per position and one row per bin, besides the header row and the frequency
// column: 1000 points with window size 32 give 1001 columns and 65 rows. The rows of powmatrix
// count bins from 0, hence k - 1.
void TstftForm::fillgrid() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(npoints + 1);
    TMSFMXGrid1->setrowcount(nbins + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Frequency"));
    for (int k = 1; k <= nbins; ++k)
        TMSFMXGrid1->setcell(0, k, formatg((k - 1) * 0.5 / (nbins - 1), 5));
    for (int C = 1; C <= npoints; ++C) {
        TMSFMXGrid1->setcell(C, 0, QString::number(C));
        const TarrayD& row = powmatrix[static_cast<size_t>(C)];
        for (int k = 1; k <= nbins; ++k)
            TMSFMXGrid1->setcell(C, k, formatg(row[static_cast<size_t>(k - 1)], 5));
    }
    TMSFMXGrid1->endupdate();
}
