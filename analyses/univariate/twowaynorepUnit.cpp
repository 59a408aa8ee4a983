/*
 * Runs a two-way ANOVA on a selected table with one value per cell and shows the result as text.
 * Reading, computing and formatting happen in one pass through execute, and the window appears
 * only after the last step succeeds.
 */
#include "analyses/univariate/twowaynorepUnit.h"

#include "analyses/univariate/meansgraphform.h"
#include "analyses/univariate/twowayanova.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowaynorepForm::TtwowaynorepForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Two-way ANOVA without replication"), QStringLiteral("twowaynorep.htm")) {
    anova_HTMLText = new TresultText(this);
    setpane(anova_HTMLText);
    resize(560, 300);
}

void TtwowaynorepForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    const Ttwowaynorep t = twowaynorep(arr->arr, arr->numrows, arr->numcolumns);
    if (!t.refusal.empty()) {
        showerror(QString::fromStdString(t.refusal));
        return;
    }
    // Only the two factors are tested, so Error passes no F or p, and Total stops at the degrees
    // of freedom because it has no mean square to show.
    anova_HTMLText->setmarkup(
        QStringLiteral("<b>Test for equal means</b><br><br>") + anovaheader() +
        anovaline(QStringLiteral("<b>Rows:</b>"), t.rows.ss, t.rows.df, t.rows.ms, t.rows.F, t.rows.p) +
        anovaline(QStringLiteral("<b>Columns:</b>"), t.columns.ss, t.columns.df, t.columns.ms, t.columns.F,
                  t.columns.p) +
        anovaline(QStringLiteral("<b>Error:</b>"), t.error.ss, t.error.df, t.error.ms) +
        anovaline(QStringLiteral("<b>Total:</b>"), t.total.ss, t.total.df) + QStringLiteral("<br><br>"));
    show();
}
