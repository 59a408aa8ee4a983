/*
 * Runs a discriminant analysis on the table of the owner form and shows it as a plot, scores,
 * loadings, a classifier table and a confusion matrix. execute is the entry point: it reads and
 * checks the data, sets up the controls for the number of axes, calls discrim::cva and then fills
 * every page from res. The control handlers redraw or refill from the stored res without a new
 * analysis, and do so only while computed is true. The fill methods also read names and group
 * numbers from arr, so arr has to live as long as the results are shown.
 */
#include "analyses/ordination/discrimUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/ordination/ordinationrows.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The column width is kept as a property of the grid because the column count changes with each
// fill; discrimwidths reads it back afterwards.
TresultGrid* discrimgrid(QWidget* parent, int colwidth) {
    auto* grid = new TresultGrid(parent);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setProperty("colwidth", colwidth);
    return grid;
}

// Has to run after setcolcount, since it covers just the columns that exist at the time of the
// call.
void discrimwidths(TresultGrid* grid) {
    const int w = grid->property("colwidth").toInt();
    for (int c = 0; c < grid->colcount(); ++c)
        grid->setcolwidth(c, w);
}

constexpr TAlphaColor discrimblue = 0xFF0000FF;

} // namespace

// Builds the pages first and connects the signals last, so the initial values set on the spin box
// and the radio button trigger no handler.
TdiscrimForm::TdiscrimForm(QWidget* owner)
    : TordinationForm(owner, QStringLiteral("Discriminant analysis"), QStringLiteral("discriminant.htm")) {
    auto* tabs = new QTabWidget(this);

    // addgraphpage hands the layout beside the plot back through this pointer, so it must run
    // before the first addWidget on side.
    QVBoxLayout* side = nullptr;
    PaintBox1 = addgraphpage(tabs, QStringLiteral("Plot"), side);
    xaxisLabel = new QLabel(QStringLiteral("X axis:"));
    side->addWidget(xaxisLabel);
    pc1Combo = new QComboBox;
    side->addWidget(pc1Combo);
    yaxisLabel = new QLabel(QStringLiteral("Y axis:"));
    side->addWidget(yaxisLabel);
    pc2Combo = new QComboBox;
    side->addWidget(pc2Combo);
    ellipseCheck = new QCheckBox(QStringLiteral("95% ellipses"));
    convexCheck = new QCheckBox(QStringLiteral("Convex hulls"));
    labelsCheck = new QCheckBox(QStringLiteral("Row labels"));
    biplotCheck = new QCheckBox(QStringLiteral("Biplot"));
    grouplabelsCheck = new QCheckBox(QStringLiteral("Group labels"));
    for (QCheckBox* c : {ellipseCheck, convexCheck, labelsCheck, biplotCheck, grouplabelsCheck})
        side->addWidget(c);
    auto* binsrow = new QHBoxLayout;
    binsLabel = new QLabel(QStringLiteral("Bins:"));
    binsSpin = new QSpinBox;
    binsSpin->setRange(1, 1000);
    binsSpin->setValue(10);
    binsrow->addWidget(binsLabel);
    binsrow->addWidget(binsSpin);
    side->addLayout(binsrow);
    auto* eigtable = new QGridLayout;
    eigtable->addWidget(new QLabel(QStringLiteral("Axis")), 0, 0);
    eigtable->addWidget(new QLabel(QStringLiteral("Eigval")), 0, 1);
    eigtable->addWidget(new QLabel(QStringLiteral("Percent")), 0, 2);
    // The label arrays are used from index 1, so that k is at once the axis number, the array
    // index and the grid row under the headings.
    for (int k = 1; k <= 4; ++k) {
        axisLabels[k] = new QLabel(QString::number(k));
        eLabels[k] = new QLabel;
        pLabels[k] = new QLabel;
        eigtable->addWidget(axisLabels[k], k, 0);
        eigtable->addWidget(eLabels[k], k, 1);
        eigtable->addWidget(pLabels[k], k, 2);
    }
    side->addLayout(eigtable);

    TMSFMXGrid1 = discrimgrid(tabs, 80);
    tabs->addTab(TMSFMXGrid1, QStringLiteral("Scores"));

    auto* loadings = new QWidget(tabs);
    auto* lcol = new QVBoxLayout(loadings);
    auto* matrix = new QGroupBox(QStringLiteral("Matrix"), loadings);
    auto* mrow = new QHBoxLayout(matrix);
    matCRadio = new QRadioButton(QStringLiteral("C"), matrix);
    matWCRadio = new QRadioButton(QStringLiteral("WcovC"), matrix);
    matCRadio->setChecked(true);
    mrow->addWidget(matCRadio);
    mrow->addWidget(matWCRadio);
    mrow->addStretch(1);
    lcol->addWidget(matrix);
    TMSFMXGrid2 = discrimgrid(loadings, 80);
    lcol->addWidget(TMSFMXGrid2, 1);
    tabs->addTab(loadings, QStringLiteral("Loadings"));

    TMSFMXGrid3 = discrimgrid(tabs, 125);
    TMSFMXGrid3->setfixed(0, 1);
    tabs->addTab(TMSFMXGrid3, QStringLiteral("Classifier"));

    auto* confusion = new QWidget(tabs);
    auto* crow = new QHBoxLayout(confusion);
    TMSFMXGrid4 = discrimgrid(confusion, 70);
    crow->addWidget(TMSFMXGrid4, 1);
    auto* cside = new QVBoxLayout;
    cside->addWidget(new QLabel(QStringLiteral("Rows: Given groups")));
    cside->addWidget(new QLabel(QStringLiteral("Columns: Predicted grps")));
    jackCheck = new QCheckBox(QStringLiteral("Jackknifed"));
    cside->addWidget(jackCheck);
    cside->addWidget(new QLabel(QStringLiteral("% correctly classified:")));
    percLabel = new QLabel;
    cside->addWidget(percLabel);
    cside->addStretch(1);
    crow->addLayout(cside);
    tabs->addTab(confusion, QStringLiteral("Confusion matrix"));
    settabs(tabs);

    // The guard keeps control changes from plotting before the first analysis, during execute or
    // after a refused table, when arr has been freed.
    const auto replot = [this] {
        if (computed)
            columnsplot();
    };
    connect(pc1Combo, &QComboBox::currentIndexChanged, this, replot);
    connect(pc2Combo, &QComboBox::currentIndexChanged, this, replot);
    for (QCheckBox* c : {ellipseCheck, convexCheck, labelsCheck, biplotCheck, grouplabelsCheck})
        connect(c, &QCheckBox::toggled, this, replot);
    // numbins follows the spin box even without results; execute replaces it with a computed
    // number when there are two groups.
    connect(binsSpin, &QSpinBox::valueChanged, this, [this, replot](int v) {
        numbins = v;
        replot();
    });
    // Switching the matrix toggles both buttons, one off and one on; testing checked makes that a
    // single refill.
    for (QRadioButton* radio : {matCRadio, matWCRadio})
        connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked && computed)
                filloadtable();
        });
    connect(jackCheck, &QCheckBox::toggled, this, [this] {
        if (computed)
            fillconfustable();
    });
    resize(640, 480);
}

