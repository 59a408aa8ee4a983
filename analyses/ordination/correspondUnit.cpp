/*
 * Runs a correspondence analysis on the selected table and shows its eigenvalues, row and column
 * scores and biplot. execute reads and repairs the table, sets M, N and it, and calls compute,
 * which leaves the decomposition in res and the names, symbols and colours in shown. fillgrid and
 * columnsplot only read these, so a change of axis or scaling needs no new decomposition. Both
 * return at once while computed is false, which holds from the start of execute until compute has
 * prepared what they need.
 */
#include "analyses/ordination/correspondUnit.h"

#include <new>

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
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

// The boxes are ticked before connectredraw runs, so setting their defaults triggers no drawing.
TcorrespondForm::TcorrespondForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Correspondence analysis"), QStringLiteral("correspondence.htm")) {
    auto* tabs = new QTabWidget(this);
    summaryGrid = new TresultGrid(tabs);
    tabs->addTab(summaryGrid, QStringLiteral("Summary"));

    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Scatter plot"), side);
    QWidget* page = PaintBox1->parentWidget();
    pc1Combo = addlabelledcombo(page, side, QStringLiteral("X axis:"), {});
    pc2Combo = addlabelledcombo(page, side, QStringLiteral("Y axis:"), {});
    // The position in this list is passed on as the scaling argument of ca::rowscore and
    // ca::columnscore: 0 for row principal, 1 for column principal. Reordering the entries would
    // swap the meaning.
    scaleCombo = addlabelledcombo(page, side, QStringLiteral("Biplot scaling:"),
                                  {QStringLiteral("Row principal"), QStringLiteral("Column principal")});
    rowsCheck = addcheck(page, side, QStringLiteral("Plot rows"));
    columnsCheck = addcheck(page, side, QStringLiteral("Plot columns"));
    labelsCheck = addcheck(page, side, QStringLiteral("Labels"));
    rowsCheck->setChecked(true);
    columnsCheck->setChecked(true);
    labelsCheck->setChecked(true);
    ellipseCheck = addcheck(page, side, QStringLiteral("95% ellipses (rows)"));
    convexCheck = addcheck(page, side, QStringLiteral("Convex hulls (rows)"));
    grouplabelsCheck = addcheck(page, side, QStringLiteral("Group labels"));

    TMSFMXGrid1 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Row scores"));
    TMSFMXGrid2 = new TresultGrid(tabs);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Column scores"));
    settabs(tabs);
    tabs->setCurrentIndex(1);

    addbusyindicator();

    connectredraw({pc1Combo, pc2Combo},
                  {rowsCheck, columnsCheck, labelsCheck, ellipseCheck, convexCheck, grouplabelsCheck},
                  [this] { columnsplot(); });
    // The scaling changes the scores themselves, so the grids are refilled too; the axis choice
    // only affects the plot, as the grids list axes 1 to it - 1.
    connect(scaleCombo, &QComboBox::currentIndexChanged, this, [this] {
        columnsplot();
        fillgrid();
    });
    resize(640, 480);
}

void TcorrespondForm::execute() {
    if (processing)
        return;
    // Cleared first, so that a redraw or refill requested before the new results are ready does
    // nothing.
    computed = false;
    if (!rereadarray(arr))
        return;
    meanimpute(arr->arr);
    M = arr->numrows;
    N = arr->numcolumns;
    // A column without any value has no mean to take: it counts as empty.
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (ismissing(arr->arr[i][j]))
                arr->arr[i][j] = 0;
    // A table that is too small is released again and compute is not reached.
    if (M < 3 || N < 3) {
        showerror(QStringLiteral("At least 3 rows and 3 columns required"));
        freearray(arr);
        return;
    }
    // One more than the number of axes: 10 rows and 4 columns give it = 4 and axes 1 to 3.
    it = std::min(M, N);
    // compute only sets err to 1, so it has to be reset here.
    err = 0;
    compute();
    if (err != 0)
        hide();
}

