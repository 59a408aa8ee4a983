/*
 * Runs Box's M test on the current selection and writes the outcome as markup text. execute takes
 * a checked selection, keeps it in arr with its row, column and group counts, and hands over to
 * compute. Since boxm lets pending events run, the window stays responsive during the test, so
 * compute locks the close button and marks the form as busy until the result is in.
 */
#include "analyses/multivariate_tests/boxmUnit.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

#include "analyses/multivariate_tests/boxm.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "numlib/messages.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

// The smallest Monte Carlo p this allows is (0 + 1)/(1999 + 1) = 0.0005.
constexpr int replicates = 1999;

} // namespace

TboxmForm::TboxmForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Box's M test for equal var-covar"), QStringLiteral("boxm.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    // An activity indicator: a busy bar without a known end.
    AniIndicator1 = addbusyindicator();
    resize(420, 260);
}

void TboxmForm::execute() {
    // A second call can arrive through the events that boxm lets run; replacing arr then would
    // free the data the running test still refers to.
    if (processing)
        return;
    TmyarrayP selected;
    if (!readselection(selected, [](const Tmyarray& a) {
            return boxmcheck(a.arr, a.numrows, a.numcolumns, a.group1nums, a.numgroups1);
        }))
        return;
    // Assigned only after acceptance, so a refused selection leaves the former data and counts in
    // place.
    arr = std::move(selected);
    n = arr->numrows;
    r = arr->numcolumns;
    g = arr->numgroups1;
    compute();
    show();
}

void TboxmForm::compute() {
    if (!arr)
        return;
    AniIndicator1->show();
    AniIndicator1->setEnabled(true);
    closeButton->setEnabled(false);
    beginprocessing();
    nlkeepalive();
    const Tboxmresult t = boxm(arr->arr, n, r, arr->group1nums, g, replicates);
    // Shared by the error exit and the normal one, so that neither leaves the close button
    // disabled.
    const auto finish = [this] {
        AniIndicator1->hide();
        closeButton->setEnabled(true);
        endprocessing();
    };
    if (!t.error.empty()) {
        showerror(QString::fromStdString(t.error));
        finish();
        return;
    }
    QString text =
        QStringLiteral("<b>Box\u00B4s <i>M</i> test</b><br><br>") +
        valueline(QStringLiteral("<b>Box\u00B4s <i>M</i>:</b>"), 150, f5(t.M)) +
        valueline(QStringLiteral("<b><i>F</i>:</b>"), 150, f5(t.F)) +
        valueline(QStringLiteral("<b><i>df1; df2</i>:</b>"), 150, f5(t.df1) + QStringLiteral("; ") + f5(t.df2)) +
        valueline(QStringLiteral("<b><i>p</i> (equal var-covar):</b>"), 150,
                  t.pvalid ? f5(t.p) : QStringLiteral("N/A"));
    // M, F and p stand even when the replicates could not be completed; only the Monte Carlo line
    // is then replaced.
    if (t.montecarlo) {
        text += valueline(QStringLiteral("<b>Monte Carlo <i>p</i>:</b>"), 150, f5(t.pmc));
        if (t.redrawn > 0)
            text += valueline(QStringLiteral("<b>Redrawn (singular):</b>"), 150, QString::number(t.redrawn));
    } else {
        if (!t.mcerror.empty())
            showerror(QString::fromStdString(t.mcerror));
        text += QStringLiteral("Monte Carlo test failed");
    }
    finish();
    AniIndicator1->setEnabled(false);
    TMSFMXHTMLText1->setmarkup(text);
}
