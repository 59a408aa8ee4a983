/*
 * Shows a REDFIT computation in a window: it loads one series, runs the estimator on request and
 * draws and tabulates the result. Control runs from execute, which checks the series and stores it
 * in est, to compute, which passes the chosen settings to redfitcompute and keeps a successful
 * result in res. The plot and the number grid read only res and mctest, so toggling a line redraws
 * without computing anything again. A series has to be loaded before compute does anything, and a
 * failed computation leaves the earlier result on screen.
 */
#include "analyses/timeseries/redfitUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "analyses/timeseries/spectralpanes.h"
#include "analyses/timeseries/unevenseries.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/messages.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Upper limit on the points execute accepts. The refusal text there spells the number out, so the
// two have to change together.
constexpr int redfitmaxpoints = 6000;

// Adds one caption and value row to the result grid. The value starts as a dash until a
// computation fills it in. The caption is handed back through the reference because the runs test
// greys its captions later; the other rows reuse one throwaway variable.
QLabel* redfitvalue(QWidget* owner, QGridLayout* grid, int row, QLabel*& caption, const QString& text) {
    caption = new QLabel(text, owner);
    grid->addWidget(caption, row, 0);
    auto* value = new QLabel(QStringLiteral("-"), owner);
    grid->addWidget(value, row, 1);
    return value;
}

} // namespace

// Builds the plot page, the options and the number grid, and wires the signals. The window and
// segment controls supply their values directly to the estimator, so their order and ranges
// matter. Until the first successful computation res.nout is 0 and toggling a line draws nothing.
TredfitForm::TredfitForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("REDFIT spectral analysis"), QStringLiteral("redfit.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 419, 380);

    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Window:"), this), 0, 0);
    winCombo = new QComboBox(this);
    // The index of the entry is passed on as the window number, so the order here must match the
    // numbering in redfit.h: entry 2 is Hanning, for example.
    winCombo->addItems({QStringLiteral("Rectangle"), QStringLiteral("Welch"), QStringLiteral("Hanning"),
                        QStringLiteral("Triangle"), QStringLiteral("Blackman-Harris")});
    options->addWidget(winCombo, 0, 1);
    options->addWidget(new QLabel(QStringLiteral("Oversample:"), this), 1, 0);
    ofacSpinBox = new QSpinBox(this);
    ofacSpinBox->setRange(1, 64);
    ofacSpinBox->setValue(2);
    options->addWidget(ofacSpinBox, 1, 1);
    options->addWidget(new QLabel(QStringLiteral("Segments:"), this), 2, 0);
    segSpinBox = new QSpinBox(this);
    segSpinBox->setRange(1, 10);
    segSpinBox->setValue(2);
    options->addWidget(segSpinBox, 2, 1);
    page.panel->addLayout(options);
    monteCheck = new QCheckBox(QStringLiteral("Monte Carlo"), this);
    page.panel->addWidget(monteCheck);
    computeButton = new QPushButton(QStringLiteral("Compute"), this);
    connect(computeButton, &QPushButton::clicked, this, [this] { compute(); });
    page.panel->addWidget(computeButton);
    AR1Check = new QCheckBox(QStringLiteral("Theoretical AR(1)"), this);
    page.panel->addWidget(AR1Check);

    linesExpander = new QToolButton(this);
    linesExpander->setText(QStringLiteral("Significance lines"));
    linesExpander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    linesExpander->setArrowType(Qt::RightArrow);
    linesExpander->setCheckable(true);
    linesExpander->setAutoRaise(true);
    page.panel->addWidget(linesExpander);
    auto* lines = new QWidget(this);
    auto* linescolumn = new QVBoxLayout(lines);
    linescolumn->setContentsMargins(12, 0, 0, 0);
    // Creates one significance box and makes it redraw the plot when toggled, also when code
    // rather than the user changes its state.
    const auto linebox = [this, linescolumn](const char* caption) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), this);
        linescolumn->addWidget(box);
        connect(box, &QCheckBox::toggled, this, [this] { columnsplot(); });
        return box;
    };
    chi80Check = linebox("80% level chi2");
    chi90Check = linebox("90% level chi2");
    chi95Check = linebox("95% level chi2");
    chi99Check = linebox("99% level chi2");
    chicritCheck = linebox("Critical level chi2");
    mc80Check = linebox("80% Monte Carlo");
    mc90Check = linebox("90% Monte Carlo");
    mc95Check = linebox("95% Monte Carlo");
    mc99Check = linebox("99% Monte Carlo");
    // Starts hidden to match the right-pointing arrow; the toggle handler below keeps arrow and
    // visibility in step.
    lines->hide();
    page.panel->addWidget(lines);
    connect(linesExpander, &QToolButton::toggled, this, [this, lines](bool open) {
        linesExpander->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        lines->setVisible(open);
    });
    connect(AR1Check, &QCheckBox::toggled, this, [this] { columnsplot(); });

    auto* results = new QGridLayout;
    QLabel* caption = nullptr;
    tauLabel = redfitvalue(this, results, 0, caption, QStringLiteral("tau:"));
    bwLabel = redfitvalue(this, results, 1, caption, QStringLiteral("Bandwidth:"));
    alLabel = redfitvalue(this, results, 2, caption, QStringLiteral("False-alarm:"));
    redtestCaption = new QLabel(QStringLiteral("Red-noise test:"), this);
    results->addWidget(redtestCaption, 3, 0, 1, 2);
    runsLabel = redfitvalue(this, results, 4, runsCaption, QStringLiteral("Runs:"));
    runsintLabel = redfitvalue(this, results, 5, runsintCaption, QStringLiteral("5% interval:"));
    page.panel->addLayout(results);
    page.panel->addStretch(1);
    // Monte Carlo levels exist only after a run with simulations, so these boxes stay disabled
    // until compute enables them.
    for (QCheckBox* box : {mc80Check, mc90Check, mc95Check, mc99Check})
        box->setEnabled(false);

    TMSFMXGrid1 = addnumberstab(TabControl1, 8, 90);
    settabs(TabControl1);
    TMSFMXProgressBar1 = addprogressbar();
    // Replaces the estimator's default messages by the program's own dialogs, so that the
    // numerical code needs no knowledge of the window.
    est.warning = [](const std::string& text) { showwarning(QString::fromStdString(text)); };
    est.error = [](const std::string& text) { showerror(QString::fromStdString(text)); };
    resize(720, 520);
}

