/*
 * Runs the factor analysis on the selected cells and shows it in a window of grids and plots.
 * execute reads and checks the selection, stores it and finds the eigenvectors once; compute then
 * rotates them for the chosen number of factors, fits the regression when there is an
 * environmental column, and refills the plots and grids. Changing the number of factors repeats
 * compute only, while the other plot controls redraw a single plot. The flag computed holds these
 * handlers back until there are results, and hasenv does the same for whatever needs the
 * environmental column.
 */
#include "analyses/ordination/cabfacUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/cabfac.h"
#include "analyses/ordination/cabfacfile.h"
#include "platform/savefile.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

QCheckBox* cabfaccheck(QVBoxLayout* side, const QString& caption) {
    auto* c = new QCheckBox(caption);
    side->addWidget(c);
    return c;
}

// Any items are added before the constructor connects a handler, so filling the list here starts
// no replot.
QComboBox* cabfaccombo(QVBoxLayout* side, const QString& caption, const QStringList& items = {}) {
    side->addWidget(new QLabel(caption));
    auto* combo = new QComboBox;
    combo->addItems(items);
    side->addWidget(combo);
    return combo;
}

TresultGrid* cabfacgrid(QWidget* parent) {
    auto* grid = new TresultGrid(parent);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    return grid;
}

// Loadings and scores are kept in long double and narrowed only here, for display.
QString cabfacnumber(long double v) { return formatg(static_cast<double>(v), 5, 2); }

const QString cabfacna = QStringLiteral("NA");

} // namespace

// The order in which the pages are added fixes their tab numbers, and execute addresses the last
// two as 5 and 6. A page inserted before them means changing those numbers too.
TcabfacForm::TcabfacForm(QWidget* owner) : TordinationForm(owner, QStringLiteral("CABFAC factor analysis"), QString()) {
    tabs = new QTabWidget(this);

    auto* summary = new QWidget(tabs);
    auto* srow = new QHBoxLayout(summary);
    summaryGrid = cabfacgrid(summary);
    summaryGrid->setcolcount(3);
    srow->addWidget(summaryGrid, 1);
    auto* options = new QVBoxLayout;
    srow->addLayout(options);
    options->addWidget(new QLabel(QStringLiteral("Varimax factors:")));
    factorsSpin = new QSpinBox;
    factorsSpin->setRange(2, 10);
    options->addWidget(factorsSpin);
    saveButton = new QPushButton(QStringLiteral("Save transfer function"));
    options->addWidget(saveButton);
    options->addStretch(1);
    tabs->addTab(summary, QStringLiteral("Summary"));

    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Scatter plot"), side);
    pc1Combo = cabfaccombo(side, QStringLiteral("X axis:"));
    pc2Combo = cabfaccombo(side, QStringLiteral("Y axis:"));
    ellipseCheck = cabfaccheck(side, QStringLiteral("95% ellipses"));
    convexCheck = cabfaccheck(side, QStringLiteral("Convex hulls"));
    mstCheck = cabfaccheck(side, QStringLiteral("Min. spanning tree"));
    labelsCheck = cabfaccheck(side, QStringLiteral("Row labels"));
    grouplabelsCheck = cabfaccheck(side, QStringLiteral("Group labels"));

    factorsGrid = cabfacgrid(tabs);
    tabs->addTab(factorsGrid, QStringLiteral("Factors"));

    QVBoxLayout* side2 = nullptr;
    PaintBox2 = addgraphpage(tabs, QStringLiteral("Score plot"), side2);
    compoCombo = cabfaccombo(side2, QStringLiteral("Component"));

    scoresGrid = cabfacgrid(tabs);
    tabs->addTab(scoresGrid, QStringLiteral("Scores"));

    QVBoxLayout* side3 = nullptr;
    PaintBox3 = addgraphpage(tabs, QStringLiteral("Reconstruction plot"), side3);
    crossvalCombo = cabfaccombo(side3, QStringLiteral("Cross validation:"),
                                {QStringLiteral("None"), QStringLiteral("Leave one out"), QStringLiteral("10-fold"),
                                 QStringLiteral("5-fold"), QStringLiteral("2-fold")});
    reconellipseCheck = cabfaccheck(side3, QStringLiteral("95% ellipses"));
    reconvexCheck = cabfaccheck(side3, QStringLiteral("Convex hulls"));
    reconlabelsCheck = cabfaccheck(side3, QStringLiteral("Row labels"));
    recongroupCheck = cabfaccheck(side3, QStringLiteral("Group labels"));
    side3->addWidget(new QLabel(QStringLiteral("R2:")));
    r2Label = new QLabel;
    side3->addWidget(r2Label);
    side3->addWidget(new QLabel(QStringLiteral("RMSE:")));
    rmsepLabel = new QLabel;
    side3->addWidget(rmsepLabel);

    reconGrid = cabfacgrid(tabs);
    reconGrid->setcolcount(4);
    tabs->addTab(reconGrid, QStringLiteral("Reconstruction"));
    settabs(tabs);

    // The value is stored even while nothing is computed. The eigenvectors do not depend on the
    // number of factors, so a change only needs compute, not another pass through execute.
    connect(factorsSpin, &QSpinBox::valueChanged, this, [this](int v) {
        factorsn = v;
        if (computed)
            compute();
    });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveButtonClick(); });
    // The handlers are connected before any data exist. Without this test, a click would draw from
    // an empty F.
    const auto replot1 = [this] {
        if (computed)
            columnsplot1();
    };
    for (QComboBox* c : {pc1Combo, pc2Combo})
        connect(c, &QComboBox::currentIndexChanged, this, replot1);
    for (QCheckBox* c : {ellipseCheck, convexCheck, mstCheck, labelsCheck, grouplabelsCheck})
        connect(c, &QCheckBox::toggled, this, replot1);
    connect(compoCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (computed)
            columnsplot2();
    });
    // The reconstruction needs the environmental column as well as results. The same handler
    // serves the cross-validation choice and the check boxes, so each of them runs columnsplot3 in
    // full, including the folds.
    const auto replot3 = [this] {
        if (computed && hasenv)
            columnsplot3();
    };
    connect(crossvalCombo, &QComboBox::currentIndexChanged, this, replot3);
    for (QCheckBox* c : {reconellipseCheck, reconvexCheck, reconlabelsCheck, recongroupCheck})
        connect(c, &QCheckBox::toggled, this, replot3);
    resize(640, 480);
}

