/*
 * Checks the selected rows, runs the paired test on them and writes the statistics as markup into
 * a result pane. The selection is held in arr from execute until compute has written the text, and
 * compute leaves two flags that decide whether the window appears.
 */
#include "analyses/multivariate_tests/pairhotelUnit.h"

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/pairhotel.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TpairhotelForm::TpairhotelForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Paired Hotelling's test"), QStringLiteral("pairhotel.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(360, 240);
}

void TpairhotelForm::execute() {
    TmyarrayP selected;
    // A refused selection ends here, before arr and the counts are touched.
    if (!readselection(selected, [](const Tmyarray& a) {
            return pairhotelcheck(a.arr, a.numrows, a.numcolumns, a.group1nums, a.numgroups1);
        }))
        return;
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    ma = mb = 0;
    for (int k = 1; k <= M; ++k) {
        ma += arr->group1nums[k] == 1;
        mb += arr->group1nums[k] == 2;
    }
    compute();
    // err can also come from a sign pattern of the exact test, so the window can stay hidden
    // although S itself was invertible.
    if (err == 0 && !singular)
        show();
}

void TpairhotelForm::compute() {
    if (!arr)
        return;
    const Tpairhotelresult t = pairhotel(arr->arr, M, N, arr->group1nums);
    err = t.err;
    singular = t.singular;
    // The inversion routine has reported a singular S itself; one singular within rounding is
    // reported here.
    if (singular && err == 0)
        showerror(QStringLiteral("Singular covariance matrix"));
    // Only the statistics give way to the word; the degrees of freedom are still printed.
    const auto value = [&t](double v) { return t.singular ? QStringLiteral("error") : f5(v); };
    QString text = valueline(QStringLiteral("<b><i>T</i><sup>2</sup>:</b>"), 120, value(t.T2)) +
                   valueline(QStringLiteral("<b><i>F</i>:</b>"), 120, value(t.F)) +
                   valueline(QStringLiteral("<b>df1:</b>"), 120, QString::number(t.p)) +
                   valueline(QStringLiteral("<b>df2:</b>"), 120, QString::number(t.m - t.p)) +
                   valueline(QStringLiteral("<b><i>p</i> (same):</b>"), 120, value(t.pF));
    // Absent above 16 pairs, or when S or a pattern's matrix is singular.
    if (t.exact)
        text += valueline(QStringLiteral("<b>Exact <i>p</i> (same):</b>"), 120, f4(t.exactp));
    TMSFMXHTMLText1->setmarkup(text);
    freearray(arr);
}
