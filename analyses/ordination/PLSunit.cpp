/*
 * Runs a two-block partial least squares analysis and shows its singular axes, scores and loadings
 * in three grids and two plots. execute reads the table, asks how many columns form the first
 * block, fills the axis lists and calls compute. compute hands the data to plscompute and, on
 * success, rewrites all grids and plots from res. Plot options only redraw from res, whereas the
 * matrix type and the number of permutations take effect when the Recompute button is pressed. The
 * flag computed holds back redraws while a new table is being read.
 */
#include "analyses/ordination/PLSunit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

QComboBox* plscombo(QVBoxLayout* side, const QString& caption, const QStringList& items) {
    // An empty caption adds no label, which lets a block list sit directly under the axis list it
    // belongs to.
    if (!caption.isEmpty())
        side->addWidget(new QLabel(caption));
    auto* combo = new QComboBox;
    combo->addItems(items);
    side->addWidget(combo);
    return combo;
}

} // namespace

TplsForm::TplsForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Two-block Partial Least Squares"), QStringLiteral("pls.htm")) {
    auto* tabs = new QTabWidget(this);

    auto* summary = new QWidget(tabs);
    auto* srow = new QHBoxLayout(summary);
    summaryGrid = new TresultGrid(summary);
    summaryGrid->setSelectionMode(QAbstractItemView::NoSelection);
    srow->addWidget(summaryGrid, 1);
    auto* options = new QVBoxLayout;
    srow->addLayout(options);
    matrixCombo = plscombo(options, QStringLiteral("Matrix"),
                           {QStringLiteral("Variance-covariance"), QStringLiteral("Correlation")});
    options->addWidget(new QLabel(QStringLiteral("Permutation N:")));
    permutEdit = new QLineEdit(QStringLiteral("99"));
    permutEdit->setAlignment(Qt::AlignRight);
    options->addWidget(permutEdit);
    recomputeButton = new QPushButton(QStringLiteral("Recompute"));
    options->addWidget(recomputeButton);
    options->addWidget(new QLabel(QStringLiteral("Squared covar %:")));
    sqcovarLabel = new QLabel;
    options->addWidget(sqcovarLabel);
    options->addStretch(1);
    tabs->addTab(summary, QStringLiteral("Summary"));

    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Scatter plot"), side);
    xaxisCombo = plscombo(side, QStringLiteral("X axis:"), {});
    xblockCombo = plscombo(side, QString(), {QStringLiteral("Block 1"), QStringLiteral("Block 2")});
    yaxisCombo = plscombo(side, QStringLiteral("Y axis:"), {});
    yblockCombo = plscombo(side, QString(), {QStringLiteral("Block 1"), QStringLiteral("Block 2")});
    // With both axis lists set to the first axis by execute, this default plots the first scores
    // of block 1 against those of block 2.
    yblockCombo->setCurrentIndex(1);
    ellipseCheck = new QCheckBox(QStringLiteral("95% ellipses"));
    convexCheck = new QCheckBox(QStringLiteral("Convex hulls"));
    mstCheck = new QCheckBox(QStringLiteral("Min. spanning tree"));
    labelsCheck = new QCheckBox(QStringLiteral("Row labels"));
    for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck})
        side->addWidget(c);

    TMSFMXGrid1 = new TresultGrid(tabs);
    TMSFMXGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Scores"));

    QVBoxLayout* side2 = nullptr;
    PaintBox2 = addgraphpage(tabs, QStringLiteral("Loadings plot"), side2);
    auto* block = new QGroupBox(QStringLiteral("Block"));
    auto* brow = new QHBoxLayout(block);
    block1Radio = new QRadioButton(QStringLiteral("1"), block);
    block2Radio = new QRadioButton(QStringLiteral("2"), block);
    block1Radio->setChecked(true);
    brow->addWidget(block1Radio);
    brow->addWidget(block2Radio);
    side2->addWidget(block);
    axisCombo = plscombo(side2, QStringLiteral("Axis:"), {});

    TMSFMXGrid2 = new TresultGrid(tabs);
    TMSFMXGrid2->setSelectionMode(QAbstractItemView::NoSelection);
    tabs->addTab(TMSFMXGrid2, QStringLiteral("Loadings"));
    settabs(tabs);

    connect(recomputeButton, &QPushButton::clicked, this, [this] { compute(); });
    // The lists can also change by program, when res may not fit the table held, so each redraw
    // depends on computed.
    const auto replot = [this] {
        if (computed)
            columnsplot();
    };
    for (QComboBox* c : {xaxisCombo, yaxisCombo, xblockCombo, yblockCombo})
        connect(c, &QComboBox::currentIndexChanged, this, replot);
    for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck})
        connect(c, &QCheckBox::toggled, this, replot);
    connect(axisCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            columnsplot2();
    });
    for (QRadioButton* radio : {block1Radio, block2Radio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            // Switching blocks toggles both buttons, one off and one on; reacting only to the one
            // turned on gives a single redraw.
            if (checked && computed)
                columnsplot2();
        });
    resize(640, 480);
}

