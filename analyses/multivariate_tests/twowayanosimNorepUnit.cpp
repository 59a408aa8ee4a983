#include "analyses/multivariate_tests/twowayanosimNorepUnit.h"

#include <QPushButton>

#include "analyses/multivariate_tests/anosim.h"
#include "analyses/multivariate_tests/mvformat.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowayanosimNorepForm::TtwowayanosimNorepForm(QWidget* owner)
    : TdistpermForm(owner, QStringLiteral("Two-way ANOSIM without replication"),
                    QStringLiteral("anosim_twoway_norep.htm")) {
    setpane(summarypane(this, false));
    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    resize(560, 340);
}

void TtwowayanosimNorepForm::execute() {
    if (processing)
        return;
    if (!takeselection([](const Tmyarray& a) { return distperm::twowaycheck(a, distperm::Ttwowaykind::norep); }))
        return;
    nfacA = arr->numgroups1;
    nfacB = arr->numgroups2;
    show();
    compute();
}

void TtwowayanosimNorepForm::compute() {
    if (!arr || processing)
        return;
    int P = 0, index = 0;
    if (!readrun(P, index))
        return;
    errflag = 0;
    Tindexoptions options = indexoptions();
    beginbusy(true);
    const anosim::Ttwoway r = anosim::noreptest(*arr, index, options, P, progresshook());
    endbusy();
    if (r.err != 0) {
        errflag = 1;
        return;
    }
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
