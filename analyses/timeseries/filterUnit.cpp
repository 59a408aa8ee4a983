/*
 * Designs a FIR filter from the controls, shows its response and taps, and applies it to one
 * column when asked. A change to a design control goes through designchange to computeFilter,
 * which replaces the stored filter only if the design succeeds. The data take a separate path:
 * execute loads vec, and vecout changes only there and in filterData, so a new design does not
 * touch filtered values until the button is pressed. columnsplot and fillgrid both choose their
 * content from the index of plotCombo. An ndata of 0 means that no column is loaded and keeps the
 * handlers from designing or plotting.
 */
#include "analyses/timeseries/filterUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/seriespanes.h"
#include "app/graphpane.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The decimals are set before the range because the spin box rounds its limits to them: with the
// default of two, a lower limit of 0.004 would become 0.
QDoubleSpinBox* firspin(QWidget* owner, QGridLayout* grid, int row, const char* caption, double lo, double hi,
                        double value) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), owner), row, 0);
    auto* s = new QDoubleSpinBox(owner);
    s->setDecimals(3);
    s->setRange(lo, hi);
    s->setSingleStep(0.002);
    s->setValue(value);
    grid->addWidget(s, row, 1);
    return s;
}

// Gain in decibels; a gain of 0 gives -INF.
double firdb(double gain) { return 20 * std::log10(gain); }

} // namespace

TfilterForm::TfilterForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("FIR filter"), QStringLiteral("firfilter.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 448, 416);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Filter type"), this), 0, 0, 1, 2);
    filtertypeCombo = new QComboBox(this);
    // computeFilter casts the index of this list to Tfiltertype, so the order here must match that
    // enumeration.
    filtertypeCombo->addItems({QStringLiteral("Lowpass"), QStringLiteral("Highpass"), QStringLiteral("Bandpass"),
                               QStringLiteral("Bandstop")});
    grid->addWidget(filtertypeCombo, 1, 0, 1, 2);
    fromSpin = firspin(this, grid, 2, "From (0-0.5)", 0, 0.5, 0);
    toSpin = firspin(this, grid, 3, "To (0-0.5)", 0, 0.5, 0.1);
    grid->addWidget(new QLabel(QStringLiteral("Order"), this), 4, 0);
    tapsSpin = new QSpinBox(this);
    tapsSpin->setRange(5, 255);
    // Stepping from 67 keeps the order odd, but an even number can still be typed in.
    tapsSpin->setSingleStep(2);
    tapsSpin->setValue(67);
    grid->addWidget(tapsSpin, 4, 1);
    transSpin = firspin(this, grid, 5, "Transition", 0.004, 0.2, 0.02);
    page.panel->addLayout(grid);
    applyButton = new QPushButton(QStringLiteral("Apply filter"), this);
    page.panel->addWidget(applyButton);
    page.panel->addWidget(new QLabel(QStringLiteral("Plot"), this));
    plotCombo = new QComboBox(this);
    // The positions are tested as numbers elsewhere: 0 and 1 are responses, 2 is the taps, 3 and 4
    // are data. A new item in between would shift those tests.
    plotCombo->addItems({QStringLiteral("Filter response, linear"), QStringLiteral("Filter response, log"),
                         QStringLiteral("Impulse response"), QStringLiteral("Filtered data"),
                         QStringLiteral("Original+filtered data")});
    page.panel->addWidget(plotCombo);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), this);
    page.panel->addWidget(flipCheck);
    page.panel->addStretch(1);
    numbersGrid = new TresultGrid(TabControl1);
    numbersGrid->setfixed(0, 1);
    numbersGrid->setcolcount(2);
    numbersGrid->setrowcount(1);
    TabControl1->addTab(numbersGrid, QStringLiteral("Numbers"));
    settabs(TabControl1);

    // The handlers are connected after the starting values are set, so building the window
    // triggers no design.
    connect(tapsSpin, &QSpinBox::valueChanged, this, [this](int v) {
        tapn = v;
        designchange();
    });
    connect(fromSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        startfreq = v;
        designchange();
    });
    connect(toSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        endfreq = v;
        designchange();
    });
    connect(transSpin, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        transition = v;
        designchange();
    });
    connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, [this] { designchange(); });
    connect(applyButton, &QPushButton::clicked, this, [this] {
        if (ndata == 0)
            return;
        // The first three plots depend on the filter alone, so the graph is redrawn only when it
        // shows data.
        filterData();
        if (plotCombo->currentIndex() >= 3)
            columnsplot();
        fillgrid();
    });
    connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] {
        columnsplot();
        fillgrid();
    });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(720, 520);
}