void TplsForm::execute() {
    // The flag is cleared before the table is released, so that no plot handler draws from old
    // results while the new table is read and checked.
    computed = false;
    freearray(arrorg);
    if (!readarray(arrorg, false))
        return;
    QString answer;
    // From here on each early exit releases arrorg again, so no table is kept without having
    // passed the checks.
    if (!inputquery(QStringLiteral("Partial Least Squares"), QStringLiteral("Variables in first block:"), answer) ||
        answer.isEmpty()) {
        freearray(arrorg);
        return;
    }
    int32_t first = 0;
    if (!readinteger(answer, first)) {
        freearray(arrorg);
        return;
    }
    N = arrorg->numcolumns;
    M = arrorg->numrows;
    // With 7 columns, an answer of 3 gives blocks of 3 and 4. An answer of 6 leaves p2 = 1 and an
    // answer of 9 gives p2 = -2; both are refused by the same test.
    p1 = first;
    p2 = N - p1;
    if (N < 4 || M < 4 || p1 < 2 || p2 < 2) {
        showerror(QStringLiteral("At least 4 rows and 2+2 columns required"));
        freearray(arrorg);
        return;
    }
    for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j)
            if (arrorg->arr[i][j] == MISSING) {
                showerror(QStringLiteral("Missing values not supported"));
                freearray(arrorg);
                return;
            }
    // A matrix of p1 by p2 has as many singular values as its smaller side, so this is the number
    // of axes throughout the form.
    pmin = std::min(p1, p2);
    {
        // Clearing and filling a list changes its current index, so the signals are held until all
        // three lists are complete.
        const QSignalBlocker bx(xaxisCombo), by(yaxisCombo), ba(axisCombo);
        xaxisCombo->clear();
        yaxisCombo->clear();
        axisCombo->clear();
        // At most six axes can be plotted, while the grids show all pmin. Blocks of 10 and 8
        // columns give 8 axes in the grids and 6 in the lists.
        for (int i = 1; i <= std::min(pmin, 6); ++i) {
            xaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
            yaxisCombo->addItem(QStringLiteral("Axis %1").arg(i));
            axisCombo->addItem(QString::number(i));
        }
        xaxisCombo->setCurrentIndex(0);
        yaxisCombo->setCurrentIndex(0);
        axisCombo->setCurrentIndex(0);
    }
    compute();
    show();
}

void TplsForm::compute() {
    // The Recompute button can be pressed at any time, so a table may not be there. This exit and
    // the next two come before any grid or label is touched, which leaves the display as it was.
    if (!arrorg)
        return;
    int32_t nperm = 0;
    if (!readinteger(permutEdit->text(), nperm))
        return;
    if (pls::plscompute(arrorg->arr, M, p1, p2, matrixCombo->currentIndex() == 1, nperm, res) != pls::Tplsstatus::done)
        return;

    // With 0 permutations there are no p values to show, and the summary has three columns instead
    // of four.
    const bool test = nperm > 0;
    summaryGrid->beginupdate();
    summaryGrid->clear();
    summaryGrid->setcolcount(test ? 4 : 3);
    summaryGrid->setrowcount(pmin + 1);
    summaryGrid->setcell(0, 0, QStringLiteral("Axis"));
    summaryGrid->setcell(1, 0, QStringLiteral("Sing.val."));
    summaryGrid->setcell(2, 0, QStringLiteral("% covar"));
    if (test)
        summaryGrid->setcell(3, 0, QStringLiteral("Perm.p"));
    for (int k = 1; k <= pmin; ++k) {
        summaryGrid->setcell(0, k, QString::number(k));
        summaryGrid->setcell(1, k, formatg(res.D[k], 5, 2));
        // The share of an axis is its squared singular value over res.U: with D[k] = 3 and U = 10
        // the cell shows 90 percent.
        summaryGrid->setcell(2, k, formatg(100 * res.D[k] * res.D[k] / res.U, 5, 2));
        if (test)
            summaryGrid->setcell(3, k, formatg(res.pvalues[k], 5, 2));
    }
    summaryGrid->autosizecolumns();
    // The fixed width must follow the automatic sizing, which would otherwise replace it.
    summaryGrid->setcolwidth(0, 50);
    summaryGrid->endupdate();
    sqcovarLabel->setText(formatg(res.sqcovar, 5, 2));

    // Results, table and axis lists now belong together, so the handlers may redraw from here on.
    computed = true;
    columnsplot();
    columnsplot2();
    fillscores();
    filloadings();
}

