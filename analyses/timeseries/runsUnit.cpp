/*
 * Works in two stages: execute reads a selection and keeps its present values, and compute turns
 * them into the result text each time the preprocessing choice changes. compute takes vec and N
 * from the object and the choice from the radio buttons, leaves the statistics to runsseries and
 * runstest, and replaces the whole text. A refused selection leaves the earlier series and its
 * result in place, because the members are set only after both checks.
 */
#include "analyses/timeseries/runsUnit.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "analyses/timeseries/sequencetests.h"
#include "analyses/timeseries/seriespanes.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TrunsForm::TrunsForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Runs test"), QStringLiteral("runstest.htm")) {
    auto* pane = new QWidget(this);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral("Preprocessing"), pane);
    auto* radios = new QVBoxLayout(box);
    noneRadio = new QRadioButton(QStringLiteral("None (binary data)"), box);
    meanRadio = new QRadioButton(QStringLiteral("Runs about the mean"), box);
    diffRadio = new QRadioButton(QStringLiteral("Runs up and down (on differences)"), box);
    noneRadio->setChecked(true);
    for (QRadioButton* r : {noneRadio, meanRadio, diffRadio}) {
        radios->addWidget(r);
        // Changing the choice toggles two buttons, so only the one switched on starts a
        // calculation. N is 0 until execute has accepted a series, and until then there is nothing
        // to compute.
        connect(r, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && N > 0)
                compute();
        });
    }
    layout->addWidget(box);
    TMSFMXHTMLText1 = new TresultText(pane);
    layout->addWidget(TMSFMXHTMLText1, 1);
    setpane(pane);
    resize(420, 380);
}

void TrunsForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (!checkonecolumn(c, 10, QStringLiteral("At least 10 values required")))
        return;
    columns = std::move(c);
    col1 = columns->columnlist[0].get();
    vec = presentvalues(*col1);
    N = static_cast<int>(vec.size()) - 1;
    compute();
    show();
}

void TrunsForm::compute() {
    const Trunsseries kind = meanRadio->isChecked()   ? Trunsseries::mean
                             : diffRadio->isChecked() ? Trunsseries::differences
                                                      : Trunsseries::binary;
    // N values have N - 1 successive differences, so the minimum of 10 values leaves at least 9
    // terms.
    const int n = kind == Trunsseries::differences ? N - 1 : N;
    const Truns t = runstest(runsseries(vec, N, kind), n);
    QString s = QStringLiteral("<b><i>N</i><sub>1</sub>:</b><ind x=\"100\">%1<br>"
                               "<b><i>N</i><sub>2</sub>:</b><ind x=\"100\">%2<br>"
                               "<b>Runs:</b><ind x=\"100\">%3<br>"
                               "<b>Expected runs:</b><ind x=\"100\">%4<br>")
                    .arg(t.N1)
                    .arg(t.N2)
                    .arg(t.R)
                    .arg(formatg(t.E, 5));
    // Z needs a positive variance, which is lacking when all terms fall on one side. The Monte
    // Carlo p is shown either way.
    if (t.defined)
        s += QStringLiteral("<b><i>Z</i></b><ind x=\"100\">%1<br><b><i>p</i>(random):</b><ind x=\"100\">%2<br>")
                 .arg(formatg(t.Z, 5), formatg(t.p, 5));
    else
        s += QStringLiteral(
            "<b><i>Z</i></b><ind x=\"100\">Undefined<br><b><i>p</i>(random):</b><ind x=\"100\">Undefined<br>");
    s += QStringLiteral("<b>Monte Carlo <i>p</i>:</b><ind x=\"100\">%1<br>").arg(formatg(t.pmc, 5));
    TMSFMXHTMLText1->setmarkup(s);
}