// colnames counts from 0. With an environmental column its name takes place 0, so species 1 is
// colnames[1]; without one it is colnames[0].
QString TcabfacForm::speciesname(int j) const {
    return QString::fromStdString(arr->colnames[static_cast<size_t>(hasenv ? j : j - 1)]);
}

void TcabfacForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    const Tyesnocancel answer = askyesnocancel(QStringLiteral("Does first column contain environmental data?"));
    if (answer == Tyesnocancel::Cancel)
        return;
    const bool withenv = answer == Tyesnocancel::Yes;
    const int rows = selection->numrows;
    // The environmental column is not a species: 6 selected columns leave 5 species with it, 6
    // without it.
    const int species = selection->numcolumns - (withenv ? 1 : 0);
    if (species < 1) {
        showerror(QStringLiteral("No species columns selected"));
        return;
    }
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= selection->numcolumns; ++j)
            if (selection->arr[i][j] == MISSING) {
                showerror(QStringLiteral("Missing values not supported"));
                return;
            }
    TarrayDD sp = makematrix(rows, species);
    TarrayD y(static_cast<size_t>(rows) + 1, 0.0);
    // Two copies are kept. sp stays raw because cross-validation scales the rows of each fold
    // itself, while W is scaled below for the main analysis.
    TarrayEE W(static_cast<size_t>(rows) + 1, TarrayE(static_cast<size_t>(species) + 1, 0.0L));
    for (int i = 1; i <= rows; ++i) {
        if (withenv)
            y[i] = selection->arr[i][1];
        for (int j = 1; j <= species; ++j)
            W[i][j] = sp[i][j] = selection->arr[i][j + (withenv ? 1 : 0)];
    }
    // A row of zeros cannot be scaled to unit length. scalerows reports it counted from 1, while
    // rownames counts from 0, hence zero - 1.
    if (const int zero = cabfac::scalerows(W, rows, species); zero != 0) {
        showerror(QStringLiteral("Row ") + QString::fromStdString(selection->rownames[static_cast<size_t>(zero - 1)]) +
                  QStringLiteral(" contains only zeros"));
        return;
    }

    // The new data replace the old only now that they are accepted.
    computed = false;
    arr = std::move(selection);
    M = rows;
    N = species;
    hasenv = withenv;
    env = std::move(y);
    speciesdata = std::move(sp);
    abund = std::move(W);
    // A transfer function consists of regression coefficients, so without an environmental column
    // there is nothing to save.
    saveButton->setEnabled(hasenv);
    // Tabs 5 and 6 are the reconstruction plot and its table, counted from 0 in the order the
    // constructor adds them.
    for (int t = 5; t <= 6; ++t)
        tabs->setTabEnabled(t, hasenv);

    // This is done once for each accepted selection; compute reuses lambda and Fpca for whatever
    // number of factors is chosen.
    eigensretain = cabfac::cabfaceigen(abund, M, N, lambda, Fpca);
    // The total covers all N eigenvalues, not only the retained ones, so the percentages in the
    // summary may add up to less than 100.
    eigtotal = 0;
    for (int k = 1; k <= N; ++k)
        eigtotal += lambda[k];
    // The rotation needs as many retained components as factors.
    const int maximum = std::min({N, 10, eigensretain});
    // Up to three species use as many factors as species, more species start with 4, and the
    // retained components cap both. N = 12 with 3 retained gives 3 factors.
    factorsn = std::min(N <= 3 ? N : 4, maximum);
    {
        // setRange may clamp the old value and signal it, and the handler would then overwrite
        // factorsn before setValue reads it. With an old value of 6, a new maximum of 5 and
        // factorsn = 4, the box would end at 5 instead of 4.
        const QSignalBlocker block(factorsSpin);
        // With a single retained component the range becomes 1..1, since a lower bound of 2 would
        // lie above the maximum.
        factorsSpin->setRange(std::min(2, maximum), maximum);
        factorsSpin->setValue(factorsn);
    }
    compute();
    show();
}

