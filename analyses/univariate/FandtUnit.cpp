/*
 * Computes an F test and two t tests from typed means, variances and sample sizes, and shows them
 * as formatted text. A click on the button passes the six texts to fandttext, which checks them in
 * the order mean, variance and size for sample 1, then sample 2, and returns either the first
 * complaint or the three result lines. Since it works on strings alone, fandttext can be used
 * without the window.
 */
#include "analyses/univariate/FandtUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "analyses/univariate/unitexts.h"
#include "numlib/tests.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

namespace {

// A whole number: digits with an optional sign, within 32 bits.
bool parsewhole(const QString& text, int& value) {
    // The pattern refuses entries such as "5.0" but does not limit the size: "3000000000" matches
    // and then fails in toInt, so value keeps its old content and the result is false.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch())
        return false;
    bool ok = false;
    const int v = text.toInt(&ok);
    if (ok)
        value = v;
    return ok;
}

// "label" value at 100, the p label at 200, p at 310.
QString testline(const QString& label, double value, const QString& plabel, double p) {
    return label + ind(100) + g5(value) + ind(200) + plabel + ind(310) + g5(p) + QStringLiteral("<br>");
}

} // namespace

QString fandttext(const QString& mean1, const QString& var1, const QString& n1, const QString& mean2,
                  const QString& var2, const QString& n2) {
    double m1 = 0, v1 = 0, m2 = 0, v2 = 0;
    int N1 = 0, N2 = 0;
    if (!parsedecimal(mean1, m1))
        return QStringLiteral("Invalid value for mean 1<br>");
    if (!parsedecimal(var1, v1))
        return QStringLiteral("Invalid value for variance 1<br>");
    if (!parsewhole(n1, N1))
        return QStringLiteral("Invalid value for sample 1 size N<br>");
    if (!parsedecimal(mean2, m2))
        return QStringLiteral("Invalid value for mean 2<br>");
    if (!parsedecimal(var2, v2))
        return QStringLiteral("Invalid value for variance 2<br>");
    if (!parsewhole(n2, N2))
        return QStringLiteral("Invalid value for sample 2 size<br>");
    if (v1 <= 0.0 || v2 <= 0.0)
        return QStringLiteral("Invalid value (negative or zero) for variance<br>");
    // A sample of one has n - 1 = 0 degrees of freedom for its variance, so two values per sample
    // are the minimum.
    if (N1 <= 1 || N2 <= 1)
        return QStringLiteral("Invalid value for sample size N<br>");
    double t, p, tw, pw, F, pF, df1, df2;
    // The tests return their results through reference arguments. ttest2 assumes equal variances,
    // tutest does not, and ftest compares the variances without using the means.
    ttest2(N1, N2, t, p, v1, v2, m1, m2);
    tutest(N1, N2, tw, pw, v1, v2, m1, m2);
    ftest(N1, N2, F, pF, df1, df2, v1, v2);
    const QString psamemean = QStringLiteral("<b><i>p</i> (same mean)</b>:");
    return testline(QStringLiteral("<b><i>F</i> :</b>"), F, QStringLiteral("<b><i>p</i> (same var.)</b>:"), pF) +
           testline(QStringLiteral("<b><i>t</i> :</b>"), t, psamemean, p) +
           testline(QStringLiteral("<b>Uneq. var. <i>t</i> :</b>"), tw, psamemean, pw);
}

TFandtForm::TFandtForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("F and t tests from entered parameters"), QStringLiteral("fandttest.htm")) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("<b>Sample 1</b>"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("<b>Sample 2</b>"), page), 0, 2);
    const QString labels[3] = {QStringLiteral("Mean:"), QStringLiteral("Variance:"), QStringLiteral("N:")};
    // Holds the addresses of the member pointers, so that one loop can create all six entries and
    // store them. N2Edit is s = 1, r = 2 and lands in grid row 3, column 2, beside its label.
    QLineEdit** edits[2][3] = {{&mean1Edit, &var1Edit, &N1Edit}, {&mean2Edit, &var2Edit, &N2Edit}};
    for (int r = 0; r < 3; ++r)
        grid->addWidget(new QLabel(labels[r], page), r + 1, 0);
    for (int s = 0; s < 2; ++s)
        for (int r = 0; r < 3; ++r) {
            *edits[s][r] = new QLineEdit(page);
            grid->addWidget(*edits[s][r], r + 1, s + 1);
        }
    // Focus order: mean, variance and N of sample 1, then of sample 2.
    QWidget* order[6] = {mean1Edit, var1Edit, N1Edit, mean2Edit, var2Edit, N2Edit};
    // Links each entry to the next, five links for six entries. The array copies the pointers, so
    // it has to be filled after the entries exist.
    for (int i = 0; i + 1 < 6; ++i)
        setTabOrder(order[i], order[i + 1]);
    column->addLayout(grid);
    computeButton = new QPushButton(QStringLiteral("Compute"), page);
    column->addWidget(computeButton, 0, Qt::AlignLeft);
    p_HTMLText = new TresultText(page);
    column->addWidget(p_HTMLText, 1);
    setpane(page);
    connect(computeButton, &QPushButton::clicked, this, [this] { computeButtonClick(); });
    resize(460, 360);
}

void TFandtForm::execute() { show(); }

void TFandtForm::computeButtonClick() {
    p_HTMLText->setmarkup(fandttext(mean1Edit->text(), var1Edit->text(), N1Edit->text(), mean2Edit->text(),
                                    var2Edit->text(), N2Edit->text()));
}