// Rows count from 1 here, as in the matrices of cva, while the name lists start at 0; hence i - 1.
QString TdiscrimForm::rowname(int i) const { return QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]); }

// Takes a group number from 1 and returns an empty string for one outside 1..numgroups1, so a cell
// without a valid group stays blank.
QString TdiscrimForm::groupname(int k) const {
    if (k < 1 || k > arr->numgroups1)
        return QString();
    return QString::fromStdString(arr->group1names[static_cast<size_t>(k - 1)]);
}

// Clearing computed first keeps the handlers inert until new results are complete. Every refusal
// leaves it false and frees arr, and the form is shown only at the end of a successful run.
void TdiscrimForm::execute() {
    computed = false;
    freearray(arr);
    if (!readarray(arr, false))
        return;
    n = arr->numrows;
    m = arr->numcolumns;
    const auto refuse = [this](const QString& text) {
        showerror(text);
        freearray(arr);
    };
    if (n < 4 || m < 2)
        return refuse(QStringLiteral("Must have at least 4 rows and 2 columns"));
    if (m >= n)
        return refuse(QStringLiteral("Need more cases than variables"));
    const int g = arr->numgroups1;
    // cva divides by t - g, the grouped rows less the groups: 5 grouped rows in 5 groups would
    // give 0. Rows without a group don't count here, although they are in n.
    if (g < 2)
        return refuse(QStringLiteral("Must have at least two groups"));
    // The pooled covariances need degrees of freedom.
    if (discrim::groupedrows(arr->group1nums, n) <= g)
        return refuse(QStringLiteral("Need more cases than groups"));
    // A column with no value at all has no mean to impute from, so it is refused before
    // meanimpute. The inner loop stops at the first value present.
    for (int j = 1; j <= m; ++j) {
        bool any = false;
        for (int i = 1; i <= n && !any; ++i)
            any = arr->arr[i][j] != MISSING;
        if (!any)
            return refuse(QStringLiteral("No values for variable ") +
                          QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
    }

    // The same formula as in cva, needed earlier to set up the controls: 3 groups and 5 columns
    // give min(2, 5) = 2 axes. As m is at least 2 here, r is 1 exactly when there are two groups,
    // the case drawn as a histogram.
    const int r = std::min(g - 1, m);
    for (int k = 2; k <= 4; ++k)
        for (QLabel* l : {axisLabels[k], eLabels[k], pLabels[k]})
            l->setVisible(r >= k);
    {
        // Clearing and refilling the lists passes through index -1 and half-filled states; the
        // signals are held back and the plot is drawn once, further down.
        const QSignalBlocker b1(pc1Combo), b2(pc2Combo);
        pc1Combo->clear();
        pc2Combo->clear();
        if (r == 1) {
            pc1Combo->addItem(QStringLiteral("Axis 1"));
            pc1Combo->setCurrentIndex(0);
        } else {
            // At most four axes can be chosen for the plot, as with the eigenvalue labels, while
            // the score and loading tables show all r.
            for (int k = 1; k <= std::min(r, 4); ++k) {
                pc1Combo->addItem(QStringLiteral("Axis %1").arg(k));
                pc2Combo->addItem(QStringLiteral("Axis %1").arg(k));
            }
            pc1Combo->setCurrentIndex(0);
            pc2Combo->setCurrentIndex(1);
        }
    }
    yaxisLabel->setVisible(r > 1);
    pc2Combo->setVisible(r > 1);
    for (QCheckBox* c : {biplotCheck, ellipseCheck, convexCheck, labelsCheck})
        c->setVisible(r > 1);
    binsLabel->setVisible(r == 1);
    binsSpin->setVisible(r == 1);

    // cva accepts no missing values, so imputation comes first. cva then centres arr->arr in
    // place, so from here on the table no longer holds the values that were read.
    meanimpute(arr->arr);
    cvaresult = discrim::cva(arr->arr, n, m, arr->group1nums, g, res);

    if (g == 2) {
        // Index 0 is a dummy, as the arrays count from 1; this is why the search for the extremes
        // starts at begin() + 1. Only grouped rows set the range of the histogram.
        TarrayD scores(1, 0.0);
        for (int i = 1; i <= n; ++i)
            if (arr->group1nums[i] != MISSINGINT)
                scores.push_back(res.CVscores[i][1]);
        numbins = optimalbins(scores);
        // Ten bins are the least suggested: 7 becomes 10, while 14 stays. The user can still
        // choose fewer with the spin box.
        if (numbins <= 9)
            numbins = 10;
        const auto [lo, hi] = std::minmax_element(scores.begin() + 1, scores.end());
        startbin = *lo;
        endbin = *hi;
        // With the signal blocked, numbins keeps the computed number even if the spin box limits
        // what it shows to 1000, and no plot is started.
        const QSignalBlocker block(binsSpin);
        binsSpin->setValue(numbins);
    }
    // Degenerate input has no axes: no eigenvalues, scores, loadings or plot look like results.
    for (int k = 1; k <= std::min(r, 4); ++k) {
        eLabels[k]->setText(res.degenerate ? QString() : formatg(res.eig[k], 5, 2));
        pLabels[k]->setText(res.degenerate ? QString() : formatg(res.percent[k], 4, 2));
    }
    computed = true;
    columnsplot();
    fillscoretable();
    filloadtable();
    fillclasstable(cvaresult);
    jackCheck->setEnabled(cvaresult == discrim::cvadone);
    fillconfustable();
    show();
}

// Cells are addressed as column, row. Row 0 takes the axis headings and column 0 the row names,
// hence the n + 1 rows and r + 1 columns. The early return needs its own endupdate to match
// beginupdate.
void TdiscrimForm::fillscoretable() {
    const int r = res.r;
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    if (res.degenerate) {
        TMSFMXGrid1->setrowcount(0);
        TMSFMXGrid1->endupdate();
        return;
    }
    TMSFMXGrid1->setrowcount(n + 1);
    TMSFMXGrid1->setcolcount(r + 1);
    for (int k = 1; k <= r; ++k)
        TMSFMXGrid1->setcell(k, 0, QStringLiteral("Axis %1").arg(k));
    for (int i = 1; i <= n; ++i) {
        TMSFMXGrid1->setcell(0, i, rowname(i));
        for (int k = 1; k <= r; ++k)
            TMSFMXGrid1->setcell(k, i, formatg(res.CVscores[i][k], 5, 2));
    }
    discrimwidths(TMSFMXGrid1);
    TMSFMXGrid1->endupdate();
}

void TdiscrimForm::filloadtable() {
    const int r = res.r;
    // Either the canonical coefficients or their product with the pooled within-group covariance.
    // Both are m by r, so the rest of the method serves either one.
    const TarrayDD& values = matCRadio->isChecked() ? res.CV : res.CVvis;
    TMSFMXGrid2->beginupdate();
    TMSFMXGrid2->clear();
    if (res.degenerate) {
        TMSFMXGrid2->setrowcount(0);
        TMSFMXGrid2->endupdate();
        return;
    }
    TMSFMXGrid2->setrowcount(m + 1);
    TMSFMXGrid2->setcolcount(r + 1);
    for (int k = 1; k <= r; ++k)
        TMSFMXGrid2->setcell(k, 0, QStringLiteral("Axis %1").arg(k));
    for (int j = 1; j <= m; ++j) {
        TMSFMXGrid2->setcell(0, j, QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
        for (int k = 1; k <= r; ++k)
            TMSFMXGrid2->setcell(k, j, formatg(values[j][k], 5, 2));
    }
    discrimwidths(TMSFMXGrid2);
    TMSFMXGrid2->endupdate();
}

// After cvaclassfailed res.classified was never filled, so the table is emptied instead. After
// cvajackfailed only the last column stays blank, because res.jackknifed is then empty and must
// not be indexed. Rows without a group show "?" but still get a classification.
void TdiscrimForm::fillclasstable(int result) {
    TMSFMXGrid3->beginupdate();
    TMSFMXGrid3->clear();
    if (result == discrim::cvaclassfailed) {
        TMSFMXGrid3->setrowcount(0);
        TMSFMXGrid3->endupdate();
        return;
    }
    TMSFMXGrid3->setcolcount(4);
    TMSFMXGrid3->setrowcount(n + 1);
    const QStringList heads = {"Point", "Given group", "Classification", "Jackknifed"};
    for (int c = 0; c < 4; ++c)
        TMSFMXGrid3->setcell(c, 0, heads[c]);
    const bool jack = result == discrim::cvadone;
    for (int i = 1; i <= n; ++i) {
        const int given = arr->group1nums[i];
        TMSFMXGrid3->setcell(0, i, rowname(i));
        TMSFMXGrid3->setcell(1, i, given == MISSINGINT ? QStringLiteral("?") : groupname(given));
        TMSFMXGrid3->setcell(2, i, groupname(res.classified[i]));
        if (jack && given != MISSINGINT)
            TMSFMXGrid3->setcell(3, i, groupname(res.jackknifed[i]));
    }
    discrimwidths(TMSFMXGrid3);
    TMSFMXGrid3->endupdate();
}

// Anything but cvadone empties the page, so both classified and jackknifed are filled by the time
// the check box picks one.
void TdiscrimForm::fillconfustable() {
    TMSFMXGrid4->beginupdate();
    TMSFMXGrid4->clear();
    if (cvaresult != discrim::cvadone) {
        TMSFMXGrid4->setrowcount(0);
        percLabel->clear();
        TMSFMXGrid4->endupdate();
        return;
    }
    const int g = res.g;
    const TarrayI& predicted = jackCheck->isChecked() ? res.jackknifed : res.classified;
    // Indices 1..g hold the groups and g + 1 the totals. With g = 3, a row given as 1 and
    // predicted as 2 raises counts[1][2], the row total counts[1][4], the column total
    // counts[4][2] and the grand total counts[4][4].
    TarrayII counts(static_cast<size_t>(g) + 2, TarrayI(static_cast<size_t>(g) + 2, 0));
    for (int i = 1; i <= n; ++i) {
        const int given = arr->group1nums[i];
        if (given == MISSINGINT)
            continue;
        ++counts[given][predicted[i]];
        ++counts[given][g + 1];
        ++counts[g + 1][predicted[i]];
        ++counts[g + 1][g + 1];
    }
    TMSFMXGrid4->setrowcount(g + 2);
    TMSFMXGrid4->setcolcount(g + 2);
    for (int k = 1; k <= g; ++k) {
        TMSFMXGrid4->setcell(0, k, groupname(k));
        TMSFMXGrid4->setcell(k, 0, groupname(k));
    }
    TMSFMXGrid4->setcell(0, g + 1, QStringLiteral("Total"));
    TMSFMXGrid4->setcell(g + 1, 0, QStringLiteral("Total"));
    int correct = 0;
    for (int k = 1; k <= g + 1; ++k)
        for (int l = 1; l <= g + 1; ++l)
            TMSFMXGrid4->setcell(l, k, QString::number(counts[k][l]));
    // The diagonal stops at g to leave out the grand total. With 34 of 40 grouped rows on it, the
    // label gets 100 * 34 / 40 = 85; execute has made sure that the divisor isn't 0.
    for (int k = 1; k <= g; ++k)
        correct += counts[k][k];
    percLabel->setText(formatg(100.0 * correct / counts[g + 1][g + 1], 4, 2));
    discrimwidths(TMSFMXGrid4);
    TMSFMXGrid4->endupdate();
}

// Draws from res and the current state of the controls: histograms of axis 1 for two groups,
// otherwise a scatter plot of two chosen axes. Degenerate results add nothing to the plot.
void TdiscrimForm::columnsplot() {
    const bool created = PaintBox1->startplot();
    grcontext* grc = PaintBox1->grc;
    if (created)
        grc->axes = true;
    if (res.degenerate) {
        PaintBox1->showplot();
        return;
    }
    if (res.g == 2) {
        grc->xlabeltext = QStringLiteral("Discriminant");
        grc->ylabeltext = QStringLiteral("Frequency");
        grc->centerAx = false;
        grc->frame = true;
        for (int k = 1; k <= 2; ++k) {
            TarrayD values(1, 0.0);
            for (int i = 1; i <= n; ++i)
                if (arr->group1nums[i] == k)
                    values.push_back(res.CVscores[i][1]);
            // Both groups share the range and bin count, so their bars are comparable. Local
            // copies are passed, which leaves startbin and endbin as execute set them.
            double lo = startbin, hi = endbin;
            addhistogram(grc, values, k - 1, 2, 0, numbins, lo, hi, false, false, false, false, false);
        }
    } else {
        const int a = pc1Combo->currentIndex() + 1, b = pc2Combo->currentIndex() + 1;
        grc->xlabeltext = QStringLiteral("Axis %1").arg(a);
        grc->ylabeltext = QStringLiteral("Axis %1").arg(b);
        grc->centerAx = true;
        grc->frame = false;
        TarrayD x(static_cast<size_t>(n) + 1, 0.0), y(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i) {
            x[i] = res.CVscores[i][a];
            y[i] = res.CVscores[i][b];
        }
        addsymbolpoints(grc, x, y, 1, qstrings(arr->rowsymbols), arr->rowcolors, false);
        if (biplotCheck->isChecked()) {
            const auto [ymin, ymax] = std::minmax_element(y.begin() + 1, y.end());
            double biggest = 0;
            for (int j = 1; j <= m; ++j)
                biggest = std::max({biggest, std::abs(res.CVvis[j][a]), std::abs(res.CVvis[j][b])});
            // Scales the arrows so that the largest component on either axis is 0.7 of the range
            // of y: scores from -3 to 4 and a largest entry of 2 give f = 0.7 * 7 / 2 = 2.45, thus
            // a component of 4.9. One factor for both axes keeps the directions; all-zero entries
            // give f = 0 instead of a division by zero.
            const double f = biggest > 0 ? 0.7 * (*ymax - *ymin) / biggest : 0.0;
            for (int j = 1; j <= m; ++j) {
                const double ex = f * res.CVvis[j][a], ey = f * res.CVvis[j][b];
                addline(grc, 1, discrimblue, TStrokeDash::Solid, 0, 0, ex, ey, -1);
                addtext(grc, 1, discrimblue, QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]), true,
                        ex, ey);
            }
        }
        addlabels(grc, x, y, discrimblue, qstrings(arr->rownames), labelsCheck->isChecked(), false);
        addgroupshapes(grc, x, y, *arr, ellipseCheck->isChecked(), convexCheck->isChecked(),
                       grouplabelsCheck->isChecked());
    }
    // Scaling comes after all points, arrows and shapes have been added to the context, and before
    // the plot is shown.
    autoscale(grc, true, true);
    PaintBox1->showplot();
}