// factorsn is 0 when no eigenvalue was retained; there is then nothing to rotate and the window
// keeps its former contents.
void TcabfacForm::compute() {
    if (!arr || factorsn < 1)
        return;
    const int r = eigensretain;
    summaryGrid->beginupdate();
    summaryGrid->clear();
    summaryGrid->setrowcount(r + 1);
    summaryGrid->setcell(0, 0, QStringLiteral("PC"));
    summaryGrid->setcell(1, 0, QStringLiteral("Eigenvalue"));
    summaryGrid->setcell(2, 0, QStringLiteral("% variance"));
    for (int k = 1; k <= r; ++k) {
        summaryGrid->setcell(0, k, QString::number(k));
        summaryGrid->setcell(1, k, formatg(lambda[k], 5, 2));
        // QString::number writes a point whatever the locale, so it is replaced by the separator
        // in use.
        summaryGrid->setcell(2, k,
                             QString::number(100 * lambda[k] / eigtotal, 'f', 2).replace('.', decimalseparator()));
    }
    summaryGrid->autosizecolumns();
    summaryGrid->setcolwidth(0, 40);
    summaryGrid->endupdate();

    {
        // Clearing and filling the lists changes their index. On a recompute computed is still
        // true, so without the blockers the handlers would plot the old F and A halfway through
        // the refill.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo), b3(compoCombo);
        for (QComboBox* c : {pc1Combo, pc2Combo, compoCombo}) {
            c->clear();
            for (int k = 1; k <= factorsn; ++k)
                c->addItem(QStringLiteral("Fac %1").arg(k));
        }
        pc1Combo->setCurrentIndex(0);
        compoCombo->setCurrentIndex(0);
        // The second axis starts at factor 2, or at factor 1 when that is the only one. List index
        // 0 stands for factor 1, which is why the plots add 1.
        pc2Combo->setCurrentIndex(pc2Combo->count() == 1 ? 0 : 1);
    }

    const int f = factorsn;
    TarrayEE B;
    // The result can be ignored here: USS and B are filled even when the rotation has not settled,
    // and cabfacrotate shows its own message.
    cabfac::cabfacrotate(abund, M, N, Fpca, r, f, USS, B);
    F = B;
    A = USS;
    // The columns of USS have unit length, so multiplying by √N makes the mean square of each
    // column 1. With 9 species a score of 1/3 becomes 1. USS itself stays unscaled.
    const long double root = std::sqrt(static_cast<long double>(N));
    for (int j = 1; j <= N; ++j)
        for (int c = 1; c <= f; ++c)
            A[j][c] *= root;
    // cabfacregress leaves its outputs alone when it fails, so the results of the previous run
    // must be cleared first.
    regression = false;
    b.clear();
    Yhatct.clear();
    if (hasenv)
        regression = cabfac::cabfacregress(F, env, M, f, b, Yhatct);

    computed = true;
    columnsplot1();
    columnsplot2();
    if (hasenv)
        columnsplot3();
    fillfactors();
    fillscores();
    if (hasenv)
        fillenv();
}

