/*
 * Runs the polynomial fit window: it reads a column pair, fits it at the chosen order and shows
 * statistics, curve and residuals. Reading the selection fills the pairs; computing then stores
 * the fit and the equation and passes on to the plot and the grid, which read those members.
 * Changing the order repeats the computation on the stored pairs, while the plot check boxes
 * redraw without fitting again. A stored fit of order 0 means that there is no curve to draw.
 */
#include "analyses/model/polynomialUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

QString polyequation(const Tpolyresult& fit) {
    QString s;
    for (int j = fit.order; j >= 0; --j) {
        s += formatg(static_cast<double>(fit.a[j + 1]), 4);
        if (j >= 2)
            s += QStringLiteral("x") + QString::number(j);
        else if (j == 1)
            s += QStringLiteral("x");
        // Index j holds the coefficient of the next lower power, because the array is shifted by
        // one. A negative one brings its own minus sign; zero gets a plus.
        if (j > 0 && !(fit.a[j] < 0))
            s += QStringLiteral("+");
    }
    return s;
}

TpolynomialForm::TpolynomialForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Polynomial fit"), QStringLiteral("polynomial.htm")) {
    TabControl1 = new QTabWidget(this);
    const Tplotpage page = addplotpage(TabControl1);
    PaintBox1 = addgraphpane(page.graph, 381, 345);
    auto* options = new QGridLayout;
    options->addWidget(new QLabel(QStringLiteral("Order:"), this), 0, 0);
    orderSpin = new QSpinBox(this);
    orderSpin->setRange(1, 5);
    orderSpin->setValue(2);
    options->addWidget(orderSpin, 0, 1);
    const char* const captions[] = {"chi^2:", "Akaike ICc:", "R^2:", "F:", "p:"};
    // Pointers to the label members, so that one loop creates each label beside its caption and
    // stores it in the form.
    QLabel** labels[] = {&chi2Label, &aiccLabel, &r2Label, &FLabel, &pLabel};
    for (int i = 0; i < 5; ++i) {
        options->addWidget(new QLabel(QString::fromLatin1(captions[i]), this), i + 1, 0);
        *labels[i] = new QLabel(this);
        (*labels[i])->setTextInteractionFlags(Qt::TextSelectableByMouse);
        options->addWidget(*labels[i], i + 1, 1);
    }
    page.panel->addLayout(options);
    addplotchecks(page, this, labelsCheck, flipCheck, [this] { columnsplot(); });
    stats_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(stats_HTMLText, QStringLiteral("Statistics"));
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->setcolcount(4);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Residuals"));
    settabs(TabControl1);
    // Connected after the initial value is set, so building the form starts no fit. Later changes
    // refit the pairs already read.
    connect(orderSpin, &QSpinBox::valueChanged, this, [this] {
        if (pairs.N > 0)
            compute();
    });
    resize(640, 440);
}

void TpolynomialForm::execute() {
    if (!readxyselection(pairs))
        return;
    // Order 0 blocks the plot, so if the new fit fails, toggling a check box cannot draw the
    // previous curve over the new points.
    fit = Tpolyresult();
    err = 0;
    compute();
    // After a failed fit this call does not show the window.
    if (err == 0)
        show();
}

void TpolynomialForm::compute() {
    if (pairs.N == 0)
        return;
    err = 0;
    const int k = orderSpin->value();
    const Tpolyresult r = polynomialfit(pairs.x, pairs.y, pairs.N, k);
    err = r.err;
    // On failure the stored fit, order, equation and labels keep their values; the statistics text
    // alone reports it.
    if (err != 0) {
        stats_HTMLText->setmarkup(QStringLiteral("<b>FAILED</b><br>"));
        return;
    }
    order = k;
    fit = r;
    const QString na = QStringLiteral("NA");
    chi2Label->setText(formatg(r.chi2, 5));
    aiccLabel->setText(r.aiccdefined ? formatg(r.aicc, 5) : na);
    r2Label->setText(formatg(r.r2, 5));
    FLabel->setText(r.Fdefined ? formatg(r.F, 5) : na);
    pLabel->setText(r.Fdefined ? formatg(r.p, 5) : na);
    // The equation must be set before the plot is drawn, which uses it as its title.
    equation = polyequation(r);
    const QString tab = QStringLiteral("<ind x=\"100\">");
    QString t = QStringLiteral("<b>Polynomial regression, order ") + QString::number(k) + "</b><br><br>";
    t += QStringLiteral("<b>chi<sup>2</sup>:</b>") + tab + chi2Label->text() + "<br>";
    t += QStringLiteral("<b>Akaike ICc:</b>") + tab + aiccLabel->text() + "<br>";
    t += QStringLiteral("<b>Akaike IC:</b>") + tab + (r.aiccdefined ? formatg(r.aic, 5) : na);
    t += QStringLiteral("<br><b>R<sup>2</sup>:</b>") + tab + r2Label->text() + "<br>";
    t += QStringLiteral("<b><i>F</i>:</b>") + tab + FLabel->text() + "<br>";
    t += QStringLiteral("<b><i>p</i>:</b>") + tab + pLabel->text() + "<br><br>";
    for (int j = 0; j <= k; ++j)
        t += QStringLiteral("<b>a<sub>") + QString::number(j) + "</sub>:</b>" + tab +
             formatg(static_cast<double>(r.a[j + 1]), 6) + "<br>";
    t += QStringLiteral("<br><b>Equation:</b> ") + equation + "<br>";
    stats_HTMLText->setmarkup(t);
    columnsplot();
    fillgrid();
}

void TpolynomialForm::columnsplot() {
    if (pairs.N == 0 || fit.order == 0)
        return;
    const bool flip = flipCheck->isChecked();
    startxyplot(PaintBox1, pairs, flip, labelsCheck->isChecked());
    grcontext* grc = PaintBox1->grc.get();
    grc->title = equation;
    TarrayD cx(51, 0.0), cy(51, 0.0);
    for (int i = 1; i <= 50; ++i) {
        // Fifty points make 49 equal steps and include both ends: for x from 0 to 98 the step is
        // 2, with the first point at 0 and the last at 98.
        cx[static_cast<size_t>(i)] = pairs.minx + (pairs.maxx - pairs.minx) * (i - 1) / 49.0;
        cy[static_cast<size_t>(i)] = polyvalue(fit, cx[static_cast<size_t>(i)]);
    }
    addpolyline(grc, cx, cy, 1, 0xFFFF0000, TStrokeDash::Solid, flip);
    endxyplot(PaintBox1);
}

void TpolynomialForm::fillgrid() {
    // Residuals are evaluated from the unrounded coefficients, not from the four digits of the
    // displayed equation.
    fillresidualgrid(TMSFMXGrid1, pairs, {"x", "y", "f(x)", "Residual"}, 15,
                     [this](double x) { return polyvalue(fit, x); });
}