void TfilterForm::execute() {
    TcolumnsP c;
    // The second call is skipped when reading fails; it receives the members that are to hold the
    // column, its length and its values.
    if (!readcolumns(c, false) || !readseriesvalues(c, columns, col1, ndata, vec))
        return;
    // Gaps are filled before the copy, so vec and vecout both start without them. Until the filter
    // is applied, the "Filtered data" plot therefore shows the unfiltered series.
    interpolatemissing(vec);
    vecout = vec;
    tapn = 67;
    startfreq = 0;
    endfreq = 0.1;
    transition = 0.02;
    {
        // ndata is already set here, so unblocked changes would each run a design, with some
        // settings still old. One computeFilter call follows instead. The filter type is not reset
        // and keeps the user's choice.
        const QSignalBlocker b1(tapsSpin), b2(fromSpin), b3(toSpin), b4(transSpin);
        tapsSpin->setValue(tapn);
        fromSpin->setValue(startfreq);
        toSpin->setValue(endfreq);
        transSpin->setValue(transition);
    }
    computeFilter();
    columnsplot();
    fillgrid();
    show();
}

void TfilterForm::designchange() {
    if (ndata == 0)
        return;
    computeFilter();
    // The data plots show vecout, which a new design leaves alone, so they need no redraw.
    if (plotCombo->currentIndex() <= 2) {
        columnsplot();
        fillgrid();
    }
}

void TfilterForm::computeFilter() {
    Tfirsettings s;
    s.type = static_cast<Tfiltertype>(filtertypeCombo->currentIndex());
    s.tapn = tapn;
    s.lo = startfreq;
    s.hi = endfreq;
    s.t = transition;
    Tfirdesign d;
    std::string message;
    if (!firdesign(s, d, message)) {
        // The previous filter stays.
        showerror(QString::fromStdString(message));
        return;
    }
    // The band edges are read back from s, so the controls show the values the design ended up
    // with.
    startfreq = s.lo;
    endfreq = s.hi;
    {
        // Unblocked, these calls would lead back through designchange into this method. They would
        // also overwrite the members with values rounded to three decimals.
        const QSignalBlocker b1(fromSpin), b2(toSpin);
        fromSpin->setValue(startfreq);
        toSpin->setValue(endfreq);
    }
    // Taps, response, length and convergence flag are replaced together, after the failure exit,
    // so they always belong to the same design.
    h = std::move(d.h);
    hspec = std::move(d.hspec);
    specN = d.specN;
    filterfailed = d.filterfailed;
}

// A design that did not converge brings a warning but is still applied. The leading :: selects the
// free function; without it the name would mean this method.
void TfilterForm::filterData() {
    if (filterfailed)
        showwarning(QStringLiteral("The filter does not seem optimal - another order suggested"));
    ::filterData(h, vec, ndata, vecout);
}