void TplsForm::fillscores() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(M + 1);
    // Column 0 holds the row names, then come pmin columns for block 1 and pmin for block 2. With
    // pmin = 3, axis 1 of block 2 is in column 4.
    TMSFMXGrid1->setcolcount(2 * pmin + 1);
    for (int k = 1; k <= pmin; ++k) {
        TMSFMXGrid1->setcell(k, 0, QStringLiteral("B1:Axis %1").arg(k));
        TMSFMXGrid1->setcell(pmin + k, 0, QStringLiteral("B2:Axis %1").arg(k));
    }
    for (int i = 1; i <= M; ++i)
        TMSFMXGrid1->setcell(0, i, QString::fromStdString(arrorg->rownames[static_cast<size_t>(i - 1)]));
    for (int block = 1; block <= 2; ++block)
        for (int k = 1; k <= pmin; ++k) {
            // One call returns the scores of all rows on an axis, so it stands outside the loop
            // over rows.
            const TarrayD s = pls::plsscores(res, block, k);
            for (int i = 1; i <= M; ++i)
                TMSFMXGrid1->setcell((block - 1) * pmin + k, i, formatg(s[i], 5, 2));
        }
    TMSFMXGrid1->autosizecolumns();
    TMSFMXGrid1->setcolwidth(0, 100);
    TMSFMXGrid1->endupdate();
}

void TplsForm::filloadings() {
    TMSFMXGrid2->beginupdate();
    TMSFMXGrid2->clear();
    TMSFMXGrid2->setrowcount(p1 + p2 + 1);
    TMSFMXGrid2->setcolcount(pmin + 1);
    for (int k = 1; k <= pmin; ++k)
        TMSFMXGrid2->setcell(k, 0, QStringLiteral("Axis %1").arg(k));
    // Both blocks share one list of variables in table order. With p1 = 3, row 5 is the second
    // variable of block 2 and reads F2[2][k].
    for (int j = 1; j <= p1 + p2; ++j) {
        TMSFMXGrid2->setcell(0, j, QString::fromStdString(arrorg->colnames[static_cast<size_t>(j - 1)]));
        for (int k = 1; k <= pmin; ++k)
            TMSFMXGrid2->setcell(k, j, formatg(j <= p1 ? res.F1[j][k] : res.F2[j - p1][k], 4, 2));
    }
    TMSFMXGrid2->autosizecolumns();
    TMSFMXGrid2->setcolwidth(0, 100);
    TMSFMXGrid2->endupdate();
}

void TplsForm::columnsplot() {
    // The index is -1 while a list is empty, and it would then ask for axis 0, which does not
    // exist.
    if (xaxisCombo->currentIndex() < 0 || yaxisCombo->currentIndex() < 0)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    // List positions count from 0, blocks and axes from 1, so the entry "Block 2" at position 1
    // asks for block 2.
    const TarrayD x = pls::plsscores(res, xblockCombo->currentIndex() + 1, xaxisCombo->currentIndex() + 1);
    const TarrayD y = pls::plsscores(res, yblockCombo->currentIndex() + 1, yaxisCombo->currentIndex() + 1);
    addsymbolpoints(grc, x, y, 1, qstrings(arrorg->rowsymbols), arrorg->rowcolors, false);
    if (mstCheck->isChecked())
        addmst(grc, x, y, M, false);
    addlabels(grc, x, y, 0xFF000000, qstrings(arrorg->rownames), labelsCheck->isChecked(), false);
    // Ellipses and hulls are drawn per group of rows, using the group numbers stored with the
    // table.
    if (ellipseCheck->isChecked())
        addgroupellipses(grc, x, y, arrorg->group1nums, arrorg->rowcolors, false);
    if (convexCheck->isChecked())
        addconvexhulls(grc, x, y, arrorg->group1nums, arrorg->numgroups1, arrorg->rowcolors, false);
    // Scaling comes last, after all the chosen elements have been added to the graph.
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TplsForm::columnsplot2() {
    if (axisCombo->currentIndex() < 0)
        return;
    if (PaintBox2->startplot()) {
        PaintBox2->grc->axes = true;
        PaintBox2->grc->centerAx = true;
    }
    grcontext* grc = PaintBox2->grc;
    const bool first = block1Radio->isChecked();
    const int r = first ? p1 : p2;
    const int k = axisCombo->currentIndex() + 1;
    TarrayD y(static_cast<size_t>(r) + 1, 0.0);
    QStringList names;
    for (int j = 1; j <= r; ++j) {
        y[j] = first ? res.F1[j][k] : res.F2[j][k];
        // F1 and F2 each count their variables from 1, but the names run through both blocks from
        // 0. With p1 = 3, the first variable of block 2 has the name colnames[3].
        names << QString::fromStdString(arrorg->colnames[static_cast<size_t>(first ? j - 1 : p1 + j - 1)]);
    }
    grc->xlabels = true;
    grc->xlabelstringlist = std::make_unique<QStringList>(names);
    grc->M = r;
    addbars(grc, y, 1, 1, TarrayCol(static_cast<size_t>(r) + 1, 0xFF00FFFF), false, 1);
    autoscale(grc, true, true);
    // These limits replace the horizontal range after autoscale, so they must follow it. They
    // leave one unit free on either side of positions 1 to r.
    grc->xscalestart = 0;
    grc->xscaleend = r + 1;
    PaintBox2->showplot();
}
