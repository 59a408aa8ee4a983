/*
 * Runs the ARMA window: it builds the controls, packs the present values of one column into dat,
 * fits the chosen model through armafit and shows the outcome as labels, three tables and a plot.
 * execute loads the column and comes first; until then n is 0 and the signal handlers do nothing.
 * Later changes of the orders, the intervention type or the range take the same path, compute and
 * then columnsplot. compute moves the fitted arrays into members that filltables and columnsplot
 * read, so a failed fit leaves the previous picture in place.
 */
#include "analyses/timeseries/armaUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/arma.h"
#include "analyses/timeseries/seriespanes.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// Adds a caption and its value label as one row of grid and returns the value label, which the
// caller keeps for later updates. It reads "-" until a fit fills it. owner is the Qt parent of
// both labels and deletes them.
QLabel* armalabel(QWidget* owner, QGridLayout* grid, int row, const char* caption) {
    grid->addWidget(new QLabel(QString::fromLatin1(caption), owner), row, 0);
    auto* value = new QLabel(QStringLiteral("-"), owner);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, 1);
    return value;
}

// The integer value of an edit, -1 when its text is not an integer.
int armaeditvalue(const QLineEdit* edit) {
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    // Empty or fractional text also ends here as -1, which both range checks below reject as too
    // small.
    return ok ? v : -1;
}

// Adds a table as a new tab. It starts with a single row, the one into which filltables later
// writes the captions.
TresultGrid* armagrid(QTabWidget* tabs, const char* caption, int cols) {
    auto* g = new TresultGrid(tabs);
    g->setfixed(0, 1);
    g->setcolcount(cols);
    g->setrowcount(1);
    tabs->addTab(g, QString::fromLatin1(caption));
    return g;
}

} // namespace

// The controls get their start values before the signals are connected further down, so building
// the window starts no fit.
TarmaForm::TarmaForm(QWidget* owner) : TanalysisForm(owner, QStringLiteral("ARMA models"), QStringLiteral("arma.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 448, 416);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("AR coeffs"), this), 0, 0);
    pSpin = new QSpinBox(this);
    // Either order may be 0 on its own; compute refuses the pair 0, 0.
    pSpin->setRange(0, 9);
    pSpin->setValue(2);
    grid->addWidget(pSpin, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("MA coeffs"), this), 1, 0);
    qSpin = new QSpinBox(this);
    qSpin->setRange(0, 9);
    qSpin->setValue(0);
    grid->addWidget(qSpin, 1, 1);
    lhoodLabel = armalabel(this, grid, 2, "Log l.hood:");
    akaLabel = armalabel(this, grid, 3, "Akaike IC:");
    page.panel->addLayout(grid);
    dataCheck = new QCheckBox(QStringLiteral("Data"), this);
    dataCheck->setChecked(true);
    residualCheck = new QCheckBox(QStringLiteral("Residual"), this);
    residualCheck->setChecked(true);
    page.panel->addWidget(dataCheck);
    page.panel->addWidget(residualCheck);
    page.panel->addWidget(new QLabel(QStringLiteral("<b>Intervention analysis</b>"), this));
    auto* range = new QGridLayout;
    range->addWidget(new QLabel(QStringLiteral("First N"), this), 0, 0);
    firstNedit = new QLineEdit(this);
    range->addWidget(firstNedit, 0, 1);
    range->addWidget(new QLabel(QStringLiteral("Last N"), this), 1, 0);
    lastNEdit = new QLineEdit(this);
    range->addWidget(lastNEdit, 1, 1);
    page.panel->addLayout(range);
    auto* model = new QGroupBox(QStringLiteral("Intervention model"), this);
    auto* modellayout = new QVBoxLayout(model);
    // The two buttons share the group box as parent, which makes them exclusive in Qt: checking
    // one unchecks the other. So compute needs to ask only the first.
    RadioButton1 = new QRadioButton(QStringLiteral("Step"), model);
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("Pulse"), model);
    modellayout->addWidget(RadioButton1);
    modellayout->addWidget(RadioButton2);
    page.panel->addWidget(model);
    auto* results = new QGridLayout;
    magLabel = armalabel(this, results, 0, "Magnitude:");
    errLabel = armalabel(this, results, 1, "Stand. error:");
    deltaLabel = armalabel(this, results, 2, "Delta:");
    page.panel->addLayout(results);
    interventCheck = new QCheckBox(QStringLiteral("Plot intervention"), this);
    page.panel->addWidget(interventCheck);
    page.panel->addStretch(1);
    residualGrid = armagrid(TabControl1, "Residuals", 3);
    coeffGrid = armagrid(TabControl1, "Coefficients", 2);
    optimGrid = armagrid(TabControl1, "Optimization", 2);
    settabs(TabControl1);

    // Shared by the spin boxes and the radio buttons. compute does not redraw, so columnsplot has
    // to follow it.
    auto refit = [this] {
        if (n > 0) {
            compute();
            columnsplot();
        }
    };
    connect(pSpin, &QSpinBox::valueChanged, this, refit);
    connect(qSpin, &QSpinBox::valueChanged, this, refit);
    // Only the button that has just become checked refits.
    connect(RadioButton1, &QRadioButton::toggled, this, [refit](bool on) {
        if (on)
            refit();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [refit](bool on) {
        if (on)
            refit();
    });
    // These boxes choose which curves are drawn and change nothing in the model, so they redraw
    // without a new fit.
    for (QCheckBox* c : {dataCheck, residualCheck, interventCheck})
        connect(c, &QCheckBox::toggled, this, [this] { columnsplot(); });
    // The range edits act when the user has finished typing (Enter or leaving the edit), not on
    // every keystroke, and only when the value changed.
    connect(firstNedit, &QLineEdit::editingFinished, this, [this] {
        if (n > 0 && firstNedit->text() != QString::number(firstsamp))
            firstNeditChange();
    });
    connect(lastNEdit, &QLineEdit::editingFinished, this, [this] {
        if (n > 0 && lastNEdit->text() != QString::number(lastsamp))
            lastNEditChange();
    });
    resize(720, 520);
}

