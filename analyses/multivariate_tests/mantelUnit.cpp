/*
 * Lets the user choose a similarity index for each row block and a number of permutations, and
 * shows the resulting Mantel correlation with its p value. execute must accept a selection before
 * compute has anything to work on; it stores the data and the blocks and enables the third index
 * only when there are three blocks. compute then turns each block into a distance matrix,
 * standardises it and passes the matrices to manteltest.
 */
#include "analyses/multivariate_tests/mantelUnit.h"

#include <QComboBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/sidepanel.h"
#include "numlib/distanceindex.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TmantelForm::TmantelForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Mantel test"), QStringLiteral("manteltest.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    const Tsidepanel side = sidepanel(this, TMSFMXHTMLText1);
    side.panel->addWidget(new QLabel(QStringLiteral("Permutation N:"), side.body));
    NEdit = new QLineEdit(QStringLiteral("9999"), side.body);
    NEdit->setAlignment(Qt::AlignRight);
    side.panel->addWidget(NEdit);
    const QStringList items = indexitems(Tindexlist::geographical);
    corrCombo1 = addcombo(side, QStringLiteral("Similarity index 1"), items);
    corrCombo2 = addcombo(side, QStringLiteral("Similarity index 2"), items);
    // The third list differs from the first two, and compute must look up positions in the same
    // lists that are filled in here.
    corrCombo3 =
        addcombo(side, QStringLiteral("Similarity index 3"), indexitems(Tindexlist::geographicalnotamura), &Label2);
    corrCombo3->setEnabled(false);
    Label2->setEnabled(false);
    side.panel->addStretch(1);
    setpane(side.body);
    recomputeButton = addbutton(QStringLiteral("Compute"), [this] { compute(); });
    resize(560, 360);
}

void TmantelForm::execute() {
    TmyarrayP selected;
    mantel::Tblocks b;
    // The check fills the local b, and the members are replaced only after acceptance. A refused
    // selection therefore leaves the former data and blocks in use.
    if (!readselection(selected, [&b](const Tmyarray& a) { return mantel::mantelblocks(a, b); }))
        return;
    arr = std::move(selected);
    blocks = std::move(b);
    const bool third = blocks.nblocks == 3;
    corrCombo3->setEnabled(third);
    Label2->setEnabled(third);
    show();
}

void TmantelForm::compute() {
    if (!arr)
        return;
    // N = 0 is accepted: manteltest then returns the correlation alone, with p = 1.
    int32_t N = 0;
    if (!readinteger(NEdit->text(), N))
        return;
    if (N < 0) {
        showerror(QStringLiteral("Permutation N can not be negative"));
        return;
    }
    const int M = blocks.M;
    Tindexoptions options;
    options.types = arr->datatypes;
    options.chooser = mixeddistdialog(this);
    QComboBox* combos[3] = {corrCombo1, corrCombo2, corrCombo3};
    TarrayDD* matrices[3] = {&carr1, &carr2, &carr3};
    for (int g = 0; g < blocks.nblocks; ++g) {
        // Reset for each matrix so that the test below concerns this block only. An error ends the
        // computation before the text is set, so the former result stays on display.
        errflag = 0;
        const Tindexlist list = g < 2 ? Tindexlist::geographical : Tindexlist::geographicalnotamura;
        const int index = indexatposition(list, combos[g]->currentIndex());
        indexdistance(index, blocks.data[g], *matrices[g], M, blocks.N[g], errflag, options);
        if (errflag != 0) {
            showerror(QStringLiteral("Error computing matrix %1").arg(g + 1));
            return;
        }
        // manteltest expects standardised matrices, so this has to follow each successful
        // indexdistance.
        mantel::standardize(*matrices[g], M);
    }
    const bool partial = blocks.nblocks == 3;
    const mantel::Tresult r = mantel::manteltest(carr1, carr2, partial ? &carr3 : nullptr, M, N);
    QString text = QStringLiteral("<b>Mantel test</b><br><br>");
    text += valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 200, QString::number(N));
    text += valueline(partial ? QStringLiteral("<b>Partial correlation <i>R</i>:</b>")
                              : QStringLiteral("<b>Correlation <i>R</i>:</b>"),
                      200, f4(r.R));
    text += valueline(QStringLiteral("<b><i>p</i> (uncorr; onetailed):</b>"), 200, f4(r.p));
    TMSFMXHTMLText1->setmarkup(text);
}
