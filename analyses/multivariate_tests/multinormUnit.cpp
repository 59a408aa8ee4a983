/*
 * Runs the multivariate normality tests on a selection and writes the results as mark-up into a
 * text pane. execute reads and checks the data, settles the state of the group box and starts
 * compute, which hands the stored array to multinormtests and formats what comes back. A later
 * toggle of the box repeats only compute on the same array. err and computed link the steps: err
 * tells execute whether to show the window, and computed holds back the toggle handler until a
 * first run is over.
 */
#include "analyses/multivariate_tests/multinormUnit.h"

#include <QCheckBox>
#include <QHBoxLayout>

#include "analyses/multivariate_tests/multinorm.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TmultinormForm::TmultinormForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Multivariate normality tests"), QStringLiteral("multinorm.htm")) {
    TMSFMXHTMLText = new TresultText(this);
    setpane(TMSFMXHTMLText);
    auto* panel = new QHBoxLayout;
    groupCheck = new QCheckBox(QStringLiteral("Within-groups"), this);
    panel->addWidget(groupCheck);
    panel->addStretch(1);
    content->addLayout(panel);
    connect(groupCheck, &QCheckBox::toggled, this, [this] { groupCheckChange(); });
    resize(520, 320);
}

void TmultinormForm::execute() {
    TmyarrayP selected;
    if (!readselection(selected, [](const Tmyarray& a) { return multinormcheck(a.arr, a.numrows, a.numcolumns); }))
        return;
    // arr is replaced only after the check has passed, so a refused selection leaves the earlier
    // data in place.
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    computed = false;
    {
        const QSignalBlocker block(groupCheck);
        // With at most one group the box is cleared and disabled; with more, an earlier tick is
        // kept and used by the compute below.
        if (arr->numgroups1 <= 1) {
            groupCheck->setChecked(false);
            groupCheck->setEnabled(false);
        } else {
            groupCheck->setEnabled(true);
        }
    }
    // Must come before compute, which clears err on success but leaves it alone when it returns
    // early.
    err = 1;
    compute();
    computed = true;
    if (err == 0)
        show();
}

void TmultinormForm::compute() {
    if (!arr)
        return;
    const bool within = groupCheck->isChecked();
    const Tmultinormresult t = multinormtests(arr->arr, M, N, within ? &arr->group1nums : nullptr, arr->numgroups1);
    for (const std::string& message : t.messages)
        showerror(QString::fromStdString(message));
    if (!t.error.empty()) {
        showerror(QString::fromStdString(t.error));
        return;
    }
    const QString na = QStringLiteral("N/A");
    // Cells are placed by their x, so a row can skip a column: kurtosis has no df and goes from
    // 200 to 350.
    const auto values = [](std::initializer_list<std::pair<int, QString>> cells) {
        QString s;
        for (const auto& [x, v] : cells)
            s += indent(x) + v;
        return s + QStringLiteral("<br>");
    };
    // The bold opened before Parameter is closed in the last header cell, so change the two
    // together.
    const QString text = QStringLiteral("<b>Mardia tests</b><br><br>") + QStringLiteral("<b>Parameter") +
                         values({{100, QStringLiteral("Value")},
                                 {200, QStringLiteral("Statistic")},
                                 {300, QStringLiteral("df")},
                                 {350, QStringLiteral("<i>p</i> (normal)</b>")}}) +
                         QStringLiteral("<b>Skewness:</b>") +
                         values({{100, f4(t.b1p)}, {200, f4(t.A)}, {300, f4(t.df)}, {350, f4(t.pA)}}) +
                         QStringLiteral("<b>Skewness, small<br>sample corrected:</b>") +
                         values({{200, f4(t.Ac)}, {300, f4(t.df)}, {350, f4(t.pAc)}}) +
                         QStringLiteral("<b>Kurtosis:</b>") +
                         values({{100, f4(t.b2p)}, {200, f4(t.z)}, {350, f4(t.pz)}}) +
                         QStringLiteral("<br><b>Doornik and Hansen omnibus</b><br>") +
                         QStringLiteral("<b><i>E<sub>p</sub></i>:</b>") + values({{100, t.omnibus ? f4(t.Ep) : na}}) +
                         QStringLiteral("<b><i>p</i> (normal):</b>") + values({{100, t.omnibus ? f4(t.pEp) : na}});
    TMSFMXHTMLText->setmarkup(text);
    err = 0;
}

void TmultinormForm::groupCheckChange() {
    if (computed)
        compute();
}
