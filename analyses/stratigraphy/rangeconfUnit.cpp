/*
 * Turns three typed values into a text of nine confidence intervals. computeButtonClick checks the
 * fields in order and stops at the first invalid one with its message in the result pane;
 * otherwise it takes the factors from rangefactors and scales them by the length of the range. The
 * constructor fills in start values, so Compute works without typing.
 */
#include "analyses/stratigraphy/rangeconfUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

#include "analyses/stratigraphy/rangeconf.h"
#include "analyses/stratigraphy/stratcontrols.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TrangeconfForm::TrangeconfForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Confidence interval on stratigraphic range"), QString()) {
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* inputs = new QGridLayout;
    const auto addedit = [&](int row, const QString& caption, const QString& start) {
        return addlabellededit(inputs, body, row, caption, start, 90);
    };
    NEdit = addedit(0, QStringLiteral("Number of fossiliferous horizons:"), QStringLiteral("5"));
    x1Edit = addedit(1, QStringLiteral("Oldest occurrence datum:"), QStringLiteral("0"));
    x2Edit = addedit(2, QStringLiteral("Youngest occurrence datum:"), QStringLiteral("1"));
    computeButton = new QPushButton(QStringLiteral("Compute"), body);
    inputs->addWidget(computeButton, 3, 1);
    inputs->setColumnStretch(2, 1);
    layout->addLayout(inputs);
    p_HTMLText = new TresultText(body);
    layout->addWidget(p_HTMLText, 1);
    setpane(body);
    connect(computeButton, &QPushButton::clicked, this, [this] { computeButtonClick(); });
    resize(420, 460);
}

void TrangeconfForm::execute() { show(); }

void TrangeconfForm::computeButtonClick() {
    // Accepts an optional sign and digits, so 5.0 or 5e0 is refused before toInt is tried.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString ntext = NEdit->text().trimmed();
    bool ok = whole.match(ntext).hasMatch();
    const int H = ok ? ntext.toInt(&ok) : 0;
    // ok is also false when the digits overflow an int. One horizon is refused because the factors
    // divide by H - 1.
    if (!ok || H <= 1) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for number of horizons<br>"));
        return;
    }
    double x1 = 0, x2 = 0;
    if (!parsedecimal(x1Edit->text().trimmed(), x1)) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for oldest occurrence date<br>"));
        return;
    }
    if (!parsedecimal(x2Edit->text().trimmed(), x2)) {
        p_HTMLText->setmarkup(QStringLiteral("Invalid value for youngest occurrence date<br>"));
        return;
    }
    const rangeconf::Trangeconfresult r = rangeconf::rangefactors(H);
    const auto g = [](double v) { return formatg(v, 5); };
    const QString percent[] = {QStringLiteral("80"), QStringLiteral("95"), QStringLiteral("99")};
    // Signed, so the intervals also reach outward when the data are ages. With x1 = 100, x2 = 90
    // and 5 horizons the length is -10, and x1 - length * 1.115 puts the oldest end at about
    // 111.15 for 95 %.
    const double length = x2 - x1;
    const auto line = [&](int i, double lo, double hi, const QString& end) {
        return percent[i] + QStringLiteral("% conf: (") + g(lo) + QStringLiteral(", ") + g(hi) + QStringLiteral(")") +
               end;
    };
    // One-end intervals run from the observed end outward: the start values 5, 0 and 1 give about
    // (-1.115, 0) at 95 %.
    QString s = QStringLiteral("<b>Oldest occurrence</b><br>");
    for (int i = 0; i < 3; ++i)
        s +=
            line(i, x1 - length * r.alpha[size_t(i)], x1, i == 2 ? QStringLiteral("<br><br>") : QStringLiteral("<br>"));
    s += QStringLiteral("<b>Youngest occurrence</b><br>");
    for (int i = 0; i < 3; ++i)
        s +=
            line(i, x2, x2 + length * r.alpha[size_t(i)], i == 2 ? QStringLiteral("<br><br>") : QStringLiteral("<br>"));
    s += QStringLiteral("<b>Total range:</b><br>");
    // The gamma factors move both ends at once, since this confidence is for the range as a whole.
    for (int i = 0; i < 3; ++i)
        s += line(i, x1 - length * r.gamma[size_t(i)], x2 + length * r.gamma[size_t(i)], QStringLiteral("<br>"));
    p_HTMLText->setmarkup(s);
}
