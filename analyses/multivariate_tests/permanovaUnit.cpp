/*
 * Runs a one-way PERMANOVA on the selected rows and shows the result as text plus a grid of
 * pairwise tests. execute() takes a checked selection and hands over to compute(), which also
 * serves the recompute button. compute() shows the overall test first and then fills pairs, which
 * fillstringgrid() redraws when the display mode changes, without testing again.
 */
#include "analyses/multivariate_tests/permanovaUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/permanova.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TpermanovaForm::TpermanovaForm(QWidget* owner)
    : TdistpermForm(owner, QStringLiteral("One-way PERMANOVA"), QStringLiteral("permanova.htm")) {
    pairtabs(true, QStringLiteral("F values"));
    repmeasCheck = new QCheckBox(QStringLiteral("Repeated measures"), TabItemSummary);
    sidelayout->insertWidget(sidelayout->count() - 1, repmeasCheck);
    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, [this] { fillstringgrid(); });
    resize(620, 400);
}

void TpermanovaForm::execute() {
    // compute() processes pending events, so this call can arrive during a run; returning here
    // keeps arr from being replaced under the running test.
    if (processing)
        return;
    if (!takeselection(permanova::onewaycheck))
        return;
    pg = arr->numgroups1;
    show();
    compute();
}

void TpermanovaForm::compute() {
    const bool repeated = repmeasCheck->isChecked();
    int P = 0, index = 0;
    Tindexoptions options;
    if (!startrun(P, index, options, true))
        return;
    // Handles pending paint events before the long test starts, so the window is drawn first.
    QApplication::processEvents();
    const permanova::Toneway r = permanova::onewaytest(*arr, index, options, P, repeated, progresshook());
    if (!r.error.empty()) {
        endbusy();
        // The unequal case only unticks the repeated-measures box, so the next run is an ordinary
        // one; errflag is set for the other errors.
        if (r.unequal)
            repmeasCheck->setChecked(false);
        else
            errflag = 1;
        showerror(QString::fromStdString(r.error));
        return;
    }
    QString text = QStringLiteral("<b>PERMANOVA</b><br><br>") +
                   valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 200, QString::number(P)) +
                   valueline(QStringLiteral("<b>Total sum of squares:</b>"), 200, f4(r.ss.SST)) +
                   valueline(QStringLiteral("<b>Within-group sum of squares:</b>"), 200, f4(r.ss.SSW));
    if (repeated)
        text += valueline(QStringLiteral("<b>Error sum of squares:</b>"), 200, f4(r.SSE));
    text += valueline(QStringLiteral("<b><i>F</i>:</b>"), 200, f4(r.F)) +
            valueline(QStringLiteral("<b><i>p</i> (same):</b>"), 200, f4(r.p));
    TMSFMXHTMLText1->setmarkup(text);
    // Paints the overall result now, before the pairwise tests start.
    TabControl1->repaint();
    distperm::Tpairresults pr;
    permanova::pairtests(*arr, index, options, P, repeated, pr, progresshook());
    pairs = std::move(pr);
    fillstringgrid();
    endbusy();
}

void TpermanovaForm::fillstringgrid() { fillpairgrid(pairs); }