TredfitForm::~TredfitForm() = default;

// The checks run in sequence and the first refusal text wins; later steps run only while it is
// empty. The work is done on local arrays, so a refused series leaves the one already in est
// untouched.
void TredfitForm::execute() {
    if (processing)
        return;
    TcolumnsP columns;
    if (!readcolumns(columns, false))
        return;
    TarrayD t, x;
    int n = 0;
    std::string refusal = buildunevenseries(*columns, t, x, n);
    // The columns are no longer needed once t and x are built, and releasing them here covers the
    // refusal paths as well.
    freecolumns(columns);
    if (refusal.empty() && n > redfitmaxpoints)
        refusal = "Max N=6000 for REDFIT";
    if (refusal.empty() && n < 2)
        refusal = "More than one value pair must be given";
    if (refusal.empty()) {
        // The estimator expects values with their mean removed. Values 2, 4 and 9 have mean 5 and
        // become -3, -1 and 4.
        const double mean = vecmean(x);
        for (int i = 1; i <= n; ++i)
            x[static_cast<size_t>(i)] -= mean;
        // Sorts by time and carries the values along, as the estimator needs ascending times. It
        // comes before the duplicate check so that equal times are neighbours by then.
        heapsort2(n, t, x);
        if (hasduplicatetimes(t, n))
            refusal = "Duplicate time values not supported";
    }
    if (!refusal.empty()) {
        showerror(QString::fromStdString(refusal));
        return;
    }
    est.t = std::move(t);
    est.x = std::move(x);
    est.np = n;
    show();
}

