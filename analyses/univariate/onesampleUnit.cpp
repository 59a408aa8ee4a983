/*
 * Runs the one-sample tests from a window with one tab per test. Taking a column checks it and
 * stores its present values in vec and N, which all four test methods then read; nothing is
 * computed until a Compute button is pressed. Each test method parses its own edit field, calls
 * the matching function on the stored sample and writes either a message or a marked-up result
 * into the text of its tab. The sample must therefore be loaded before a test method runs.
 */
#include "analyses/univariate/onesampleUnit.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/univariate/onesample.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

namespace {

QString f5(double v) { return formatg(v, 5, 2); }
QString f4(double v) { return formatg(v, 4, 2); }
// A label, the indent to x, the value and the line's ending.
QString line(const QString& label, int x, const QString& value, const QString& ending) {
    // arg() applies to the indent literal alone, before the other parts are joined, so a percent
    // sign in typed text or in a label is never taken for a placeholder.
    return label + QStringLiteral("<ind x=\"%1\">").arg(x) + value + ending;
}

const QString zerovariance = QStringLiteral("Zero variance in data, can not compute<br>");

// The verdict on a p value; none where the statistic or p is not a number (out of range).
QString verdict(double statistic, double p, const QString& different, const QString& notdifferent) {
    // A NaN p would fail the comparison with 0.05 and read as "not different", so it is caught
    // first. An infinite statistic passes as long as its p is finite.
    if (std::isnan(statistic) || !std::isfinite(p))
        return QStringLiteral("The test could not be computed (values out of range)<br>");
    return p < 0.05 ? different : notdifferent;
}

} // namespace

TonesampleForm::TonesampleForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("One-sample tests"), QStringLiteral("onesample.htm")) {
    // The tab widget has to exist before the first addtesttab call, which uses it as the parent of
    // the new page and adds the page to it.
    TabControl1 = new QTabWidget(this);
    t_HTMLText = addtesttab(QStringLiteral("t test"), QStringLiteral("Given mean:"), meanEdit, tcomputeButton,
                            &TonesampleForm::ttest);
    wilcox_HTMLText = addtesttab(QStringLiteral("Wilcoxon test"), QStringLiteral("Given median:"), medianEdit,
                                 wilcox_computeButton, &TonesampleForm::wilcoxontest);
    single_HTMLText = addtesttab(QStringLiteral("Single-case"), QStringLiteral("Single case:"), singleEdit,
                                 single_computeButton, &TonesampleForm::singletest);
    binom_HTMLText = addtesttab(QStringLiteral("Binomial prop."), QStringLiteral("Proportion:"), binomEdit,
                                binom_computeButton, &TonesampleForm::binomtest);
    settabs(TabControl1);
    resize(560, 340);
}

// Builds the page and hands back its three working widgets: the text as the return value, the edit
// field and the button through the reference parameters, which set the form's members.
TresultText* TonesampleForm::addtesttab(const QString& caption, const QString& label, QLineEdit*& edit,
                                        QPushButton*& button, void (TonesampleForm::*test)()) {
    auto* page = new QWidget(TabControl1);
    auto* row = new QHBoxLayout(page);
    auto* text = new TresultText(page);
    row->addWidget(text, 1);
    auto* panel = new QWidget(page);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(label, panel));
    edit = new QLineEdit(QStringLiteral("0"), panel);
    column->addWidget(edit);
    button = new QPushButton(QStringLiteral("Compute"), panel);
    column->addWidget(button);
    column->addStretch(1);
    panel->setFixedWidth(110);
    row->addWidget(panel);
    // The member pointer is captured by value, so each button keeps its own test after this call
    // returns. Naming the form as context ends the connection when the form is destroyed.
    connect(button, &QPushButton::clicked, this, [this, test] { (this->*test)(); });
    TabControl1->addTab(page, caption);
    return text;
}

