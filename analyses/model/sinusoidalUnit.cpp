/*
 * Runs the sinusoid fit from the window's controls and shows its results as labels, plot and
 * residual table. execute reads the selected pairs, presets the periods and calls compute, which
 * searches or reads the periods, fits, and then refreshes the views. The computation works on its
 * own model and copies it to the displayed one only after a successful fit, because events are
 * processed in between and a redraw may happen at any of those points. Changing the plot style
 * redraws the stored model without a new fit.
 */
#include "analyses/model/sinusoidalUnit.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TsinusoidalForm::TsinusoidalForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Sum-of-sinusoids fit"), QStringLiteral("sinusoidal.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 436, 436);
    auto* options = new QGridLayout;
    const auto addcombo = [&](int row, const char* caption, const QStringList& items) {
        options->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        auto* c = new QComboBox(this);
        c->addItems(items);
        options->addWidget(c, row, 1, 1, 3);
        return c;
    };
    // columnsplot tests these positions: 0 is the graph, 1 the points, 2 the spectrum.
    plotCombo = addcombo(0, "Plot style", {"Graph", "Points", "Spectrum"});
    // The order must follow Tsinphase, because compute passes the index on as the phase. A change
    // here takes effect at the next computation.
    phaseCombo = addcombo(1, "Phase", {"Free", "Cosines", "Sines"});
    periodCheck = new QCheckBox(QStringLiteral("Fit periods"), this);
    options->addWidget(periodCheck, 2, 0, 1, 4);
    nCombo = addcombo(3, "Partials", {"1", "2", "3", "4", "5", "6", "7", "8"});
    Button1 = new QPushButton(QStringLiteral("Compute"), this);
    options->addWidget(Button1, 4, 0, 1, 4);
    options->addWidget(new QLabel(QStringLiteral("Amplitude"), this), 5, 1);
    options->addWidget(new QLabel(QStringLiteral("Phase"), this), 5, 2);
    options->addWidget(new QLabel(QStringLiteral("Period"), this), 5, 3);
    // The arrays are used from index 1, like the periods, and the eight sinusoids take grid rows 6
    // to 13.
    for (int k = 1; k <= sinmaxharms; ++k) {
        numberlabels[k] = new QLabel(QString::number(k), this);
        amplitudelabels[k] = new QLabel(this);
        phaselabels[k] = new QLabel(this);
        periodedits[k] = new QLineEdit(this);
        periodedits[k]->setFixedWidth(80);
        options->addWidget(numberlabels[k], 5 + k, 0);
        options->addWidget(amplitudelabels[k], 5 + k, 1);
        options->addWidget(phaselabels[k], 5 + k, 2);
        options->addWidget(periodedits[k], 5 + k, 3);
    }
    const char* const captions[] = {"Offset:", "Chi-sq:", "Akaike IC:", "R^2:", "p:"};
    // Parallel to captions: both arrays must keep the same order and length. The five rows start
    // at 14, just below the last sinusoid.
    QLabel** labels[] = {&constLabel, &chi2Label, &akaikeLabel, &r2Label, &pLabel};
    for (int i = 0; i < 5; ++i) {
        options->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), 14 + i, 0);
        *labels[i] = new QLabel(this);
        (*labels[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        options->addWidget(*labels[i], 14 + i, 1, 1, 3);
    }
    page.panel->addLayout(options);
    page.panel->addStretch(1);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->setcolcount(4);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Residuals"));
    settabs(TabControl1);
    AniIndicator1 = addbusyindicator();
    enablepartials();

    // A new count only shows or hides rows; the results stay until the next computation.
    connect(nCombo, &QComboBox::currentIndexChanged, this, [this] { enablepartials(); });
    connect(plotCombo, &QComboBox::currentIndexChanged, this, [this] { columnsplot(); });
    connect(Button1, &QPushButton::clicked, this, [this] { compute(); });
    resize(780, 560);
}

// The first sinusoid is always visible, so the loop starts at 2. Hidden rows keep their text,
// which reappears when the count is raised again.
void TsinusoidalForm::enablepartials() {
    const int K = nCombo->currentIndex() + 1;
    for (int k = 2; k <= sinmaxharms; ++k) {
        const bool on = k <= K;
        numberlabels[k]->setVisible(on);
        amplitudelabels[k]->setVisible(on);
        phaselabels[k]->setVisible(on);
        periodedits[k]->setVisible(on);
    }
}

void TsinusoidalForm::execute() {
    if (processing)
        return;
    // A failed selection leaves the former pairs, model and plot untouched.
    if (!readxyselection(pairs, 4))
        return;
    err = 0;
    enablepartials();
    // The harmonics of the data range.
    for (int k = 1; k <= sinmaxharms; ++k) {
        // A range of 12 gives the periods 12, 6, 4, 3 and so on.
        pers[static_cast<size_t>(k)] = (pairs.maxx - pairs.minx) / k;
        periodedits[k]->setText(formatg(pers[static_cast<size_t>(k)], 4));
    }
    // Drops the model of the former data, so that columnsplot draws nothing until a fit to the new
    // pairs succeeds.
    model = Tsinmodel();
    compute();
    // compute reports failure through err, also when there are too few points for the chosen
    // model; the window is then not brought up.
    if (err == 0)
        show();
}

// Calls must come in pairs. Compute and the close button are disabled because events are processed
// while compute is still running on this form.
void TsinusoidalForm::setbusy(bool busy) {
    AniIndicator1->setVisible(busy);
    Button1->setEnabled(!busy);
    closeButton->setEnabled(!busy);
    if (busy)
        beginprocessing();
    else
        endprocessing();
}

