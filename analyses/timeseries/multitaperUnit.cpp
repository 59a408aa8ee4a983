/*
 * Detrends one series and shows its multitaper spectrum, F values and degrees of freedom beside
 * two periodograms. execute checks and stores the series in vec and num_points; compute fills res
 * for the chosen number of tapers and refreshes the plot and the table. Changing the tapers calls
 * compute again, whereas ticking a box only redraws from res. shownK remembers which taper count
 * the results on view belong to.
 */
#include "analyses/timeseries/multitaperUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/spectralpanes.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/fft.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TmultitaperForm::TmultitaperForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Multitaper spectral analysis"), QStringLiteral("multitaper.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);
    auto* group = new QGroupBox(QStringLiteral("Number of tapers"), this);
    auto* radios = new QHBoxLayout(group);
    taper3Radio = new QRadioButton(QStringLiteral("3"), group);
    taper4Radio = new QRadioButton(QStringLiteral("4"), group);
    taper5Radio = new QRadioButton(QStringLiteral("5"), group);
    taper5Radio->setChecked(true);
    for (QRadioButton* r : {taper3Radio, taper4Radio, taper5Radio}) {
        radios->addWidget(r);
        // Switching buttons toggles two of them, and the test of "on" lets only the newly chosen
        // one compute. num_points is 0 until a series has been accepted.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && num_points > 0)
                compute();
        });
    }
    page.panel->addWidget(group);
    const auto box = [this, &page](const char* caption, bool checked) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), this);
        // Set before the signal is connected, so building the window does not call checkchange
        // while some of the box pointers are still null.
        b->setChecked(checked);
        page.panel->addWidget(b);
        connect(b, &QCheckBox::toggled, this, [this, b] { checkchange(b); });
        return b;
    };
    multitaperCheck = box("Multitaper spectrum", true);
    simpleCheck = box("Simple periodogram", false);
    smoothCheck = box("Smooth periodogram", false);
    FvaluesCheck = box("F values", false);
    dofCheck = box("Degrees of freedom", false);
    page.panel->addStretch(1);
    numbersGrid = addnumberstab(TabControl1, 6, 95);
    settabs(TabControl1);
    resize(680, 470);
}

int TmultitaperForm::tapers() const { return taper3Radio->isChecked() ? 3 : (taper4Radio->isChecked() ? 4 : 5); }

void TmultitaperForm::execute() {
    TcolumnsP read;
    TarrayD values;
    if (!readcolumns(read, false) || !readpresentseries(read, values))
        return;
    // The values start at index 1, so entry 0 is not counted.
    const int n = static_cast<int>(values.size()) - 1;
    QString refusal;
    if (n < 2)
        refusal = QStringLiteral("More than one value must be given");
    else if (n < tapers())
        refusal = QStringLiteral("At least as many values as tapers must be given");
    if (!refusal.isEmpty()) {
        showerror(refusal);
        return;
    }
    // The sampling is even, so the positions are simply 1 to n. scale, the largest absolute value,
    // has to be taken before detrending, as it gives flatseries the original size of the data to
    // compare the remainder with.
    TarrayD positions(values.size());
    double scale = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        positions[i] = static_cast<double>(i);
        scale = std::max(scale, std::abs(values[i]));
    }
    detrend(positions, values, n);
    // A constant or a straight line leaves nothing: its F values would be 0/0.
    if (flatseries(values, n, scale)) {
        showerror(QStringLiteral("The series has no variance after detrending"));
        return;
    }
    // Stored only after every check has passed; a refused series leaves the previous one and its
    // results in place.
    num_points = n;
    vec = std::move(values);
    compute();
    show();
}

bool TmultitaperForm::compute() {
    const int K = tapers();
    // execute has already ruled this out, so it is met when a button asks for more tapers than the
    // series has values, such as 5 tapers for 4 values.
    if (num_points < K) {
        showerror(QStringLiteral("At least as many values as tapers must be given"));
        // The buttons keep showing the number of tapers of the results on view.
        QRadioButton* const shown[3] = {taper3Radio, taper4Radio, taper5Radio};
        if (res.nf > 0 && shownK >= 3 && shownK <= 5) {
            // With the signals blocked, putting the old button back does not start another
            // compute. shownK - 3 maps 3, 4 and 5 tapers to the array indices 0, 1 and 2.
            const QSignalBlocker b3(taper3Radio), b4(taper4Radio), b5(taper5Radio);
            shown[shownK - 3]->setChecked(true);
        }
        return false;
    }
    shownK = K;
    multitaperspectrum(vec, num_points, K, res);
    columnsplot();
    filltable();
    return true;
}