void TonesampleForm::execute() {
    TcolumnsP selected;
    if (!mainForm->getcolumns(selected))
        return;
    if (selected->numcolumns != 1) {
        showerror(QStringLiteral("One column must be selected"));
        return;
    }
    // This pointer is taken while selected still owns the column; moving the owner below does not
    // move the column itself, so it can be kept as col1.
    Tcolumn* column = selected->columnlist.front().get();
    // A "String" column carries no values and is refused here with the same message.
    TarrayD values = presentvalues(*column);
    const int32_t count = static_cast<int32_t>(values.size()) - 1;
    // Two values are the least that give a standard deviation with divisor N - 1. Index 0 of the
    // array is not a value, hence the count of size - 1.
    if (count <= 1) {
        showerror(QStringLiteral("More than one value must be given"));
        return;
    }
    // The members change only after all checks have passed, so a refused selection leaves the
    // former sample and its results as they were.
    columns = std::move(selected);
    col1 = column;
    vec = std::move(values);
    N = count;
    show();
    // Results of an earlier sample would otherwise stand beside the new one.
    for (TresultText* text : {t_HTMLText, wilcox_HTMLText, single_HTMLText, binom_HTMLText})
        text->setmarkup(QString());
    // The field was created with "0", which binomtest refuses, so a proportion of 0.5 is put in,
    // written with the decimal separator in use. The other three fields keep their text.
    binomEdit->setText(QStringLiteral("0") + decimalseparator() + QStringLiteral("5"));
    TabControl1->update();
}

void TonesampleForm::ttest() {
    double mu0;
    if (!parsedecimal(meanEdit->text(), mu0)) {
        t_HTMLText->setmarkup(QStringLiteral("Invalid value for mean<br>"));
        return;
    }
    const Tonesamplet r = onesamplettest(vec, N, mu0);
    if (r.zerovariance) {
        t_HTMLText->setmarkup(zerovariance);
        return;
    }
    // The difference is shown without its sign, while t keeps it: a sample mean of 2 against a
    // given mean of 5 shows 3 and a negative t. Since mu0 is a constant, the half-width r.h of the
    // mean serves for the difference too.
    const double diff = std::fabs(r.mean - mu0);
    QString s;
    s += line(QStringLiteral("<b>Given mean:</b>"), 130, meanEdit->text(), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>Sample mean:</b>"), 130, f5(r.mean), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>95% conf. interval:</b>"), 130,
              QStringLiteral("(") + f5(r.mean - r.h) + QStringLiteral(" ") + f5(r.mean + r.h), QStringLiteral(")<br>"));
    s += line(QStringLiteral("<b>Difference:</b>"), 130, f5(diff), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>95% conf. interval:</b>"), 130,
              QStringLiteral("(") + f5(diff - r.h) + QStringLiteral(" ") + f5(diff + r.h), QStringLiteral(")<br><br>"));
    s += line(QStringLiteral("<b><i>t</i> :</b>"), 130, f5(r.t), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b><i>p</i> (same mean)</b>:"), 130, f5(r.p), QStringLiteral("<br><br>"));
    s += verdict(r.t, r.p, QStringLiteral("Means are significantly different<br>"),
                 QStringLiteral("Means are not significantly different</br>"));
    t_HTMLText->setmarkup(s);
    TabControl1->update();
}

void TonesampleForm::wilcoxontest() {
    double m0;
    if (!parsedecimal(medianEdit->text(), m0)) {
        wilcox_HTMLText->setmarkup(QStringLiteral("Invalid value for median<br>"));
        return;
    }
    const Tonesamplewilcoxon r = onesamplewilcoxon(vec, N, m0);
    // With no differing value there are no ranks, and z and p are undefined; this return keeps
    // them from reaching the verdict.
    if (r.n == 0) {
        wilcox_HTMLText->setmarkup(QStringLiteral("No values differ from the given median, can not compute<br>"));
        return;
    }
    QString s;
    // The limits here and for the exact test go by r.n, the values that differ from the median,
    // which can be smaller than N.
    if (r.n <= 5)
        s += QStringLiteral("Normal approximation inaccurate (N&lt;6)</br><br>");
    s += line(QStringLiteral("<b>Given median:</b>"), 120, medianEdit->text(), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>Sample median:</b>"), 120, f5(r.median), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b><i>W</i> :</b>"), 120, f5(r.W), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>Normal appr. <i>z :</i></b>"), 120, f5(r.z), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b><i>p</i> (same median)</b>:"), 120, f5(r.p), QStringLiteral("<br>"));
    if (r.exact)
        s += line(QStringLiteral("<b><i>p</i> (exact)</b>:"), 120, f5(r.pexact), QStringLiteral("<br><br>"));
    else
        s += QStringLiteral("Exact test not executed (N>12)<br><br>");
    // The exact p decides whenever there is one. A sign pattern and its mirror image have the same
    // W, so the exact p is at least 2 / 2^n: 0.0625 for n = 5, which can't be significant, and
    // 0.03125 for n = 6.
    const double p = r.exact ? r.pexact : r.p;
    s += verdict(r.z, p, QStringLiteral("Medians are significantly different<br>"),
                 QStringLiteral("Medians are not significantly different</br>"));
    wilcox_HTMLText->setmarkup(s);
    TabControl1->update();
}