// Expects working to hold the phase, the x range and the periods before k. The period found goes
// to the edit as well as to pers, so it is the starting value if the search is later switched off.
void TsinusoidalForm::search(int k) {
    err = sinusoidsearch(k, pairs.x, pairs.y, pairs.N, working, [] { QApplication::processEvents(); });
    pers[static_cast<size_t>(k)] = working.pers[static_cast<size_t>(k)];
    periodedits[k]->setText(formatg(pers[static_cast<size_t>(k)], 4));
}

void TsinusoidalForm::compute() {
    if (processing || pairs.N == 0)
        return;
    err = 0;
    // Both choices are read once, before any events are processed, so changing a combo box during
    // the fit cannot mix two settings.
    const int K = nCombo->currentIndex() + 1, phase = phaseCombo->currentIndex();
    const int ma = sinusoidma(K, phase);
    // Two free sinusoids need 2·2 + 1 = 5 points. The test comes before setbusy, so this early
    // return leaves no busy state behind.
    if (pairs.N < ma) {
        err = 1;
        showerror(QStringLiteral("Need at least ") + QString::number(ma) + QStringLiteral(" data points"));
        return;
    }
    setbusy(true);
    QApplication::processEvents();
    working = Tsinmodel();
    working.phase = phase;
    working.minx = pairs.minx;
    working.maxx = pairs.maxx;
    working.pers = pers;
    if (periodCheck->isChecked()) {
        // The order matters: the search for sinusoid k holds the periods found for 1 to k - 1
        // fixed.
        for (int k = 1; k <= K; ++k)
            search(k);
    } else {
        // The hidden edits are read too. Text that does not parse leaves the former period in
        // force, and a period that was preset or searched is used as rounded in its edit.
        for (int k = 1; k <= sinmaxharms; ++k) {
            double v = 0;
            if (parsedecimal(periodedits[k]->text(), v))
                pers[static_cast<size_t>(k)] = v;
        }
        working.pers = pers;
    }
    // Needed without a search, where nothing else has set the count in working.
    working.numharms = K;
    numharms = K;
    QApplication::processEvents();
    Tsinstats st;
    if (err == 0)
        err = sinusoidfit(pairs.x, pairs.y, pairs.N, working, st);
    QApplication::processEvents();
    if (err == 0) {
        // The views below read model, so it must be replaced before they are refreshed. After a
        // failed fit the former model and its labels remain.
        model = working;
        const QString na = QStringLiteral("NA");
        chi2Label->setText(formatg(st.chi2, 5));
        akaikeLabel->setText(st.aicdefined ? formatg(st.aic, 5) : na);
        r2Label->setText(formatg(st.r2, 5));
        pLabel->setText(st.pdefined ? formatg(st.p, 5) : na);
        constLabel->setText(formatg(model.a[1], 4));
        for (int k = 1; k <= sinmaxharms; ++k) {
            if (k > K) {
                amplitudelabels[k]->clear();
                phaselabels[k]->clear();
                continue;
            }
            amplitudelabels[k]->setText(formatg(sinusoidamplitude(model, k), 4));
            // With cosines or sines alone the phase is fixed, so the label stays blank.
            phaselabels[k]->setText(phase == sinfree ? formatg(sinusoidphase(model, k), 4) : QString());
        }
        columnsplot();
        fillgrid();
    }
    setbusy(false);
}

void TsinusoidalForm::columnsplot() {
    // The plot style can be changed before any fit has succeeded, when there are no coefficients
    // to evaluate.
    if (model.numharms == 0 || model.a.empty())
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc.get();
    const int style = plotCombo->currentIndex();
    grc->xlabeltext = style == 2 ? QStringLiteral("Frequency") : pairs.xname;
    grc->ylabeltext = style == 2 ? QStringLiteral("Amplitude") : pairs.yname;
    updatescale(grc);
    if (style == 2) {
        for (int k = 1; k <= model.numharms; ++k) {
            // The line stands at the frequency, so period 4 is drawn at 0.25. The amplitude of a
            // cosine or sine model carries a sign, hence the absolute value for its height.
            const double f = 1 / model.pers[static_cast<size_t>(k)];
            addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, f, 0, f, std::fabs(sinusoidamplitude(model, k)), -1);
        }
    } else {
        // At least 200 points keep the curve smooth for small samples; 100 pairs give 400.
        const int M = std::max(4 * pairs.N, 200);
        TarrayD cx(static_cast<size_t>(M + 1), 0.0), cy(static_cast<size_t>(M + 1), 0.0);
        for (int i = 1; i <= M; ++i) {
            // Runs from exactly 0 to 1, so the curve starts at minx and ends at maxx.
            const double t = (i - 1.0) / (M - 1);
            cx[static_cast<size_t>(i)] = model.minx + (model.maxx - model.minx) * t;
            cy[static_cast<size_t>(i)] = sinusoidvalue(model, cx[static_cast<size_t>(i)]);
        }
        if (style == 0)
            addpolyline(grc, pairs.x, pairs.y, 2, 0xFF0000FF, TStrokeDash::Solid, false);
        else
            addsymbolpoints(grc, pairs.x, pairs.y, 1, pairs.symbols, pairs.colours, false);
        addpolyline(grc, cx, cy, 2, 0xFFFF0000, TStrokeDash::Solid, false);
    }
    // Must follow the adding of the objects, as the axes are fitted to them.
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

// The fitted values are computed from model during this call, so it belongs after a successful
// fit.
void TsinusoidalForm::fillgrid() {
    fillresidualgrid(TMSFMXGrid1, pairs, {"Given x", "Given y", "Fitted y", "Residual"}, 6,
                     [this](double x) { return sinusoidvalue(model, x); });
}
