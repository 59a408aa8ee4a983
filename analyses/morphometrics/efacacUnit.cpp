/*
 * Computes the common allometric component of closed outlines and shows it as tables and plots.
 * One run turns the outlines into Fourier coefficients and sizes, hands the coefficients with the
 * log sizes to the CAC module, and works on local variables until everything has succeeded. Only
 * then are the results moved into the window, so the coefficients, offsets, row attributes and
 * component count on show belong to the same run. The fill and plot methods read that stored state
 * and return at once while no run has been completed, so they have to be called after the move.
 */
#include "analyses/morphometrics/efacacUnit.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "analyses/morphometrics/efa.h"
#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// The component lists: "CAC", then "RSC 1" ... (count entries).
void fillcaccombos(std::initializer_list<QComboBox*> combos, int count) {
    // Entry i of a list stands for component i + 1: index 0 is the CAC, index 2 is component 3,
    // "RSC 2".
    QStringList items;
    for (int c = 1; c <= count; ++c)
        items << QString::fromStdString(cac::componentname(c));
    for (QComboBox* combo : combos) {
        // Clearing and refilling a list changes its current index, and each change would otherwise
        // start a redraw from a half-filled list.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(items);
    }
}

QString cacaxistitle(int c) {
    // Component 1 is the common one, so the residual numbers lag by one: c = 3 gives "Residual
    // Shape Component 2".
    return c <= 1 ? QStringLiteral("Commmon Allometric Component")
                  : QStringLiteral("Residual Shape Component %1").arg(c - 1);
}

} // namespace

// The base constructor has already built the tabs and put Modes and the rotation tick into
// summaryside, so the widgets added here follow below them. The false turns off the base's extra
// PCA checks, among them the 10,000 column limit.
TefacacForm::TefacacForm(QWidget* owner)
    : TefacomponentsForm(owner, QStringLiteral("EFA Common Allometric Component"), false) {
    // No bootstrap here: the label is disabled and the count is not read.
    bootLabel = new QLabel(QStringLiteral("Bootstrap N:"));
    bootLabel->setEnabled(false);
    summaryside->addWidget(bootLabel);
    bootEdit = new QLineEdit(QStringLiteral("0"));
    bootEdit->setAlignment(Qt::AlignRight);
    summaryside->addWidget(bootEdit);
    recomputeButton = new QPushButton(QStringLiteral("Compute"));
    summaryside->addWidget(recomputeButton);
    summaryside->addStretch(1);
    biplotCheck->setEnabled(false);
    connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
    resize(555, 409);
}

void TefacacForm::recompute() {
    // A second click can arrive while a run reports its progress, so both flags are tested before
    // any state is touched.
    if (!arr || processing || computing)
        return;
    computing = true;
    err = 0;
    // The window can be destroyed while progress is reported. The pointer then turns null, and it
    // has to be tested after such a step before any member is used again.
    QPointer<TefacacForm> self(this);
    const auto alive = [self](int) { return self && self->progressstep(0); };
    // The number of harmonics is read once, so a change of the spin box during the run cannot mix
    // two sizes. 20 modes give 80 coefficients.
    const int newkmax = modesSpin->value(), newKM = 4 * newkmax;
    TarrayDD coeffs;
    TarrayD sizes;
    double a0 = 0, c0 = 0;
    cac::Tcacresult r;
    cac::Tcacstatus status = cac::Tcacstatus::failed;
    bool outlines = false;
    QString problem;
    beginprogress({recomputeButton});
    try {
        // Progress is reported after every 10th row, and the closing call to alive covers the
        // rest: with 25 outlines it runs after rows 10 and 20 and once more at the end.
        outlines =
            efa::coefficients(arr->arr, M, N2, rotCheck->isChecked(), newkmax, coeffs, &sizes, a0, c0, 10, alive) &&
            alive(0);
        // A destroyed window also makes the result false, so this case is separated from a failed
        // outline first.
        if (!self)
            return;
        if (outlines) {
            cac::Tcacinput in;
            // Only the address is handed over, so coeffs has to stay in place until caccompute has
            // returned.
            in.coords = &coeffs;
            in.M = M;
            in.N = newKM;
            // Element 0 is unused padding for the 1-based rows. That is why the test for equal
            // sizes below starts at element 2 and compares with element 1; execute accepts no
            // selection of fewer than two rows.
            in.sizes.assign(static_cast<size_t>(M) + 1, 0.0);
            for (int i = 1; i <= M; ++i)
                in.sizes[i] = std::log(sizes[i]);
            in.groups = arr->group1nums;
            in.numgroups = arr->numgroups1;
            // Without variation of the log sizes the direction of the CAC is undefined.
            if (std::all_of(in.sizes.begin() + 2, in.sizes.end(), [&](double s) { return s == in.sizes[1]; }))
                problem = QStringLiteral("Log sizes without variation - can not compute CAC");
            else
                status = cac::caccompute(in, r);
        } else {
            problem = QStringLiteral("Error in EFA");
        }
    } catch (const std::bad_alloc&) {
        if (!self)
            return;
        problem = QStringLiteral("Out of memory");
    }
    if (!self)
        return;
    endprogress();
    // Cleared before the drawing further down, because columnsplot1 and columnsplot2 return
    // without drawing while it is set.
    computing = false;
    if (!problem.isEmpty() || status != cac::Tcacstatus::done) {
        // Nothing has been stored up to here, so a failed run leaves the earlier results, tables
        // and plots as they were.
        err = 1;
        if (!problem.isEmpty())
            showerror(problem);
        // A first Compute that found no variance left still lists its components.
        if (status == cac::Tcacstatus::zerovariance && !hasresults())
            fillcaccombos({pc1Combo, pc2Combo, shapeCombo}, r.listcount);
        return;
    }

    // The complete run replaces the shown results.
    kmax = newkmax;
    KM = newKM;
    ea0 = a0;
    ec0 = c0;
    sizevec = std::move(sizes);
    res = std::move(r);
    numcomp = res.numcomp;
    // A copy of the attributes is kept because execute can put a new selection into arr without
    // computing. Until the next Compute the plots still show the old rows, which is also why they
    // count with res.M and not with M.
    shown = rowattributes(*arr);
    fillcaccombos({pc1Combo, pc2Combo, shapeCombo}, res.listcount);
    {
        // The blockers inside fillcaccombos ended with that call. Choosing the entries would
        // signal again, and the three plots are drawn explicitly below.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(shapeCombo);
        selectaxiscombos(pc1Combo, pc2Combo);
        shapeCombo->setCurrentIndex(0);
    }
    // The residual components only; the table keeps its five columns, the last two empty.
    pcasummarytable(summaryGrid, res.d, numcomp - 1, true);
    // Written after the table has been filled, so that it replaces the heading set there.
    summaryGrid->setcell(0, 0, QStringLiteral("RSC"));
    columnsplot1();
    columnsplot2();
    columnsplot3();
    fillscoretable();
    filloadtable();
}

