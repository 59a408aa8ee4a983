/*
 * Takes the settings from the window's controls, runs a principal component analysis of outline
 * coefficients and passes the result to tables and plots. recompute() lets efa::efapcarun fill a
 * local run and moves it into the members only when the status is done, so a stopped or failed run
 * leaves the shown results alone. The table and plot methods read those members and do nothing
 * while numcomp is 0. The order inside recompute() matters: members first, then the axis combos,
 * then the tables and plots that depend on both.
 */
#include "analyses/morphometrics/efapcaUnit.h"

#include <algorithm>
#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/morphometrics/efapanes.h"
#include "analyses/morphometrics/landpca.h"
#include "app/graphpane.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

TefapcaForm::TefapcaForm(QWidget* owner) : TefacomponentsForm(owner, QStringLiteral("EFA PCA"), true) {
    summaryside->addWidget(new QLabel(QStringLiteral("Groups")));
    groupsCombo = new QComboBox;
    groupsCombo->addItems(
        {QStringLiteral("Disregard"), QStringLiteral("Within-group"), QStringLiteral("Between-group")});
    // Stays disabled until datataken() finds more than one group. recompute() treats the disabled
    // combo as item 0, whatever index it holds.
    groupsCombo->setEnabled(false);
    summaryside->addWidget(groupsCombo);
    summaryside->addWidget(new QLabel(QStringLiteral("Bootstrap N:")));
    bootEdit = new QLineEdit(QStringLiteral("0"));
    // The pattern also matches an empty field, so recompute() still has to pass the text through
    // readcount().
    bootEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), bootEdit));
    bootEdit->setAlignment(Qt::AlignRight);
    summaryside->addWidget(bootEdit);
    recomputeButton = new QPushButton(QStringLiteral("Compute"));
    summaryside->addWidget(recomputeButton);
    summaryside->addStretch(1);
    // The group decorations of the scatter plot are hulls, ellipses and the spanning tree only.
    grouplabelsCheck->hide();
    biplotCheck->hide();
    connect(recomputeButton, &QPushButton::clicked, this, [this] { recompute(); });
    resize(555, 409);
}

void TefapcaForm::datataken() { groupsCombo->setEnabled(arr->numgroups1 > 1); }

void TefapcaForm::recompute() {
    if (!arr || processing)
        return;
    int32_t count = 0;
    if (!readcount(bootEdit->text(), count))
        return;
    err = 0;
    // Turns null if the window is destroyed while the run calls back. The callback then returns
    // false, and the code after the run leaves before it touches a member.
    QPointer<TefapcaForm> self(this);
    efa::Tefapcarun run;
    // Starting from failed sends a caught bad_alloc down the error path below, which sets err
    // without showing a second message.
    efa::Tefastatus status = efa::Tefastatus::failed;
    const int groupsitem = groupsCombo->isEnabled() ? groupsCombo->currentIndex() : 0;
    beginprogress({recomputeButton});
    try {
        status = efa::efapcarun(*arr, modesSpin->value(), rotCheck->isChecked(), groupsitem, count, run,
                                [self](int percent) { return self && self->progressstep(percent); });
    } catch (const std::bad_alloc&) {
        if (self)
            showerror(QStringLiteral("Out of memory"));
    }
    if (!self || status == efa::Tefastatus::stopped)
        return;
    endprogress();
    if (status != efa::Tefastatus::done) {
        err = 1;
        if (status == efa::Tefastatus::efafailed)
            showerror(QStringLiteral("Error in EFA"));
        return;
    }

    // The complete run replaces the shown results.
    kmax = run.kmax;
    // Each harmonic of an elliptic Fourier series has four coefficients, so kmax = 20 gives KM =
    // 80.
    KM = 4 * kmax;
    ng = arr->numgroups1;
    res = std::move(run.pca);
    numcomp = res.numcomp;
    bootn = run.bootn;
    limits = std::move(run.limits);
    ea0 = run.ea0;
    ec0 = run.ec0;
    shown.take(*arr);
    // Bootstrap replicates were asked for but the run reports none, so the field goes back to 0 to
    // agree with what is shown.
    if (count > 0 && bootn == 0)
        bootEdit->setText(QStringLiteral("0"));

    fillaxiscombos({pc1Combo, pc2Combo}, QStringLiteral("PC "), res.d, numcomp);
    // The deformation list stops after component 10.
    fillaxiscombos({shapeCombo}, QStringLiteral("PC "), res.d, std::min(numcomp, 10));
    {
        // With their signals blocked, the combos change without announcing it; the plot calls
        // further down then draw from the finished selection.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(shapeCombo);
        selectaxiscombos(pc1Combo, pc2Combo);
        shapeCombo->setCurrentIndex(0);
    }
    pcasummarytable(summaryGrid, res.d, numcomp, count > 0);
    if (!limits.booteiglo.empty())
        pcabootstraptable(summaryGrid, limits, numcomp);
    columnsplot1();
    columnsplot2();
    columnsplot3();
    fillscoretable();
    filloadtable();
}

void TefapcaForm::fillscoretable() {
    if (hasresults())
        pcascoretable(TMSFMXGrid1, res, numcomp, scaleCheck->isChecked(), shown.rownames);
}

void TefapcaForm::filloadtable() {
    if (!hasresults())
        return;
    pcaloadtable(TMSFMXGrid2, KM, numcomp, coeffnames(), [this](int j, int c) { return res.V[j][c]; });
}

void TefapcaForm::columnsplot1() {
    if (hasresults() && pc1Combo->count() > 0 && pc2Combo->count() > 0)
        pcascatterplot(PaintBox1, res, scatteroptions(), shown);
}

void TefapcaForm::columnsplot2() {
    if (!hasresults() || shapeCombo->count() == 0)
        return;
    drawdeformation(res.means, [this](int p, int c, bool scaled) { return landpca::scaledloading(res, p, c, scaled); });
}

void TefapcaForm::columnsplot3() {
    // An empty booteiglo means there are no bootstrap limits; a null pointer tells the plot so.
    if (hasresults())
        pcascreeplot(PaintBox3, res.d, numcomp, limits.booteiglo.empty() ? nullptr : &limits,
                     brstickCheck->isChecked());
}
