/*
 * Runs the two-way ANOSIM and shows R and p under the name of each factor. The base form receives
 * the kind of design from the constructor; compute() obtains the settings from startrun(), runs
 * the test, and either reports a failure or builds the text.
 */
#include "analyses/multivariate_tests/twowayanosimUnit.h"

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowayanosimForm::TtwowayanosimForm(QWidget* owner)
    : TtwowaydistForm(owner, QStringLiteral("Two-way ANOSIM"), QStringLiteral("anosim_twoway.htm"),
                      distperm::Ttwowaykind::anosim, 560) {}

namespace {

// The R and p lines of one factor.
QString twowayanosimfactor(const anosim::Tfactor& f) {
    // The value starts at the same indent of 150 on both lines, so R and p stand below each other.
    return valueline(QStringLiteral("<b><i>R</i>:</b>"), 150, f5(f.R)) + QStringLiteral("<b><i>p</i> (same):</b>") +
           indent(150) + f5(f.p) + QStringLiteral("<br>");
}

} // namespace

void TtwowayanosimForm::compute() {
    int P = 0, index = 0;
    Tindexoptions options;
    if (!startrun(P, index, options, true))
        return;
    const anosim::Ttwoway r = anosim::twowaytest(*arr, index, options, P, progresshook());
    // Ends the busy state before any message is shown, whatever the outcome.
    endbusy();
    // Failure can come as a text or as a bare code. Both set errflag, but only a text brings up a
    // message.
    if (!r.error.empty() || r.err != 0) {
        errflag = 1;
        if (!r.error.empty())
            showerror(QString::fromStdString(r.error));
        return;
    }
    const QString text = QStringLiteral("<b>Two-way ANOSIM</b><br><br>") +
                         valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 150, QString::number(P)) +
                         QStringLiteral("<br><b>Factor ") + QString::fromStdString(arr->group1name) +
                         QStringLiteral("</b><br>") + twowayanosimfactor(r.A) + QStringLiteral("<br><b>Factor ") +
                         QString::fromStdString(arr->group2name) + QStringLiteral("</b><br>") + twowayanosimfactor(r.B);
    TMSFMXHTMLText1->setmarkup(text);
}