// Locks the settings and the close button during a computation. The Compute button is not in the
// list; a second click is turned away by the processing test at the start of compute.
void TredfitForm::setinputs(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{closeButton, monteCheck, ofacSpinBox, winCombo, segSpinBox})
        w->setEnabled(enabled);
}

void TredfitForm::compute() {
    // With no series loaded est.np is still 0, so this also covers a call made before execute has
    // succeeded.
    if (processing || est.np < 2)
        return;
    Tredfitsettings s;
    s.ofac = ofacSpinBox->value();
    s.n50 = segSpinBox->value();
    s.iwin = winCombo->currentIndex();
    s.montecarlo = monteCheck->isChecked();
    beginprocessing();
    setinputs(false);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->show();
    // Showing a warning clears this flag, so it is set again for each run; otherwise a later run
    // would stay silent after an earlier one had warned.
    est.showerr = true;
    nlkeepalive();
    // The result goes into a local first and moves to res only on success, so the plot and grid
    // never mix values of two runs.
    Tredfitresult r;
    const Tredfitstatus status = redfitcompute(est, s, r, [this](int percent) {
        TMSFMXProgressBar1->setValue(percent);
        nlkeepalive();
    });
    switch (status) {
    case Tredfitstatus::ok:
        res = std::move(r);
        // Remembers whether the result in res came with simulations. Drawing and grid use this
        // instead of the check box, which the user may change afterwards without computing again.
        mctest = s.montecarlo;
        break;
    case Tredfitstatus::toofewpoints:
        showerror(QStringLiteral("Too few points per segment"));
        break;
    case Tredfitstatus::toomuchmemory:
        // The estimate in bytes is divided by 1e9 for the message, so 3.2e9 bytes read as 3.2 GB.
        showerror(QStringLiteral("Not enough memory for these settings (about %1 GB needed): use less oversampling or "
                                 "more segments")
                      .arg(formatg(redfitmemory(est, s) / 1e9, 2)));
        break;
    case Tredfitstatus::outofmemory:
        showerror(QStringLiteral("Out of memory"));
        break;
    case Tredfitstatus::gettaufailed:
        showerror(QStringLiteral("Error in GETTAU"));
        break;
    case Tredfitstatus::chi2failed: // getchi2 has shown its message
        break;
    }
    if (status == Tredfitstatus::ok) {
        tauLabel->setText(formatg(res.tau, 5));
        showruns();
        for (QCheckBox* box : {mc80Check, mc90Check, mc95Check, mc99Check}) {
            // Clearing a ticked box fires its toggled signal and redraws at once. That is why res
            // and mctest are replaced before this loop: the redraw already uses the new result.
            if (!mctest)
                box->setChecked(false);
            box->setEnabled(mctest);
        }
        bwLabel->setText(formatg(res.bandwidth, 4));
        alLabel->setText(formatg(res.falsealarm, 4));
        columnsplot();
        fillgrid();
    }
    // Reached for every status, so a failed run also unlocks the controls.
    setinputs(true);
    TMSFMXProgressBar1->hide();
    endprocessing();
}

// Without a valid runs test the captions turn grey and the numbers are hidden, so figures from an
// earlier run cannot be taken for current ones.
void TredfitForm::showruns() {
    const bool shown = res.runstest;
    for (QLabel* caption : {redtestCaption, runsCaption, runsintCaption})
        caption->setEnabled(shown);
    runsLabel->setVisible(shown);
    runsintLabel->setVisible(shown);
    if (shown) {
        runsLabel->setText(QString::number(res.runs));
        runsintLabel->setText(QStringLiteral("%1-%2").arg(res.runslo).arg(res.runshi));
    }
}