void TefacacForm::fillscoretable() {
    if (!hasresults())
        return;
    const TarrayDD S = cac::scores(res, numcomp, scaleCheck->isChecked());
    fillscoregrid(TMSFMXGrid1, shown.rownames, res.M, QString(), numcomp, 5, [&](int i, int c) { return S[i][c]; });
    for (int c = 1; c <= numcomp; ++c)
        TMSFMXGrid1->setcell(c, 0, QString::fromStdString(cac::componentname(c)));
}

void TefacacForm::filloadtable() {
    if (!hasresults())
        return;
    // Loadings are listed unscaled whatever the state of "Eigenvalue scale", which affects only
    // the deformation drawing. There is one row for each of the KM coefficients.
    fillscoregrid(TMSFMXGrid2, coeffnames(), KM, QString(), numcomp, 5,
                  [&](int j, int c) { return cac::loading(res, j, c, false); });
    for (int c = 1; c <= numcomp; ++c)
        TMSFMXGrid2->setcell(c, 0, QString::fromStdString(cac::componentname(c)));
}

void TefacacForm::columnsplot1() {
    // After a first run that found no variance the lists have entries although no results exist,
    // so the list counts alone would not be enough here.
    if (!hasresults() || computing || pc1Combo->count() == 0 || pc2Combo->count() == 0)
        return;
    grcontext* grc = startcentredplot(PaintBox1);
    const int X = pc1Combo->currentIndex() + 1, Y = pc2Combo->currentIndex() + 1;
    grc->xlabeltext = cacaxistitle(X);
    grc->ylabeltext = cacaxistitle(Y);
    const bool scaled = scaleCheck->isChecked();
    const int rows = res.M;
    TarrayD x(static_cast<size_t>(rows) + 1, 0.0), y(static_cast<size_t>(rows) + 1, 0.0);
    for (int i = 1; i <= rows; ++i) {
        x[i] = cac::score(res, i, X, scaled);
        y[i] = cac::score(res, i, Y, scaled);
    }
    addsymbolpoints(grc, x, y, 1, shown.rowsymbols, shown.rowcolors, false);
    addlabels(grc, x, y, 0xFF0000FF, shown.rownames, labelsCheck->isChecked(), false);
    addgroupshapes(grc, x, y, shown, rows, ellipseCheck->isChecked(), convexCheck->isChecked(),
                   grouplabelsCheck->isChecked(), mstCheck->isChecked());
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TefacacForm::columnsplot2() {
    if (!hasresults() || computing || shapeCombo->count() == 0)
        return;
    // Entry 0 is the CAC (never scaled), entry c RSC c.
    drawdeformation(res.meanshape, [this](int p, int c, bool scaled) { return cac::loading(res, p, c, scaled); });
}

void TefacacForm::columnsplot3() {
    // The first component is the CAC and is left out: with numcomp = 5 the plot gets four residual
    // components.
    if (hasresults())
        pcascreeplot(PaintBox3, res.d, numcomp - 1, nullptr, brstickCheck->isChecked());
}