// One line per row of the data with its rotated loadings from F; fillscores shows the species side
// from A.
void TcabfacForm::fillfactors() {
    factorsGrid->beginupdate();
    factorsGrid->clear();
    factorsGrid->setrowcount(M + 1);
    factorsGrid->setcolcount(factorsn + 1);
    for (int k = 1; k <= factorsn; ++k)
        factorsGrid->setcell(k, 0, QStringLiteral("Factor %1").arg(k));
    for (int i = 1; i <= M; ++i) {
        factorsGrid->setcell(0, i, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        for (int k = 1; k <= factorsn; ++k)
            factorsGrid->setcell(k, i, cabfacnumber(F[i][k]));
    }
    factorsGrid->autosizecolumns();
    factorsGrid->endupdate();
}

void TcabfacForm::fillscores() {
    scoresGrid->beginupdate();
    scoresGrid->clear();
    scoresGrid->setrowcount(N + 1);
    scoresGrid->setcolcount(factorsn + 1);
    for (int k = 1; k <= factorsn; ++k)
        scoresGrid->setcell(k, 0, QStringLiteral("Factor %1").arg(k));
    for (int j = 1; j <= N; ++j) {
        scoresGrid->setcell(0, j, speciesname(j));
        for (int k = 1; k <= factorsn; ++k)
            scoresGrid->setcell(k, j, cabfacnumber(A[j][k]));
    }
    scoresGrid->autosizecolumns();
    scoresGrid->endupdate();
}

// The table shows the fit on all rows, whatever cross-validation is chosen for the plot. The
// residual is fitted minus measured: 12 fitted for 10 measured gives 2. Without a regression both
// columns read NA.
void TcabfacForm::fillenv() {
    reconGrid->beginupdate();
    reconGrid->clear();
    reconGrid->setrowcount(M + 1);
    reconGrid->setcolcount(4);
    reconGrid->setcell(1, 0, QString::fromStdString(arr->colnames[0]));
    reconGrid->setcell(2, 0, QStringLiteral("Reconstructed"));
    reconGrid->setcell(3, 0, QStringLiteral("Residual"));
    for (int i = 1; i <= M; ++i) {
        reconGrid->setcell(0, i, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        reconGrid->setcell(1, i, formatg(env[i], 5, 2));
        reconGrid->setcell(2, i, regression ? formatg(Yhatct[i], 5, 2) : cabfacna);
        reconGrid->setcell(3, i, regression ? formatg(Yhatct[i] - env[i], 5, 2) : cabfacna);
    }
    reconGrid->autosizecolumns();
    reconGrid->endupdate();
}

// Draws the rows of the data on two of the rotated factors. The vectors run over all M rows from
// index 1, in step with the symbols, colours, names and groups in arr.
void TcabfacForm::columnsplot1() {
    grcontext* grc = startcentredplot(PaintBox1);
    const int a = pc1Combo->currentIndex() + 1, c = pc2Combo->currentIndex() + 1;
    grc->xlabeltext = QStringLiteral("Factor %1").arg(a);
    grc->ylabeltext = QStringLiteral("Factor %1").arg(c);
    TarrayD x(static_cast<size_t>(M) + 1, 0.0), y(static_cast<size_t>(M) + 1, 0.0);
    for (int i = 1; i <= M; ++i) {
        x[i] = static_cast<double>(F[i][a]);
        y[i] = static_cast<double>(F[i][c]);
    }
    addsymbolpoints(grc, x, y, 1, qstrings(arr->rowsymbols), arr->rowcolors, false);
    addlabels(grc, x, y, 0xFF0000FF, qstrings(arr->rownames), labelsCheck->isChecked(), false);
    if (convexCheck->isChecked())
        addconvexhulls(grc, x, y, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
    if (ellipseCheck->isChecked())
        addgroupellipses(grc, x, y, arr->group1nums, arr->rowcolors, false);
    if (mstCheck->isChecked())
        addmst(grc, x, y, M, false);
    if (grouplabelsCheck->isChecked())
        addgrouplabels(grc, x, y, arr->group1nums, qstrings(arr->group1names), false);
    autoscale(grc, true, true);
    PaintBox1->showplot();
}

void TcabfacForm::columnsplot2() {
    if (PaintBox2->startplot()) {
        PaintBox2->grc->axes = true;
        PaintBox2->grc->centerAx = true;
        PaintBox2->grc->ylabeltext = QStringLiteral("Score");
    }
    grcontext* grc = PaintBox2->grc;
    const int c = compoCombo->currentIndex() + 1;
    TarrayD y(static_cast<size_t>(N) + 1, 0.0);
    QStringList names;
    for (int j = 1; j <= N; ++j) {
        y[j] = static_cast<double>(A[j][c]);
        names << speciesname(j);
    }
    grc->xlabels = true;
    grc->xlabelstringlist = std::make_unique<QStringList>(names);
    grc->M = N;
    addbars(grc, y, 1, 1, TarrayCol(static_cast<size_t>(N) + 1, 0xFFD2B48C), false, 1);
    autoscale(grc, true, true);
    // Set after autoscale so that this range stands: N = 5 gives 0 to 6, one step of room before
    // the first species and after the last.
    grc->xscalestart = 0;
    grc->xscaleend = N + 1;
    PaintBox2->showplot();
}

void TcabfacForm::columnsplot3() {
    TarrayD q;
    const int item = crossvalCombo->currentIndex();
    // Without cross-validation the fitted values are plotted. If the regression failed, a vector
    // full of MISSING takes their place and leads to the NA branch below.
    if (item <= 0) {
        q = regression ? Yhatct : TarrayD(static_cast<size_t>(M) + 1, MISSING);
    } else {
        // The entries follow the items of the combo box: item 2 is 10 folds, 3 is 5 and 4 is 2.
        // Items 0 and 1 never look here, as leave-one-out takes M folds.
        static const int folds[] = {0, 0, 10, 5, 2};
        const bool loo = item == 1;
        q = cabfac::cabfaccrossvalidate(speciesdata, env, M, N, factorsn, loo ? M : folds[item], loo);
    }
    if (PaintBox3->startplot()) {
        PaintBox3->grc->axes = true;
        PaintBox3->grc->xlabeltext = QString::fromStdString(arr->colnames[0]);
        PaintBox3->grc->ylabeltext = QStringLiteral("Reconstructed");
    }
    grcontext* grc = PaintBox3->grc;
    // The rows with a reconstructed value (a fold that could not be fitted leaves its rows out).
    TarrayD xs(1, 0.0), qs(1, 0.0);
    // Only pairs with a reconstruction enter the statistics. Entry 0 of both vectors is the unused
    // one, so k is the size less one.
    for (int i = 1; i <= M; ++i)
        if (q[i] != MISSING) {
            xs.push_back(env[i]);
            qs.push_back(q[i]);
        }
    const int k = static_cast<int>(xs.size()) - 1;
    if (k == 0) {
        r2Label->setText(cabfacna);
        rmsepLabel->setText(cabfacna);
        PaintBox3->showplot();
        return;
    }
    const double sx = vecstd(xs), sq = vecstd(qs);
    // Both vectors need a spread, here and in the next test, because the correlation divides by
    // the product of their standard deviations.
    if (vecstd(env) == 0 || sx == 0) {
        showerror(QStringLiteral("Zero variance on X"));
        PaintBox3->showplot();
        return;
    }
    if (sq == 0) {
        showerror(QStringLiteral("Zero variance on Y"));
        PaintBox3->showplot();
        return;
    }
    // Rounding can carry a perfect correlation slightly past 1, which the clamp takes back.
    const double rho = std::clamp(veccov(xs, qs, k) / (sx * sq), -1.0, 1.0);
    r2Label->setText(formatg(rho * rho, 5, 2));
    // RMSE measures the distance from the measured values, which R2 does not see: reconstructions
    // that are all 2 too high give R2 = 1 but RMSE = 2.
    double ss = 0;
    for (int i = 1; i <= k; ++i)
        ss += (qs[i] - xs[i]) * (qs[i] - xs[i]);
    rmsepLabel->setText(formatg(std::sqrt(ss / k), 4, 2));

    // The line runs from (lo, lo) to (hi, hi), where reconstruction equals measurement. The search
    // starts at index 1, as the unused 0 in front could pass for the minimum.
    const auto [lo, hi] = std::minmax_element(env.begin() + 1, env.end());
    addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, *lo, *lo, *hi, *hi, -1);
    // The full vectors are passed, not xs and qs, so that index i still matches the symbol,
    // colour, name and group of row i.
    addsymbolpoints(grc, env, q, 1, qstrings(arr->rowsymbols), arr->rowcolors, false);
    addlabels(grc, env, q, 0xFF0000FF, qstrings(arr->rownames), reconlabelsCheck->isChecked(), false);
    if (reconvexCheck->isChecked())
        addconvexhulls(grc, env, q, arr->group1nums, arr->numgroups1, arr->rowcolors, false);
    if (reconellipseCheck->isChecked())
        addgroupellipses(grc, env, q, arr->group1nums, arr->rowcolors, false);
    if (recongroupCheck->isChecked())
        addgrouplabels(grc, env, q, arr->group1nums, qstrings(arr->group1names), false);
    autoscale(grc, true, true);
    PaintBox3->showplot();
}

void TcabfacForm::saveButtonClick() {
    if (!computed || !hasenv)
        return;
    if (!regression) {
        showerror(QStringLiteral("No transfer function to save: the regression matrix is singular"));
        return;
    }
    const QString FileName =
        getsavefilename(QStringLiteral("Save transfer function"), QString(), QString(), QStringList());
    if (FileName.isEmpty() || !confirmreplace(FileName))
        return;
    // Only V, W and the coefficients go out with the counts. The rotated scores can be worked out
    // again from W, V, r and f by cabfacrotate. The coefficients are those of the fit on all rows,
    // not of a cross-validation fold.
    cabfac::Ttransferfunction tf;
    tf.N = N;
    tf.M = M;
    tf.r = eigensretain;
    tf.f = factorsn;
    tf.K = cabfac::coefficientcount(factorsn);
    tf.V = Fpca;
    tf.W = abund;
    tf.beta = b;
    const QByteArray text = cabfac::writetransferfunction(tf, decimalseparator());
    // A short write counts as a failure: the callback reports success only when all bytes of the
    // text were taken.
    savefileshowingerror(FileName, [&](QIODevice& out) { return out.write(text) == text.size(); });
}
