/*
 * Regresses the first selected column on all the others and presents the outcome as a text of
 * overall statistics and a grid of coefficients. execute checks the size of the selection,
 * replaces missing values, stores matrix and counts in the members and calls compute, which fills
 * both panes from them. A failed regression sets error, and execute then leaves the window
 * unshown.
 */
#include "analyses/model/linmultipleUnit.h"

#include <cmath>

#include <QTabWidget>

#include "analyses/model/regression.h"
#include "analyses/model/regressionpanes.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

TlinmultipleForm::TlinmultipleForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Multiple linear regression (1 dependent, n independent)"),
                    QStringLiteral("linearmod_1dep.htm")) {
    TabControl1 = new QTabWidget(this);
    stat_HTMLText = new TresultText(TabControl1);
    TabControl1->addTab(stat_HTMLText, QStringLiteral("Statistics"));
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TabControl1->addTab(TMSFMXGrid1, QStringLiteral("Numbers"));
    settabs(TabControl1);
    resize(560, 400);
}

void TlinmultipleForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    const int rows = selection->numrows, vars = selection->numcolumns - 1;
    // Ensures n - p - 1 is at least 1: 4 columns give vars = 3 and need 5 rows or more.
    if (rows < vars + 2) {
        showerror(QStringLiteral("Need more rows than columns"));
        return;
    }
    meanimpute(selection->arr);
    arr = std::move(selection);
    n = rows;
    p = vars;
    // compute sets error but never clears it, so it has to be reset before each run.
    error = 0;
    compute();
    if (error == 0)
        show();
}

void TlinmultipleForm::compute() {
    if (!arr)
        return;
    const Tlinmultipleresult r = linmultiple(arr->arr, n, p);
    // Both refusals return before either pane is written, so neither can end up half filled.
    if (r.status == Tregstatus::singular) {
        showerror(QStringLiteral("Matrix not invertible - multiple regression failed"));
        error = 1;
        return;
    }
    if (r.status == Tregstatus::constant) {
        showerror(QStringLiteral("All dependent values equal - multiple regression failed"));
        error = 1;
        return;
    }
    const auto g5 = [](double v) { return regnumber(v, 5); };
    QString t;
    t +=
        QStringLiteral("<b>Dependent variable:</b><ind x=\"140\">") + QString::fromStdString(arr->colnames[0]) + "<br>";
    t += QStringLiteral("<b><i>N</i>:</b><ind x=\"140\">") + QString::number(n) + "<br>";
    // A negative R squared has no real root, so R reads "NA" while the squared value is still
    // printed on the next line. An R squared of 0.81 gives 0.9 here.
    t += QStringLiteral("<b>Multiple <i>R</i>:</b><ind x=\"140\">") +
         (r.r2 < 0 ? QStringLiteral("NA<br>") : g5(std::sqrt(r.r2)) + "<br>");
    t += QStringLiteral("<b>Multiple <i>R</i><sup>2</sup>:</b><ind x=\"140\">") + g5(r.r2) + "<br>";
    t += QStringLiteral("<b>Multiple <i>R</i><sup>2</sup> adj.:</b><ind x=\"140\">") + g5(r.r2adj) + "<br><br>";
    t += QStringLiteral("<b>ANOVA</b><br>");
    t += QStringLiteral("<b><i>F</i></b>:<ind x=\"140\">") + g5(r.F) + "<br>";
    t += QStringLiteral("<b>df1, df2</b>:<ind x=\"140\">") + QString::number(r.df1) + ", " + QString::number(r.df2) +
         "<br>";
    t += QStringLiteral("<b><i>p</i></b>:<ind x=\"140\">") + g5(r.pF) + "<br>";
    stat_HTMLText->setmarkup(t);

    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(6);
    // One row of heads, one for the constant and one for each independent variable: p = 3 gives 5
    // rows.
    TMSFMXGrid1->setrowcount(p + 2);
    const char* const heads[] = {"Coeff.", "Std.err.", "t", "p", "R^2"};
    for (int c = 1; c <= 5; ++c)
        TMSFMXGrid1->setcell(c, 0, QString::fromLatin1(heads[c - 1]));
    TMSFMXGrid1->setcell(0, 1, QStringLiteral("Constant"));
    // colnames[0] is the dependent variable, so colnames[j] names independent variable j. It goes
    // to row j + 1 because the constant holds row 1.
    for (int j = 1; j <= p; ++j)
        TMSFMXGrid1->setcell(0, j + 1, QString::fromStdString(arr->colnames[static_cast<size_t>(j)]));
    // Starts at row 1 and column 1, beside the names and under the heads set above; the three have
    // to move together.
    fillcoefficients(TMSFMXGrid1, 1, 1, r.coeffs);
    TMSFMXGrid1->endupdate();
}
