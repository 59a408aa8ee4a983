/*
 * Builds a window with three count fields, a button and a result area, and shows there what
 * countratio returns. The constructor creates the widgets and wires the button; execute just shows
 * the window, so the first result is written when the button is pressed. Each press reads the
 * fields afresh and writes either the complaint or the formatted ratio, total and intervals.
 */
#include "analyses/univariate/countratioUnit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/univariate/countratio.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TcountratioForm::TcountratioForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Confidence interval on count ratio"), QStringLiteral("countratio.htm")) {
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addWidget(new QLabel(QStringLiteral("Confidence interval for ratio (a+c)/(b+c)"), page));
    auto* fields = new QGridLayout;
    // Adds a labelled edit in the given row and returns it for the caller to keep. Both widgets
    // are children of page, which deletes them.
    const auto field = [&](int row, const QString& label) {
        fields->addWidget(new QLabel(label, page), row, 0);
        auto* edit = new QLineEdit(QStringLiteral("50"), page);
        edit->setFixedWidth(90);
        fields->addWidget(edit, row, 1);
        return edit;
    };
    aEdit = field(0, QStringLiteral("a:"));
    bEdit = field(1, QStringLiteral("b:"));
    cEdit = field(2, QStringLiteral("c:"));
    computeButton = new QPushButton(QStringLiteral("Compute"), page);
    fields->addWidget(computeButton, 3, 1);
    // The empty third column takes the spare width, which keeps the edits beside their labels.
    fields->setColumnStretch(2, 1);
    column->addLayout(fields);
    p_HTMLText = new TresultText(page);
    column->addWidget(p_HTMLText, 1);
    setpane(page);
    connect(computeButton, &QPushButton::clicked, this, [this] { computeButtonClick(); });
    resize(460, 400);
}

void TcountratioForm::execute() { show(); }

void TcountratioForm::computeButtonClick() { compute(); }

void TcountratioForm::compute() {
    // Trimming matters because the parser in countratio refuses a text with spaces around the
    // digits.
    const Tcountratioresult r = countratio(aEdit->text().trimmed().toStdString(), bEdit->text().trimmed().toStdString(),
                                           cEdit->text().trimmed().toStdString());
    if (!r.error.empty()) {
        p_HTMLText->setmarkup(QString::fromStdString(r.error));
        return;
    }
    const auto g = [](double v) { return formatg(v, 5, 2); };
    const auto interval = [&](const char* caption, double lo, double hi) {
        return QStringLiteral("<b>") + QString::fromUtf8(caption) + QStringLiteral(":</b><ind x=\"200\">") + g(lo) +
               QStringLiteral("; ") + g(hi) + QStringLiteral("<br>");
    };
    p_HTMLText->setmarkup(QStringLiteral("<b><i>r</i> :</b><ind x=\"40\">") + g(r.r) +
                          QStringLiteral("<ind x=\"150\"><b><i>N</i> :</b><ind x=\"190\">") + QString::number(r.N) +
                          QStringLiteral("<br><br>") + interval("95% CI, parametric", r.paramlow, r.paramhigh) +
                          interval("95% CI, bootstrap (simple)", r.simplelow, r.simplehigh) +
                          interval("95% CI, bootstrap (percentile)", r.percentlow, r.percenthigh));
}
