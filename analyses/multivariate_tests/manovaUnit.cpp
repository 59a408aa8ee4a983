/*
 * Presents the MANOVA of a selection: a summary text beside a constraint spin box, and a tab with
 * the pairwise grid. A new selection is checked and stored with its setup, then the grid is sized
 * and labelled, and only then are the tests run. Changing the constraints repeats the tests from
 * the stored setup and refills both views. Changing the pairwise mode only redraws the grid from
 * the stored result.
 */
#include "analyses/multivariate_tests/manovaUnit.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/sidepanel.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

// One line of the summary: a label and its value at x = 100, a label and its value at x = 200 and 300.
QString summaryline(const QString& left, const QString& leftvalue, const QString& right, const QString& rightvalue) {
    return left + indent(100) + leftvalue + indent(200) + right + indent(300) + rightvalue;
}

} // namespace

TmanovaForm::TmanovaForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("MANOVA"), QStringLiteral("manova.htm")) {
    TabControl1 = new QTabWidget(this);

    TabItemSummary = new QWidget(TabControl1);
    auto* row = new QHBoxLayout(TabItemSummary);
    TMSFMXHTMLText1 = new TresultText(TabItemSummary);
    row->addWidget(TMSFMXHTMLText1, 1);
    auto* panel = new QWidget(TabItemSummary);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new QLabel(QStringLiteral("Constraints:"), panel));
    constraintSpin = new QSpinBox(panel);
    // Until a selection is accepted the only choice is 0; execute raises the limit to the number
    // of variables less one.
    constraintSpin->setRange(0, 0);
    column->addWidget(constraintSpin);
    column->addStretch(1);
    panel->setFixedWidth(100);
    row->addWidget(panel);
    TabControl1->addTab(TabItemSummary, QStringLiteral("Summary"));

    const Tpairtab pairs = addpairtab(TabControl1, QStringLiteral("Squared Mahalanobis distances"));
    TabItemPairwise = pairs.page;
    pairwiseCombo = pairs.combo;
    pairGrid = pairs.grid;
    settabs(TabControl1);

    // Both handlers can fire before any selection has been accepted, which is why compute_p and
    // fillstringgrid return early when arr is empty.
    connect(constraintSpin, &QSpinBox::valueChanged, this, [this] { constraintSpinChange(); });
    connect(pairwiseCombo, &QComboBox::currentIndexChanged, this, [this] { pairwiseComboChange(); });
    resize(560, 300);
}

void TmanovaForm::execute() {
    TmyarrayP selected;
    Tmanovasetup s;
    // The check also fills the local setup, so accepting a selection and preparing its tests are
    // one step. If it is refused, arr, setup and the displayed result keep their earlier state.
    if (!readselection(selected, [&s](const Tmyarray& a) {
            return manovasetup(a.arr, a.numrows, a.numcolumns, a.group1nums, a.numgroups1, s);
        }))
        return;
    arr = std::move(selected);
    m = arr->numrows;
    n = arr->numcolumns;
    setup = std::move(s);
    {
        // Lowering the maximum can change the current value and emit valueChanged. That would run
        // compute_p with the new setup while the grid still has its old size; the call at the end
        // of this method does the work instead.
        const QSignalBlocker block(constraintSpin);
        // The limit keeps at least one dimension in the tests: with 5 variables, 4 constraints
        // leave p = 1.
        constraintSpin->setMaximum(n - 1);
    }
    // Neither message stops the method. The window still opens, and after a singular matrix it
    // shows error in the summary and fail in the pairwise cells.
    if (setup.failed)
        showerror(QStringLiteral("MANOVA failed"));
    if (setup.singular)
        showerror(QStringLiteral("Singular within-group covariance matrix, can not run MANOVA"));

    const int G = setup.G;
    pairGrid->beginupdate();
    pairGrid->clear();
    pairGrid->setcolcount(G + 1);
    pairGrid->setrowcount(G + 1);
    for (int k = 1; k <= G; ++k) {
        // Group numbers start at 1, while group1names is read from 0. Row 0 and column 0 of the
        // grid hold the names, so cell (i, j) matches group numbers directly.
        const QString name = QString::fromStdString(arr->group1names[static_cast<size_t>(k - 1)]);
        pairGrid->setcell(k, 0, name);
        pairGrid->setcell(0, k, name);
    }
    pairGrid->endupdate();
    compute_p();
    show();
}

