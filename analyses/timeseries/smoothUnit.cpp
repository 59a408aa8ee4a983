/*
 * Smooths one column and shows the result as a plot and as a list of numbers. execute loads the
 * series into vec and resets the parameters; compute reads the controls, lets smoothseries fill
 * vecout, and refreshes plot and list from it. A change of smoother, points, alpha or lambda goes
 * through compute, while the two check boxes only redraw. ndata is 0 until a series has been
 * accepted, and the handlers do nothing before that.
 */
#include "analyses/timeseries/smoothUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/seriespanes.h"
#include "analyses/timeseries/smoothers.h"
#include "app/graphpane.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TsmoothForm::TsmoothForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Simple smoothers"), QStringLiteral("smooth.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 381, 345);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Smoother"), this), 0, 0, 1, 2);
    filtertypeCombo = new QComboBox(this);
    // The order of the names must match the values of Tsmoother: compute casts the index to it,
    // and takes 3 as AR1 and 6 as non-local means.
    filtertypeCombo->addItems({QStringLiteral("Moving average"), QStringLiteral("Gaussian"),
                               QStringLiteral("Moving median"), QStringLiteral("AR1 (exponential)"),
                               QStringLiteral("Savitzky-Golay 2"), QStringLiteral("Savitzky-Golay 4"),
                               QStringLiteral("Non-local means")});
    grid->addWidget(filtertypeCombo, 1, 0, 1, 2);
    avnLabel = new QLabel(QStringLiteral("Points:"), this);
    grid->addWidget(avnLabel, 2, 0);
    avnSpin = new QSpinBox(this);
    // The box is held at 3 until execute knows the length of the series.
    avnSpin->setRange(3, 3);
    avnSpin->setSingleStep(2);
    avnSpin->setValue(3);
    grid->addWidget(avnSpin, 2, 1);
    alphaLabel = new QLabel(QStringLiteral("Alpha:"), this);
    grid->addWidget(alphaLabel, 3, 0);
    alphaSpin = new QDoubleSpinBox(this);
    alphaSpin->setRange(0, 0.99);
    alphaSpin->setSingleStep(0.01);
    alphaSpin->setDecimals(2);
    alphaSpin->setValue(0.5);
    grid->addWidget(alphaSpin, 3, 1);
    lambdaLabel = new QLabel(QStringLiteral("Lambda:"), this);
    grid->addWidget(lambdaLabel, 4, 0);
    lambdaEdit = new QLineEdit(QStringLiteral("1"), this);
    grid->addWidget(lambdaEdit, 4, 1);
    page.panel->addLayout(grid);
    origCheck = new QCheckBox(QStringLiteral("Plot original values"), this);
    flipCheck = new QCheckBox(QStringLiteral("Flip axes"), this);
    page.panel->addWidget(origCheck);
    page.panel->addWidget(flipCheck);
    page.panel->addStretch(1);
    numbersGrid = new TresultGrid(TabControl1);
    numbersGrid->setfixed(0, 0);
    numbersGrid->setcolcount(1);
    numbersGrid->setrowcount(0);
    numbersGrid->horizontalHeader()->hide();
    TabControl1->addTab(numbersGrid, QStringLiteral("Numbers"));
    settabs(TabControl1);

    auto recompute = [this] {
        if (ndata > 0)
            compute();
    };
    connect(filtertypeCombo, &QComboBox::currentIndexChanged, this, recompute);
    connect(avnSpin, &QSpinBox::valueChanged, this, recompute);
    connect(alphaSpin, &QDoubleSpinBox::valueChanged, this, recompute);
    // editingFinished comes with Enter or the loss of focus, so a half-typed number does not raise
    // the error message.
    connect(lambdaEdit, &QLineEdit::editingFinished, this, [this] {
        if (ndata > 0)
            lambdaEditChange();
    });
    connect(origCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    connect(flipCheck, &QCheckBox::toggled, this, [this] { columnsplot(); });
    resize(640, 440);
}

void TsmoothForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false) || !readseriesvalues(c, columns, col1, ndata, vec))
        return;
    vecout = vec;
    {
        // A lower maximum can also cut the current value and so send a signal. Without the
        // blockers, compute would then run on the new series with the old lambda.
        const QSignalBlocker b1(avnSpin), b2(alphaSpin);
        // At least the smallest value, so that a series of 3 to 5 values keeps a usable box.
        avnSpin->setMaximum(std::max(3, ndata > 1000 ? 500 : ndata / 2));
        avnSpin->setValue(3);
        alphaSpin->setValue(0.5);
    }
    double lo = 0, hi = 0;
    // Missing cells take no part in the range. Without a present value, or with all of them equal,
    // lambda becomes 0.
    bool any = false;
    for (int i = 1; i <= ndata; ++i)
        if (vec[i] != MISSING) {
            lo = any ? std::min(lo, vec[i]) : vec[i];
            hi = any ? std::max(hi, vec[i]) : vec[i];
            any = true;
        }
    // A tenth of the range: values from 2 to 12 give lambda = 1.
    lambda = (hi - lo) / 10;
    {
        const QSignalBlocker b(lambdaEdit);
        lambdaEdit->setText(formatg(lambda, 3));
    }
    // Reading the text back makes the calculation use the rounded value that the box shows.
    parsedecimal(lambdaEdit->text(), lambda);
    compute();
    show();
}

void TsmoothForm::lambdaEditChange() {
    double v = 0;
    if (!parsedecimal(lambdaEdit->text().trimmed(), v)) {
        // lambda, the plot and the numbers stay as they were.
        showerror(QStringLiteral("Illegal value for lambda"));
        return;
    }
    lambda = v;
    compute();
}

int TsmoothForm::points() {
    int N = avnSpin->value();
    if (N % 2 == 0) {
        // With a maximum of 10, as for 20 values, 8 becomes 9, but 10 also becomes 9 because 11 is
        // not allowed. The result cannot fall below 3, since the smallest even value is 4.
        N = N + 1 <= avnSpin->maximum() ? N + 1 : N - 1;
        // compute calls this method, so an unblocked setValue would start compute again from
        // within itself.
        const QSignalBlocker b(avnSpin);
        avnSpin->setValue(N);
    }
    return N;
}

void TsmoothForm::compute() {
    const int kind = filtertypeCombo->currentIndex();
    const bool ar1 = kind == 3, nonlocal = kind == 6;
    avnLabel->setVisible(!ar1);
    avnSpin->setVisible(!ar1);
    alphaLabel->setVisible(ar1);
    alphaSpin->setVisible(ar1);
    lambdaLabel->setVisible(nonlocal);
    lambdaEdit->setVisible(nonlocal);
    // vec and vecout must be separate arrays, since smoothseries clears its output before it reads
    // the input. Plot and list come after this call because both read vecout.
    smoothseries(static_cast<Tsmoother>(kind), vec, ndata, points(), alphaSpin->value(), lambda, vecout);
    columnsplot();
    fillgrid();
}

void TsmoothForm::fillgrid() {
    numbersGrid->beginupdate();
    // The row count follows the current series, so rows of a longer earlier one disappear.
    numbersGrid->setrowcount(ndata);
    for (int i = 1; i <= ndata; ++i)
        numbersGrid->setcell(0, i - 1, vecout[i] == MISSING ? QStringLiteral("?") : formatg(vecout[i], 5));
    numbersGrid->endupdate();
}

void TsmoothForm::columnsplot() {
    // The check boxes call this method without a guard of their own.
    if (ndata == 0)
        return;
    grcontext* grc = newseriesgraph(PaintBox1);
    const bool flip = flipCheck->isChecked();
    if (origCheck->isChecked())
        addindexline(grc, vec, 1, 0xFF000000, TStrokeDash::Solid, flip);
    addindexline(grc, vecout, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
    showseriesgraph(PaintBox1);
}
