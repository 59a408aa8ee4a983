/*
 * Runs the principal coordinates window: the constructor builds three tabs (summary, scatter plot,
 * scores) and wires their controls, execute reads the selection, and recompute does the numerical
 * work and refills the tabs. The plot and score table are drawn from res and shown, and do nothing
 * unless computed is set. Since events can run during a computation, execute and recompute turn
 * back while processing is set, and new results reach the members only after success.
 */
#include "analyses/ordination/pcoUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/ui/mixeddistUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TpcoForm::TpcoForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Principal coordinates analysis"), QStringLiteral("pco.htm")) {
    auto* tabs = new QTabWidget(this);

    auto* summary = new QWidget(tabs);
    auto* srow = new QHBoxLayout(summary);
    summaryGrid = new TresultGrid(summary);
    srow->addWidget(summaryGrid, 1);
    auto* options = new QVBoxLayout;
    srow->addLayout(options);
    corrCombo = addlabelledcombo(summary, options, QStringLiteral("Similarity index"),
                                 qstringlist(indexlistnames(Tindexlist::common)));
    corrCombo->setMaxVisibleItems(24);
    // The items must stay in the order of the table in pco::exponentatposition, because only the
    // position is passed on. Position 1, chosen below, means c = 2.
    exponentCombo =
        addlabelledcombo(summary, options, QStringLiteral("Transformation exponent"),
                         {QStringLiteral("c=1"), QStringLiteral("c=2"), QStringLiteral("c=4"), QStringLiteral("c=6")});
    exponentCombo->setCurrentIndex(1);
    options->addStretch(1);
    tabs->addTab(summary, QStringLiteral("Summary"));

    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Scatter plot"), side);
    auto* page = PaintBox1->parentWidget();
    pc1Combo = addlabelledcombo(page, side, QStringLiteral("X axis:"), {});
    pc2Combo = addlabelledcombo(page, side, QStringLiteral("Y axis:"), {});
    ellipseCheck = addcheck(page, side, QStringLiteral("95% ellipses"));
    convexCheck = addcheck(page, side, QStringLiteral("Convex hulls"));
    mstCheck = addcheck(page, side, QStringLiteral("Min. spanning tree"));
    labelsCheck = addcheck(page, side, QStringLiteral("Row labels"));
    grouplabelsCheck = addcheck(page, side, QStringLiteral("Group labels"));
    scaleCheck = addcheck(page, side, QStringLiteral("Eigenvalue scale"));

    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Scores"));
    settabs(tabs);

    // A changed index or exponent has no handler here, so it takes effect at the next recompute.
    addrecomputebutton([this] { recompute(); });
    addbusyindicator();

    // These controls change only the picture, so they redraw from the stored result without
    // computing again.
    connectredraw({pc1Combo, pc2Combo}, {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck},
                  [this] { columnsplot(); });
    // The eigenvalue scale changes the numbers in the score table as well as the plot, so it has
    // its own handler that refreshes both.
    connect(scaleCheck, &QCheckBox::toggled, this, [this] {
        columnsplot();
        fillscores();
    });
    resize(640, 480);
}

void TpcoForm::execute() {
    // A request from the menu while a computation lets events run.
    if (processing)
        return;
    // Cleared before reading, because from here arr, M and N may no longer belong to the result in
    // res. If the read fails, the plot and score table then refuse to draw the old result with the
    // new sizes.
    computed = false;
    if (!rereadblock(arr, 2, 2, QStringLiteral("At least 2 rows and 2 columns required")))
        return;
    M = arr->numrows;
    N = arr->numcolumns;
    show();
    recompute();
}

void TpcoForm::recompute() {
    if (!arr || processing)
        return;
    // The exponent is fixed before events can run, so a change of the combo box during the
    // computation does not reach it.
    const int c = pco::exponentatposition(exponentCombo->currentIndex());
    // The computation works on its own copies: a request that arrives while events run finds the
    // previous result in place.
    TarrayDD distances;
    pco::Tpcoresult r;
    bool done = false;
    // Two kinds of ending are kept apart. When runbusy returns false, everything stays as it was,
    // computed included; when it returns true but done is false, the held result is marked
    // unusable below.
    if (!runbusy(
            {recomputeButton},
            [&](const std::function<bool(int)>& progress) {
                if (!progress(0))
                    return false;
                Tindexoptions options;
                options.types = arr->datatypes;
                options.chooser = mixeddistdialog(this);
                // The && keeps pcoa from ever seeing an incomplete distance matrix.
                return pco::distances(corrCombo->currentIndex(), arr->arr, M, N, options, distances) &&
                       pco::pcoa(distances, M, c, true, r);
            },
            done))
        return;
    if (!done) {
        computed = false;
        return;
    }
    carr = std::move(distances);
    res = std::move(r);
    // Names, colours and symbols are taken together with the result, so that the plot and score
    // table label the rows that were computed.
    shown = rowattributes(*arr);
    computed = true;

    // At most as many axes as the data have columns are listed, although pcoa yields M of them: 10
    // rows and 4 columns give 4 axes, plus the heading row.
    const int k = std::min(M, N);
    summaryGrid->beginupdate();
    summaryGrid->clear();
    summaryGrid->setcolcount(3);
    summaryGrid->setrowcount(k + 1);
    summaryGrid->setcell(0, 0, QStringLiteral("Axis"));
    summaryGrid->setcell(1, 0, QStringLiteral("Eigenvalue"));
    summaryGrid->setcell(2, 0, QStringLiteral("Percent"));
    for (int i = 1; i <= k; ++i) {
        summaryGrid->setcell(0, i, QString::number(i));
        summaryGrid->setcell(1, i, formatg(res.d[i], 5, 2));
        summaryGrid->setcell(2, i, formatg(pco::share(res, i), 5, 2));
    }
    summaryGrid->autosizecolumns();
    summaryGrid->endupdate();

    // The combo boxes are filled before the two calls below, which depend on them: columnsplot
    // reads the chosen axes and fillscores takes its number of columns from the count of pc2Combo.
    fillaxiscombos({pc1Combo, pc2Combo}, QStringLiteral("Coord "), res.d, k);
    selectaxiscombosquietly(pc1Combo, pc2Combo);
    columnsplot();
    fillscores();
}

void TpcoForm::fillscores() {
    if (!computed)
        return;
    const bool scale = scaleCheck->isChecked();
    fillscoregrid(TMSFMXGrid1, shown.rownames, M, QStringLiteral("Coord "), pc2Combo->count(), 5,
                  [&](int i, int j) { return pco::score(res, i, j, scale); });
}

void TpcoForm::columnsplot() {
    // An empty combo box has current index -1, which would select axis 0, outside the range used
    // from 1.
    if (!computed || pc1Combo->count() == 0)
        return;
    grcontext* grc = startcentredplot(PaintBox1);
    const int a = pc1Combo->currentIndex() + 1, b = pc2Combo->currentIndex() + 1;
    const bool scale = scaleCheck->isChecked();
    const TarrayD x = pco::coordinates(res, a, scale), y = pco::coordinates(res, b, scale);
    grc->xlabeltext = QStringLiteral("Coordinate %1").arg(a);
    grc->ylabeltext = QStringLiteral("Coordinate %1").arg(b);
    addsymbolpoints(grc, x, y, 1, shown.rowsymbols, shown.rowcolors, false);
    addlabels(grc, x, y, 0xFF0000FF, shown.rownames, labelsCheck->isChecked(), false);
    addgroupshapes(grc, x, y, shown, M, ellipseCheck->isChecked(), convexCheck->isChecked(),
                   grouplabelsCheck->isChecked(), mstCheck->isChecked());
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