void TmanovaForm::compute_p() {
    if (!arr)
        return;
    // The result is kept as a member because the grid is refilled from it when only the display
    // mode changes.
    result = manovatests(setup, constraintSpin->value());
    const Tmanovaresult& r = result;
    if (r.toofewcases)
        showerror(QStringLiteral("Too many variables compared with cases"));
    const QString error = QStringLiteral("error"), big = QStringLiteral("Big");
    // A lambda of 0 gives an infinite F with p = 0.
    const QString wilksF = !r.wilksvalid ? error : std::isinf(r.F) ? big : f4(r.F);
    // The big case is tested first: it leaves pillaivalid true while Fp is still 0, so the other
    // order would print 0 as the F value.
    const QString pillaiF = r.pillaibig ? big : r.pillaivalid ? f4(r.Fp) : error;
    const QString text =
        summaryline(QStringLiteral("<b>Wilks\u00B4 lambda:</b>"), r.singular ? error : f4(r.lambda),
                    QStringLiteral("<b>Pillai trace:</b>"), r.singular ? error : f4(r.pillai)) +
        QStringLiteral("<br>") +
        summaryline(QStringLiteral("<b>df1:</b>"), f4(r.df1), QStringLiteral("<b>df1:</b>"), f4(r.df1p)) +
        QStringLiteral("<br>") +
        summaryline(QStringLiteral("<b>df2:</b>"), f4(r.df2), QStringLiteral("<b>df2:</b>"), f4(r.df2p)) +
        QStringLiteral("<br>") +
        summaryline(QStringLiteral("<b><i>F</i>:</b>"), wilksF, QStringLiteral("<b><i>F</i>:</b>"), pillaiF) +
        QStringLiteral("<br>") +
        summaryline(QStringLiteral("<b><i>p</i> (same):</b>"), r.wilksvalid ? f4(r.pW) : error,
                    QStringLiteral("<b><i>p</i> (same):</b>"), r.pillaivalid ? f4(r.pV) : error) +
        QStringLiteral("<br>");
    TMSFMXHTMLText1->setmarkup(text);
    fillstringgrid();
}

// Needs a grid already sized to G + 1 and a result from the current setup. The four modes show the
// plain p, the plain p coloured by the sequential Bonferroni test, the Bonferroni-corrected p and
// the squared distance.
void TmanovaForm::fillstringgrid() {
    if (!arr)
        return;
    const int G = setup.G;
    const int K = G * (G - 1) / 2;
    const int mode = pairwiseCombo->currentIndex();
    pairGrid->beginupdate();
    for (int i = 1; i <= G; ++i)
        for (int j = 1; j <= G; ++j) {
            // The colour is reset before anything else because a cell marked as significant in the
            // previous mode may not be so in this one, and failed cells leave the loop early.
            pairGrid->setcellcolor(i, j, plaincolor);
            if (i == j)
                continue;
            const double p = result.hotparr[i][j];
            if (p < 0) {
                pairGrid->setcell(i, j, QStringLiteral("fail"));
                continue;
            }
            double value = p;
            bool significant = p < 0.05;
            if (mode == 1) {
                significant = result.seqbonfsig[i][j];
            } else if (mode == 2) {
                // K is the number of distinct pairs. With 4 groups K = 6, so p = 0.01 becomes 0.06
                // and loses its mark, while p = 0.2 would give 1.2 and is capped at 1.
                value = std::min(K * p, 1.0);
                significant = value < 0.05;
            } else if (mode == 3) {
                value = result.d2arr[i][j];
                // Distances are not p values, so the mark derived from p above is dropped in this
                // mode.
                significant = false;
            }
            pairGrid->setcell(i, j, f5(value));
            if (significant)
                pairGrid->setcellcolor(i, j, significantcolor);
        }
    pairGrid->endupdate();
}

void TmanovaForm::constraintSpinChange() { compute_p(); }

void TmanovaForm::pairwiseComboChange() { fillstringgrid(); }
