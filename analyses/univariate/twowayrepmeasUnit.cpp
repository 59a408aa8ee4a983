/*
 * Checks a selection of one data column and three group columns, runs the repeated measures ANOVA
 * on it and shows the table with a graph of the cell means. The checked selection is kept in arr
 * and M, which twoanova reads, so both must be set before it is called. The graph is drawn last,
 * from the means twoanova has passed on.
 */
#include "analyses/univariate/twowayrepmeasUnit.h"

#include "analyses/univariate/twowayanova.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowayrepmeasForm::TtwowayrepmeasForm(QWidget* owner)
    : TmeansgraphForm(owner, QStringLiteral("Two-way repeated measures ANOVA"), QStringLiteral("twowayrepmeas.htm")) {
    resize(560, 480);
}

void TtwowayrepmeasForm::execute() {
    TmyarrayP selection;
    if (!readarray(selection, false))
        return;
    // Group columns are counted apart from data columns, so the 4 columns of the message are 3 in
    // numgroups plus 1 in numcolumns.
    if (selection->numrows < 4 || selection->numcolumns != 1 || selection->numgroups != 3) {
        showerror(QStringLiteral("Must have at least 4 rows and exactly 4 columns (three group columns, one data)"));
        return;
    }
    // A missing level is MISSINGINT, not a level number from 1 up as twowayrepmeas expects, so it
    // has to be stopped here.
    for (int k = 1; k <= 3; ++k)
        for (int i = 1; i <= selection->numrows; ++i)
            if (selection->groupnums(k)[static_cast<size_t>(i)] == MISSINGINT) {
                showerror(QStringLiteral("Group column can not contain unknown values"));
                return;
            }
    // The move waits until the checks have passed, so a selection rejected above leaves the
    // earlier arr and M in place.
    arr = std::move(selection);
    M = arr->numrows;
    if (!twoanova())
        return;
    columnsplot();
    show();
}

bool TtwowayrepmeasForm::twoanova() {
    if (!arr)
        return false;
    // One element more than M, because values sit at 1..M and index 0 is unused.
    TarrayD x(static_cast<size_t>(M + 1), MISSING);
    for (int i = 1; i <= M; ++i)
        x[i] = arr->arr[i][1];
    const Ttwowayrepmeas t = twowayrepmeas(x, arr->group1nums, arr->group2nums, arr->group3nums, M, arr->numgroups1,
                                           arr->numgroups2, arr->numgroups3);
    if (!t.refusal.empty()) {
        showerror(QString::fromStdString(t.refusal));
        return false;
    }
    setmeans(t.meang, arr->numgroups1, arr->numgroups2, false);
    const QString text = anovaheader() +
                         anovaline(QStringLiteral("<b>Factor A:</b>"), t.A.ss, t.A.df, t.A.ms, t.A.F, t.A.p) +
                         anovaline(QStringLiteral("<b>Factor B:</b>"), t.B.ss, t.B.df, t.B.ms, t.B.F, t.B.p) +
                         anovaline(QStringLiteral("<b>A x B:</b>"), t.AB.ss, t.AB.df, t.AB.ms, t.AB.F, t.AB.p) +
                         anovaline(QStringLiteral("<b>A x subj:</b>"), t.AxS.ss, t.AxS.df, t.AxS.ms) +
                         anovaline(QStringLiteral("<b>B x subj:</b>"), t.BxS.ss, t.BxS.df, t.BxS.ms) +
                         anovaline(QStringLiteral("<b>A x B x sub:</b>"), t.AxBxS.ss, t.AxBxS.df, t.AxBxS.ms) +
                         anovaline(QStringLiteral("<b>Total:</b>"), t.total.ss, t.total.df);
    anova_HTMLText->setmarkup(text);
    return true;
}