// Keeps power curves and test curves from being drawn together, since they share one y axis.
// Ticking a box clears the other group but not its own, so several spectra can be compared.
// Clearing a box affects no other.
void TmultitaperForm::checkchange(QCheckBox* box) {
    if (box->isChecked()) {
        const bool spectrum = box == multitaperCheck || box == simpleCheck || box == smoothCheck;
        QCheckBox* const spectra[3] = {multitaperCheck, simpleCheck, smoothCheck};
        // The null entry pads the array to three, because both arrays must have the same type for
        // the conditional expression in the loop.
        QCheckBox* const tests[3] = {FvaluesCheck, dofCheck, nullptr};
        for (QCheckBox* other : spectrum ? tests : spectra) {
            if (!other)
                continue;
            // Without the blocker each cleared box would call checkchange itself and redraw the
            // plot; as it is, one redraw follows at the end.
            const QSignalBlocker b(other);
            other->setChecked(false);
        }
    }
    columnsplot();
}

void TmultitaperForm::columnsplot() {
    // A box can be ticked before any series has been computed, when res is still empty.
    if (res.nf == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Frequency");
    }
    grcontext* grc = PaintBox1->grc;
    const bool anyspectrum = multitaperCheck->isChecked() || simpleCheck->isChecked() || smoothCheck->isChecked();
    const bool fvalues = FvaluesCheck->isChecked(), dof = dofCheck->isChecked();
    // The boxes exclude each other by group, so one label fits all the curves drawn.
    if (anyspectrum)
        grc->ylabeltext = QStringLiteral("Power");
    else if (fvalues && !dof)
        grc->ylabeltext = QStringLiteral("F");
    else if (dof && !fvalues)
        grc->ylabeltext = QStringLiteral("Degrees of freedom");
    else
        grc->ylabeltext = QStringLiteral("F and DOF");
    updatescale(grc);
    if (multitaperCheck->isChecked())
        addpolyline(grc, res.freqvec, res.spec, 2, 0xFF0000FF, TStrokeDash::Solid, false);
    if (simpleCheck->isChecked())
        addpolyline(grc, res.freqvec, res.naive_spec2, 2, 0xFF008000, TStrokeDash::Solid, false);
    if (smoothCheck->isChecked())
        addpolyline(grc, res.freqvec, res.smoothspec, 2, 0xFF000000, TStrokeDash::Solid, false);
    if (fvalues) {
        addpolyline(grc, res.freqvec, res.Fvalues, 2, 0xFF800000, TStrokeDash::Solid, false);
        // Entry nf is the highest frequency, 0.5, so the two dashed critical levels cross the
        // whole plot. They depend on the number of tapers: 4.46 and 8.65 for five.
        const double last = res.freqvec[static_cast<size_t>(res.nf)];
        for (const double level : {res.p95level, res.p99level})
            addline(grc, 1, 0xFFFF0000, TStrokeDash::Dash, 0, level, last, level, -1);
    }
    if (dof)
        addpolyline(grc, res.freqvec, res.dof, 2, 0xFF808080, TStrokeDash::Solid, false);
    autoscale(grc, false, true);
    // Set after autoscale so that the axis begins at frequency 0 whatever range was chosen there.
    grc->xscalestart = 0;
    PaintBox1->showplot();
}

// Lists all six quantities, whichever boxes are ticked. A series of 100 values gives 129
// frequencies and so 130 rows with the header.
void TmultitaperForm::filltable() {
    numbersGrid->beginupdate();
    numbersGrid->setrowcount(res.nf + 1);
    const char* const headers[6] = {"Frequency", "Multitaper", "F values", "DOF", "Periodogram", "Smoothed"};
    for (int c = 0; c < 6; ++c)
        numbersGrid->setcell(c, 0, QString::fromLatin1(headers[c]));
    for (int i = 1; i <= res.nf; ++i) {
        const size_t u = static_cast<size_t>(i);
        // The order must match that of the headers above, since both are addressed by the same
        // column number.
        const double values[6] = {res.freqvec[u], res.spec[u],        res.Fvalues[u],
                                  res.dof[u],     res.naive_spec2[u], res.smoothspec[u]};
        for (int c = 0; c < 6; ++c)
            numbersGrid->setcell(c, i, formatg(values[c], 5));
    }
    numbersGrid->endupdate();
}