// Reads the column and starts over with the full range. When either read fails it returns before
// n, the arrays and the range are reset.
void TarmaForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false) || !readseriescolumn(c, 0, columns, col1))
        return;
    // The present values in row order.
    n = col1->n;
    // Entry 0 is unused, hence n + 1 entries. Missing rows are squeezed out: 5, missing, 7 becomes
    // dat[1] = 5 and dat[2] = 7. Sample numbers in the range edits and the residual table
    // therefore count present values, not rows. The loop relies on col1->n being the number of
    // present entries.
    dat.assign(static_cast<size_t>(n) + 1, 0.0);
    int k = 0;
    for (int i = 1; i <= col1->nall; ++i)
        if (col1->vec[i] != MISSING)
            dat[++k] = col1->vec[i];
    // Nothing to plot for the residuals and the regressor until a fit succeeds.
    e.assign(static_cast<size_t>(n) + 1, MISSING);
    indicator.assign(static_cast<size_t>(n) + 1, MISSING);
    firstsamp = 1;
    lastsamp = n;
    // setText does not emit editingFinished, so filling the edits starts no extra fit.
    firstNedit->setText(QStringLiteral("1"));
    lastNEdit->setText(QString::number(n));
    compute();
    columnsplot();
    show();
}

// Takes over the edited first sample. The range must keep at least 4 samples and start no later
// than n - 4: with n = 100 and last sample 50, 47 is accepted but 48 is not, since 50 - 48 + 1 =
// 3. A rejected entry falls back to 1, and the fit runs with that.
void TarmaForm::firstNeditChange() {
    firstsamp = armaeditvalue(firstNedit);
    if (!(firstsamp >= 1 && firstsamp <= n - 4 && lastsamp - firstsamp + 1 >= 4)) {
        showerror(QStringLiteral("Invalid value"));
        firstsamp = 1;
        firstNedit->setText(QStringLiteral("1"));
    }
    compute();
    columnsplot();
}

// Counterpart for the upper end: with first sample 10, the smallest accepted entry is 13. A
// rejected entry falls back to n.
void TarmaForm::lastNEditChange() {
    lastsamp = armaeditvalue(lastNEdit);
    if (!(lastsamp >= 4 && lastsamp <= n && lastsamp - firstsamp + 1 >= 4)) {
        showerror(QStringLiteral("Invalid value"));
        lastsamp = n;
        lastNEdit->setText(QString::number(n));
    }
    compute();
    columnsplot();
}

// Reports the error and blanks the likelihood labels; intervention tells whether the three
// intervention estimates are blanked too. Tables and plotted arrays are not touched here.
void TarmaForm::showfailure(const QString& message, bool intervention) {
    showerror(message);
    lhoodLabel->setText(QStringLiteral("-"));
    akaLabel->setText(QStringLiteral("-"));
    if (intervention)
        for (QLabel* l : {magLabel, errLabel, deltaLabel})
            l->setText(QStringLiteral("-"));
}