void TfilterForm::columnsplot() {
    if (ndata == 0)
        return;
    grcontext* grc = newseriesgraph(PaintBox1);
    const bool flip = flipCheck->isChecked();
    const int item = plotCombo->currentIndex();
    if (item <= 1) {
        grc->xlabeltext = QStringLiteral("Frequency");
        grc->ylabeltext = item == 0 ? QStringLiteral("Gain") : QStringLiteral("Gain (dB)");
        // One polyline per run of finite values: a gain of 0 in decibels leaves a gap.
        TarrayD x(1, 0.0), y(1, 0.0);
        // Element 0 is a placeholder, so a size above 1 means the run has points. Gains of 1, 0
        // and 0.1 become 0, -INF and -20 dB: the middle one ends the first run and the third
        // begins another.
        auto flush = [&] {
            if (x.size() > 1)
                addpolyline(grc, x, y, 2, 0xFF000000, TStrokeDash::Solid, flip);
            x.assign(1, 0.0);
            y.assign(1, 0.0);
        };
        for (int i = 1; i <= specN; ++i) {
            const double g = item == 0 ? hspec[i] : firdb(hspec[i]);
            if (!std::isfinite(g)) {
                flush();
                continue;
            }
            // The step is 0.5 / specN, so 100 points run from 0 to 0.495 and the end frequency 0.5
            // itself is not plotted.
            x.push_back((i - 1) * 0.5 / specN);
            y.push_back(g);
        }
        flush();
    } else if (item == 2) {
        grc->xlabeltext = QStringLiteral("Tap");
        grc->ylabeltext = QStringLiteral("Coefficient");
        // The taps count from 0 but the series functions draw from element 1, so they are shifted
        // by one; h[0] appears as tap 1.
        TarrayD taps(h.size() + 1, 0.0);
        std::copy(h.begin(), h.end(), taps.begin() + 1);
        addindexline(grc, taps, 1, 0xFF000000, TStrokeDash::Solid, flip);
        addindexdots(grc, taps, 1, 0xFF000000, flip);
    } else {
        grc->xlabeltext = QStringLiteral("i");
        grc->ylabeltext = QString::fromStdString(col1->name);
        addindexline(grc, vecout, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
        if (item == 4)
            addindexline(grc, vec, 1, 0xFF000000, TStrokeDash::Solid, flip);
    }
    showseriesgraph(PaintBox1);
}

void TfilterForm::fillgrid() {
    const int item = plotCombo->currentIndex();
    numbersGrid->beginupdate();
    numbersGrid->clear();
    numbersGrid->setcolcount(2);
    if (item <= 1) {
        numbersGrid->setrowcount(specN + 1);
        numbersGrid->setcell(0, 0, QStringLiteral("Freq"));
        numbersGrid->setcell(1, 0, item == 0 ? QStringLiteral("Gain") : QStringLiteral("Gain (dB)"));
        // Unlike the plot, the table keeps a row for a gain of 0 in decibels, so row i always
        // matches hspec[i].
        for (int i = 1; i <= specN; ++i) {
            numbersGrid->setcell(0, i, formatg((i - 1) * 0.5 / specN, 5));
            numbersGrid->setcell(1, i, formatg(item == 0 ? hspec[i] : firdb(hspec[i]), 5));
        }
    } else if (item == 2) {
        const int taps = static_cast<int>(h.size());
        numbersGrid->setrowcount(taps + 1);
        numbersGrid->setcell(0, 0, QStringLiteral("Tap"));
        numbersGrid->setcell(1, 0, QStringLiteral("Coeff."));
        for (int i = 1; i <= taps; ++i) {
            numbersGrid->setcell(0, i, QString::number(i));
            numbersGrid->setcell(1, i, formatg(h[static_cast<size_t>(i - 1)], 5));
        }
    } else {
        // Both data plots list the filtered values; the original series is not repeated in the
        // table.
        numbersGrid->setrowcount(ndata + 1);
        numbersGrid->setcell(0, 0, QStringLiteral("i"));
        numbersGrid->setcell(1, 0, QStringLiteral("Filtered"));
        for (int i = 1; i <= ndata; ++i) {
            numbersGrid->setcell(0, i, QString::number(i));
            numbersGrid->setcell(1, i, formatg(vecout[i], 5));
        }
    }
    numbersGrid->endupdate();
}
