/*
 * Shows the normality tests of the selected columns in a grid, one grid column per sample and one
 * row per statistic or p value. execute reads the selection, keeps it and lays out the labels;
 * compute then fills the cells. The recompute button calls compute alone, so a changed Monte Carlo
 * number is applied to the kept samples without reading the selection again.
 */
#include "analyses/univariate/normalityUnit.h"

#include <cmath>

#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "analyses/univariate/normality.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

constexpr uint32_t significantcolor = 0xFFFAEBD7, plaincolor = 0xFFFFFFFF;

// The values are grid rows; row 0 holds the column names, so they start at 1. NORMROWS is
// therefore 13, the row count with the heading, and rowlabels must keep the same order.
enum Tnormrow { rN = 1, rW, rpW, rA, rpA, rpAmc, rL, rpL, rpLmc, rJB, rpJB, rpJBmc, NORMROWS };

const char* const rowlabels[NORMROWS] = {"",
                                         "N",
                                         "Shapiro-Wilk W",
                                         "  p(normal)",
                                         "Anderson-Darling A",
                                         "  p(normal)",
                                         "  p(Monte Carlo)",
                                         "Lilliefors L",
                                         "  p(normal)",
                                         "  p(Monte Carlo)",
                                         "Jarque-Bera JB",
                                         "  p(normal)",
                                         "  p(Monte Carlo)"};

QString fmt(double v) { return formatg(v, 4, 2); }

} // namespace

TnormalityForm::TnormalityForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Tests for normal distribution"), QStringLiteral("normality.htm")) {
    normGrid = new TresultGrid(this);
    normGrid->setrowcount(NORMROWS);
    normGrid->setcolcount(1);
    normGrid->horizontalHeader()->setDefaultSectionSize(120);
    normGrid->verticalHeader()->setDefaultSectionSize(20);
    normGrid->setcolwidth(0, 140); // the row labels, in the heading font
    setpane(normGrid);

    auto* label = new QLabel(QStringLiteral("Monte Carlo N:"), this);
    permEdit = new QLineEdit(QStringLiteral("9999"), this);
    permEdit->setAlignment(Qt::AlignRight);
    permEdit->setFixedWidth(70);
    buttonpanel->insertWidget(0, label);
    buttonpanel->insertWidget(1, permEdit);
    addrecomputebutton([this] { compute(); });
    Button1 = recomputeButton;
    resize(640, 380);
}

void TnormalityForm::execute() {
    TcolumnsP samples;
    if (!readcolumns(samples, true))
        return;
    if (samples->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    // The kept samples are replaced only after both checks, so a refused selection leaves the
    // earlier ones available to the recompute button.
    columns = std::move(samples);
    normGrid->beginupdate();
    normGrid->clear();
    // One more than the samples, because grid column 0 holds the row labels.
    normGrid->setcolcount(columns->numcolumns + 1);
    for (int r = 1; r < NORMROWS; ++r)
        normGrid->setcell(0, r, QString::fromLatin1(rowlabels[r]));
    normGrid->endupdate();
    if (compute())
        show();
}

bool TnormalityForm::compute() {
    // The recompute button exists from construction on, before execute has stored any samples.
    if (!columns)
        return false;
    int32_t nsim = 0;
    // Read before the grid update begins, so an unreadable number returns with the shown results
    // unchanged and no update left open.
    if (!readinteger(permEdit->text(), nsim))
        return false;
    // Fewer than two replicates give no Monte Carlo p value.
    const bool montecarlo = nsim >= 2;
    normGrid->beginupdate();
    for (int i = 1; i <= columns->numcolumns; ++i) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(i - 1)];
        normGrid->setcell(i, 0, QString::fromStdString(col.name));
        // Everything is blanked first because the loop may skip a column that cannot be tested;
        // its results from an earlier run would otherwise remain.
        for (int r = 1; r < NORMROWS; ++r) {
            normGrid->setcell(i, r, QString());
            normGrid->setcellcolor(i, r, 0);
        }
        const Tnormalityresult t = normalitytests(col.vec, nsim);
        // An empty sample shows 0 as its only entry, since it also counts as untested and is
        // skipped next.
        if (t.n == 0)
            normGrid->setcell(i, rN, QStringLiteral("0"));
        if (!t.tested)
            continue;
        normGrid->setcell(i, rN, QString::number(t.n));
        // Order matters: each statistic comes directly before its own p values, because the loop
        // below judges a p by the last statistic it met. With nsim = 1 the three Monte Carlo
        // entries are not shown and their cells stay blank.
        const struct {
            int row;
            double value;
            bool p, shown;
        } cells[] = {{rW, t.w, false, true},
                     {rpW, t.pw, true, true},
                     {rA, t.a2, false, true},
                     {rpA, t.pa2, true, true},
                     {rpAmc, t.pa2mc, true, montecarlo},
                     {rL, t.l, false, true},
                     {rpL, t.pl, true, true},
                     {rpLmc, t.plmc, true, montecarlo},
                     {rJB, t.jb, false, true},
                     {rpJB, t.pjb, true, true},
                     {rpJBmc, t.pjbmc, true, montecarlo}};
        // A p value is marked only where it and its statistic are numbers (the row above it for
        // the asymptotic p, two rows above for the Monte Carlo p).
        double statistic = 0.0;
        for (const auto& c : cells) {
            // Remembered before the test of shown, and kept for both the asymptotic and the Monte
            // Carlo p that follow.
            if (!c.p)
                statistic = c.value;
            if (!c.shown)
                continue;
            normGrid->setcell(i, c.row, fmt(c.value));
            if (c.p) {
                // The unrounded p is compared, and strictly: exactly 0.05 stays plain. A p of 0.01
                // beside an infinite or NaN statistic stays plain too.
                const bool significant = std::isfinite(statistic) && std::isfinite(c.value) && c.value < 0.05;
                normGrid->setcellcolor(i, c.row, significant ? significantcolor : plaincolor);
            }
        }
    }
    // Closes the update begun before the loop; the skips inside only move on to the next entry, so
    // this point is always reached.
    normGrid->endupdate();
    return true;
}