void TcorrespondForm::compute() {
    double T = 0;
    TarrayD r, c;
    std::string message = ca::rowmasses(arr->arr, M, N, T, r);
    if (message.empty()) {
        // Shown only after the row masses are accepted, so a table rejected there does not bring
        // up the window; one rejected by the column masses is hidden again by execute.
        show();
        message = ca::columnmasses(arr->arr, M, N, T, c);
    }
    if (!message.empty()) {
        showerror(QString::fromStdString(message));
        err = 1;
        return;
    }
    // The window may be destroyed while the decomposition runs, so self is tested before a member
    // is touched after it.
    QPointer<TcorrespondForm> self(this);
    beginprogress({});
    if (!progressstep(0))
        return;
    ca::Tcaresult result;
    bool done = false;
    try {
        done = ca::decompose(arr->arr, M, N, T, r, c, true, result);
    } catch (const std::bad_alloc&) {
        if (self)
            showerror(QStringLiteral("Out of memory"));
    }
    if (!self)
        return;
    // done also stays false after the bad_alloc above, so both kinds of failure set err and end
    // the progress display.
    if (!done) {
        err = 1;
        endprogress();
        return;
    }
    if (!progressstep(0))
        return;
    if (result.inertia == 0) {
        endprogress();
        return;
    }
    res = std::move(result);
    shown = rowattributes(*arr);

    summaryGrid->beginupdate();
    summaryGrid->clear();
    summaryGrid->setcolcount(4);
    summaryGrid->setrowcount(it);
    summaryGrid->setcell(0, 0, QStringLiteral("Axis"));
    summaryGrid->setcell(1, 0, QStringLiteral("Eigenvalue"));
    summaryGrid->setcell(2, 0, QStringLiteral("% of total"));
    summaryGrid->setcell(3, 0, QStringLiteral("Cumulative"));
    double cumulative = 0;
    for (int k = 1; k <= it - 1; ++k) {
        // Dalpha holds the square roots of the eigenvalues: 0.5 gives an eigenvalue of 0.25.
        const double eig = res.Dalpha[k] * res.Dalpha[k];
        const double percent = ca::share(res, k);
        cumulative += percent;
        summaryGrid->setcell(0, k, QString::number(k));
        summaryGrid->setcell(1, k, formatg(eig, 6, 2));
        summaryGrid->setcell(2, k, formatg(percent, 5, 2));
        summaryGrid->setcell(3, k, formatg(cumulative, 5, 2));
    }
    summaryGrid->autosizecolumns();
    summaryGrid->endupdate();

    TarrayD eigenvalues(static_cast<size_t>(it) + 1, 0.0);
    for (int k = 1; k <= it; ++k)
        eigenvalues[k] = res.Dalpha[k] * res.Dalpha[k];
    fillaxiscombos({pc1Combo, pc2Combo}, QStringLiteral("Axis "), eigenvalues, it - 1);
    selectaxiscombosquietly(pc1Combo, pc2Combo);
    // Set only now that res, shown and the axis combos agree; a signal sent while the combos were
    // being filled finds computed false and columnsplot returns.
    computed = true;
    endprogress();
    columnsplot();
    fillgrid();
}

void TcorrespondForm::fillgrid() {
    if (!computed)
        return;
    const int scaling = scaleCombo->currentIndex();
    fillscoregrid(TMSFMXGrid1, shown.rownames, M, QStringLiteral("Axis "), it - 1, 6,
                  [&](int i, int k) { return ca::rowscore(res, i, k, scaling); });
    fillscoregrid(TMSFMXGrid2, shown.colnames, N, QStringLiteral("Axis "), it - 1, 6,
                  [&](int j, int k) { return ca::columnscore(res, j, k, scaling); });
}

void TcorrespondForm::columnsplot() {
    if (!computed || pc1Combo->count() == 0)
        return;
    grcontext* grc = startcentredplot(PaintBox1);
    const int a = pc1Combo->currentIndex() + 1, b = pc2Combo->currentIndex() + 1;
    const int scaling = scaleCombo->currentIndex();
    // Computed even when the rows are not plotted, because the group shapes below need the
    // coordinates. Element 0 is unused.
    TarrayD x(static_cast<size_t>(M) + 1, 0.0), y(static_cast<size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
        x[i] = ca::rowscore(res, i, a, scaling);
        y[i] = ca::rowscore(res, i, b, scaling);
    }
    if (rowsCheck->isChecked()) {
        addsymbolpoints(grc, x, y, 1, shown.rowsymbols, shown.rowcolors, false);
        addlabels(grc, x, y, 0xFF000000, shown.rownames, labelsCheck->isChecked(), false);
    }
    // Hulls first, then ellipses and group labels, whether the rows are plotted or not.
    addgroupshapes(grc, x, y, shown, M, false, convexCheck->isChecked(), false, false);
    addgroupshapes(grc, x, y, shown, M, ellipseCheck->isChecked(), false, grouplabelsCheck->isChecked(), false);
    if (columnsCheck->isChecked()) {
        TarrayD cx(static_cast<size_t>(N) + 1, 0.0), cy(static_cast<size_t>(N) + 1, 0.0);
        for (int j = 1; j <= N; ++j) {
            cx[j] = ca::columnscore(res, j, a, scaling);
            cy[j] = ca::columnscore(res, j, b, scaling);
        }
        adddots(grc, cx, cy, 0xFF0000FF, false);
        addlabelsoffset(grc, cx, cy, 0xFF0000FF, shown.colnames, 0, labelsCheck->isChecked(), false);
    }
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
