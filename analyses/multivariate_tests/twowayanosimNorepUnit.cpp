/*
 * Runs a two-way ANOSIM for a design without replicates and shows R and p for both factors. The
 * constructor passes the kind of design to the base form, and compute() then goes from startrun()
 * through the test to the result text.
 */
#include "analyses/multivariate_tests/twowayanosimNorepUnit.h"

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowayanosimNorepForm::TtwowayanosimNorepForm(QWidget* owner)
    : TtwowaydistForm(owner, QStringLiteral("Two-way ANOSIM without replication"),
                      QStringLiteral("anosim_twoway_norep.htm"), distperm::Ttwowaykind::norep, 560) {}

void TtwowayanosimNorepForm::compute() {
    int P = 0, index = 0;
    Tindexoptions options;
    if (!startrun(P, index, options, true))
        return;
    const anosim::Ttwoway r = anosim::noreptest(*arr, index, options, P, progresshook());
    // The busy state ends before the result is examined, so the failing and the successful path
    // both leave it.
    endbusy();
    // A failed test sets errflag and returns before the markup is replaced.
    if (r.err != 0) {
        errflag = 1;
        return;
    }
    // Both factors share this layout; only the name and the pair of statistics differ.
    const auto factor = [](const QString& name, const anosim::Tfactor& f) {
        return QStringLiteral("<b>Factor ") + name + QStringLiteral("</b><br>") +
               valueline(QStringLiteral("<b><i>R</i>:</b>"), 150, f5(f.R)) +
               valueline(QStringLiteral("<b><i>p</i> (same):</b>"), 150, f5(f.p)) + QStringLiteral("<br>");
    };
    const QString text = QStringLiteral("<b>Two-way ANOSIM without replicates</b><br><br>") +
                         valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 150, QString::number(P)) +
                         QStringLiteral("<br>") + factor(QString::fromStdString(arr->group1name), r.A) +
                         factor(QString::fromStdString(arr->group2name), r.B);
    TMSFMXHTMLText1->setmarkup(text);
}
