/*
 * Computes one similarity or distance index between all pairs of selected rows and shows the
 * square matrix with row names on both edges. execute() stores the selection and its size, then
 * recompute() fills the grid; a change of the combo calls recompute() again on the same rows.
 */
#include "analyses/multivariate_tests/similarityUnit.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/sidepanel.h"
#include "numlib/distanceindex.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/resultgrid.h"

// Both ranges include their ends. An index between them, after HORNINDEX and before
// CORRELATIONINDEX, therefore counts as a distance.
bool shownassimilarity(int index) {
    return (index >= BRAYCURTISINDEX && index <= HORNINDEX) || (index >= CORRELATIONINDEX && index <= RAUPCRICKINDEX);
}

TsimilarityForm::TsimilarityForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Similarity and distance indices"), QStringLiteral("similarity.htm")) {
    simGrid = new TresultGrid(this);
    const Tsidepanel side = sidepanel(this, simGrid);
    corrCombo = addcombo(side, QStringLiteral("Similarity or distance index"), indexitems(Tindexlist::geographical));
    side.panel->addStretch(1);
    setpane(side.body);
    connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] { recompute(); });
    resize(640, 420);
}

void TsimilarityForm::execute() {
    TmyarrayP selected;
    if (!readselection(
            selected, [](const Tmyarray& a) { return a.numrows < 2 ? std::string("At least two rows required") : ""; }))
        return;
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    show();
    recompute();
}

void TsimilarityForm::recompute() {
    // The combo box can change before a selection has been taken, when there are no rows to
    // compare.
    if (!arr)
        return;
    // The combo position counts entries of the geographical list, so it is translated to an index
    // number before use.
    const int index = indexatposition(Tindexlist::geographical, corrCombo->currentIndex());
    Tindexoptions options;
    options.types = arr->datatypes;
    options.chooser = mixeddistdialog(this);
    TarrayDD d;
    errflag = 0;
    if (shownassimilarity(index))
        indexsimilarity(index, arr->arr, d, M, N, errflag, options);
    else
        indexdistance(index, arr->arr, d, M, N, errflag, options);
    simGrid->beginupdate();
    simGrid->setcolcount(M + 1);
    simGrid->setrowcount(M + 1);
    for (int i = 1; i <= M; ++i) {
        // Names count from 0 and matrix rows from 1: grid row 1 shows rownames[0].
        const QString name = QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]);
        simGrid->setcell(i, 0, name);
        simGrid->setcell(0, i, name);
    }
    // After a failure the cells are emptied, so values of the previous index do not remain under
    // the new choice.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= M; ++j)
            simGrid->setcell(
                i, j, errflag != 0 ? QString() : formatg(d[static_cast<size_t>(i)][static_cast<size_t>(j)], 8, 2));
    simGrid->endupdate();
}