void TonesampleForm::singletest() {
    double x0;
    if (!parsedecimal(singleEdit->text(), x0)) {
        single_HTMLText->setmarkup(QStringLiteral("Invalid value for mean<br>"));
        return;
    }
    const Tsinglecase r = singlecasetest(vec, N, x0);
    if (r.zerovariance) {
        single_HTMLText->setmarkup(zerovariance);
        return;
    }
    QString s;
    s += line(QStringLiteral("<b>Sample mean:</b>"), 120, f5(r.mean), QStringLiteral("<br><br>"));
    s += line(QStringLiteral("<b>Z:</b>"), 120, f5(r.z), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>p(two tailed):</b>"), 120, f5(r.pz), QStringLiteral("<br><br>"));
    s += line(QStringLiteral("<b>t:</b>"), 120, f5(r.t), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>p(two tailed):</b>"), 120, f5(r.pt), QStringLiteral("<br><br>"));
    // The verdict follows t, which allows for the sample's mean and deviation being estimates. For
    // the sample 1, 2, 3 and a case of 4, z = 2 gives p = 0.046 but t = 1.732 gives p = 0.225, so
    // the case is not called different.
    s += verdict(r.t, r.pt, QStringLiteral("Single case is significantly different from sample"),
                 QStringLiteral("Single case is not significantly different from sample"));
    single_HTMLText->setmarkup(s);
    TabControl1->update();
}

void TonesampleForm::binomtest() {
    double p0;
    // The normal test has no standard error at a proportion of 0 or 1 or outside them.
    if (!parsedecimal(binomEdit->text(), p0) || !(p0 > 0.0 && p0 < 1.0)) {
        binom_HTMLText->setmarkup(QStringLiteral("Invalid value for proportion<br>"));
        return;
    }
    // The check above admits only 0 < p0 < 1, the condition under which ztest is set, so Z and p
    // can be printed without testing it. A sample of equal values is accepted here, as no sample
    // variance is needed.
    const Tbinomialprop r = binomialproportion(vec, N, p0);
    QString s;
    s += line(QStringLiteral("<b>Sample proportion:</b>"), 160, f5(r.phat), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b><i>N</i> </b>:"), 160, QString::number(N), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b>95% conf. (exact):</b>"), 160,
              QStringLiteral("(") + f4(r.lower) + QStringLiteral(" ") + f4(r.upper), QStringLiteral(")<br>"));
    s += line(QStringLiteral("<b>95% conf. (normal):</b>"), 160,
              QStringLiteral("(") + f4(r.normlower) + QStringLiteral(" ") + f4(r.normupper),
              QStringLiteral(")<br><br>"));
    s += line(QStringLiteral("<b>Hypothetical proportion:</b>"), 160, f5(p0), QStringLiteral("<br><br>"));
    s += line(QStringLiteral("<b><i>Z</i> </b>:"), 160, f5(r.Z), QStringLiteral("<br>"));
    s += line(QStringLiteral("<b><i>p</i> (same)</b>:"), 160, f5(r.p), QStringLiteral("<br><br>"));
    binom_HTMLText->setmarkup(s);
    TabControl1->update();
}