// Fits the model on the current range and hands out the result. It leaves early when both orders
// are 0, when the fit fails and when the range has no end point; the tables are refilled only
// after all three checks.
void TarmaForm::compute() {
    const int p = pSpin->value(), q = qSpin->value();
    if (p + q == 0) {
        showfailure(QStringLiteral("p and q can not both be zero"), false);
        return;
    }
    Tarmaresult r = armafit(dat, n, firstsamp, lastsamp, p, q, RadioButton1->isChecked());
    // Negative codes still mean a fit: they only report that the likelihood went over to its quick
    // recursions.
    if (r.ier >= 1) {
        // Nothing is taken from a failed model: plot and tables keep what they show.
        showfailure(r.ier == 1 ? QStringLiteral("Optimization did not converge")
                               : QStringLiteral("Error in optimization"),
                    true);
        return;
    }
    mean = r.mean;
    alpha = std::move(r.alpha);
    beta = std::move(r.beta);
    e = std::move(r.e);
    // The model itself was fitted, so its coefficients and residuals have been taken above; only
    // the intervention is impossible. Wiping the regressor keeps the plot from showing one that
    // belongs to an earlier range.
    if (!r.rangeok) {
        std::fill(indicator.begin(), indicator.end(), MISSING);
        showfailure(QStringLiteral("Analyzed range must include one end point"), true);
        return;
    }
    indicator = std::move(r.indicator);
    deltavec = std::move(r.deltavec);
    sevec = std::move(r.sevec);
    const QString none = QStringLiteral("-");
    if (r.A != 0) {
        magLabel->setText(formatg(r.omega, 4));
        errLabel->setText(r.sedefined ? formatg(r.se, 4) : none);
        deltaLabel->setText(formatg(r.delta, 4));
    } else {
        magLabel->setText(none);
        errLabel->setText(none);
        deltaLabel->setText(none);
    }
    // am2ll is -2 ln L. With am2ll = 100, p = 2 and q = 0 the labels show -50 and 100 + 2 * 2 =
    // 104. The penalty counts the p + q coefficients, not the mean or the variance.
    lhoodLabel->setText(formatg(-r.am2ll / 2, 4));
    akaLabel->setText(formatg(r.am2ll + 2 * (p + q), 4));
    filltables();
}

// Writes the tables from the members, so compute calls it last, when they all belong to the same
// fit. setcell takes the column first, then the row.
void TarmaForm::filltables() {
    // The orders come from the arrays, whose entry 0 is unused, so the table matches the fitted
    // model.
    const int p = static_cast<int>(alpha.size()) - 1, q = static_cast<int>(beta.size()) - 1;
    residualGrid->beginupdate();
    residualGrid->setrowcount(n + 1);
    residualGrid->setcell(0, 0, QStringLiteral("i"));
    residualGrid->setcell(1, 0, QStringLiteral("Residual"));
    residualGrid->setcell(2, 0, QStringLiteral("Intervention"));
    for (int t = 1; t <= n; ++t) {
        residualGrid->setcell(0, t, QString::number(t));
        residualGrid->setcell(1, t, formatg(e[t], 6));
        residualGrid->setcell(2, t, formatg(indicator[t], 6));
    }
    residualGrid->endupdate();
    coeffGrid->beginupdate();
    // The two columns can differ in length: with p = 1 and q = 3, rows 2 and 3 under AR are not
    // written and would otherwise keep coefficients of an earlier model.
    coeffGrid->clear();
    coeffGrid->setcolcount(2);
    coeffGrid->setrowcount(std::max(p, q) + 1);
    coeffGrid->setcell(0, 0, QStringLiteral("AR"));
    coeffGrid->setcell(1, 0, QStringLiteral("MA"));
    for (int k = 1; k <= p; ++k)
        coeffGrid->setcell(0, k, formatg(alpha[k], 6));
    for (int k = 1; k <= q; ++k)
        coeffGrid->setcell(1, k, formatg(beta[k], 6));
    coeffGrid->endupdate();
    optimGrid->beginupdate();
    // One caption row plus the 1001 values of delta from 0 to 1 in steps of 0.001.
    optimGrid->setrowcount(1002);
    optimGrid->setcell(0, 0, QStringLiteral("Delta"));
    optimGrid->setcell(1, 0, QStringLiteral("SE"));
    for (int j = 1; j <= 1001; ++j) {
        optimGrid->setcell(0, j, formatg(deltavec[j], 6));
        // No standard error where n - V - 2 <= 0.
        optimGrid->setcell(1, j, std::isfinite(sevec[j]) ? formatg(sevec[j], 6) : QStringLiteral("-"));
    }
    optimGrid->endupdate();
}

// Redraws from the members as they stand, without fitting. The data are drawn as read, while the
// residuals belong to the series less its mean, so the two curves can lie at different levels.
void TarmaForm::columnsplot() {
    if (n == 0)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->grid = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Time");
        PaintBox1->grc->ylabeltext = QStringLiteral("Signal");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    if (dataCheck->isChecked())
        addindexline(grc, dat, 1, 0xFF0000FF, TStrokeDash::Solid, false);
    if (residualCheck->isChecked())
        addindexline(grc, e, 1, 0xFFFF0000, TStrokeDash::Solid, false);
    if (interventCheck->isChecked())
        addindexline(grc, indicator, 1, 0xFF008000, TStrokeDash::Solid, false);
    autoscale(grc, false, true);
    PaintBox1->showplot();
}