void TredfitForm::columnsplot() {
    // Nothing has been computed yet; the line boxes can be toggled before the first run.
    if (res.nout == 0)
        return;
    // Axes and labels are set only when startplot returns true; the curves below are added on
    // every call.
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Frequency");
        PaintBox1->grc->ylabeltext = QStringLiteral("Power");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    // With Monte Carlo the bias-corrected spectrum is drawn, otherwise the raw one. The grid makes
    // the same choice, so plot and table agree.
    addpolyline(grc, res.freq, mctest ? res.gxxc : res.gxx, 2, 0xFF000000, TStrokeDash::Solid, false);
    if (AR1Check->isChecked())
        addpolyline(grc, res.freq, res.gredth, 2, 0xFFFF0000, TStrokeDash::Solid, false);
    // Each chi-square level is the theoretical AR(1) spectrum times one constant factor. Where the
    // theory is 2.0 and the factor 1.5, the line passes through 3.0.
    const struct {
        QCheckBox* box;
        double fac;
    } chi2lines[] = {{chi80Check, res.fac80},
                     {chi90Check, res.fac90},
                     {chi95Check, res.fac95},
                     {chi99Check, res.fac99},
                     {chicritCheck, res.faccrit}};
    for (const auto& line : chi2lines)
        if (line.box->isChecked()) {
            // Scales a copy, since the other levels and the grid still need the unscaled spectrum.
            TarrayD level = res.gredth;
            for (double& v : level)
                v *= line.fac;
            addpolyline(grc, res.freq, level, 2, 0xFF008000, TStrokeDash::Solid, false);
        }
    // The ci arrays are filled only by a Monte Carlo run, so they are not touched without one.
    if (mctest) {
        const struct {
            QCheckBox* box;
            const TarrayD* ci;
        } mclines[] = {{mc80Check, &res.ci80}, {mc90Check, &res.ci90}, {mc95Check, &res.ci95}, {mc99Check, &res.ci99}};
        for (const auto& line : mclines)
            if (line.box->isChecked())
                addpolyline(grc, res.freq, *line.ci, 2, 0xFFFF0000, TStrokeDash::Solid, false);
    }
    autoscale(grc, false, true);
    PaintBox1->showplot();
}

void TredfitForm::fillgrid() {
    static const char* const headers[12] = {"Freq",     "Power",    "Theor.AR(1)", "chi2 80%",
                                            "chi2 90%", "chi2 95%", "chi2 99%",    "chi2 crit.",
                                            "MoCa 80%", "MoCa 90%", "Moca 95%",    "Moca 99%"};
    // The four Monte Carlo columns come last, so leaving them out only means stopping at column 8.
    const int cols = mctest ? 12 : 8;
    const int nout = res.nout;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setcolcount(cols);
    // Row 0 holds the headers. The result arrays start at index 1, so frequency i lands in row i
    // with no offset.
    TMSFMXGrid1->setrowcount(nout + 1);
    for (int c = 0; c < cols; ++c) {
        TMSFMXGrid1->setcolwidth(c, 90);
        TMSFMXGrid1->setcell(c, 0, QString::fromLatin1(headers[c]));
    }
    for (int i = 1; i <= nout; ++i) {
        const size_t u = static_cast<size_t>(i);
        const double th = res.gredth[u];
        // The values follow the order of the headers. Without Monte Carlo the last four are zeros,
        // because the ci arrays must not be indexed then; the loop below ends before reaching
        // them.
        const double values[12] = {res.freq[u],
                                   mctest ? res.gxxc[u] : res.gxx[u],
                                   th,
                                   th * res.fac80,
                                   th * res.fac90,
                                   th * res.fac95,
                                   th * res.fac99,
                                   th * res.faccrit,
                                   mctest ? res.ci80[u] : 0,
                                   mctest ? res.ci90[u] : 0,
                                   mctest ? res.ci95[u] : 0,
                                   mctest ? res.ci99[u] : 0};
        for (int c = 0; c < cols; ++c)
            TMSFMXGrid1->setcell(c, i, formatg(values[c], 5));
    }
    TMSFMXGrid1->endupdate();
}
