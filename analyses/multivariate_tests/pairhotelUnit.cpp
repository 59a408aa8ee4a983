#include "analyses/multivariate_tests/pairhotelUnit.h"

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/pairhotel.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

QString resultline(const QString& label, const QString& value) {
    return label + indent(120) + value + QStringLiteral("<br>");
}

} // namespace

TpairhotelForm::TpairhotelForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Paired Hotelling's test"), QStringLiteral("pairhotel.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(360, 240);
}

void TpairhotelForm::execute() {
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    const QString refusal = QString::fromStdString(pairhotelcheck(
        selected->arr, selected->numrows, selected->numcolumns, selected->group1nums, selected->numgroups1));
    if (!refusal.isEmpty()) {
        showerror(refusal);
        return;
    }
    arr = std::move(selected);
    M = arr->numrows;
    N = arr->numcolumns;
    ma = mb = 0;
    for (int k = 1; k <= M; ++k) {
        ma += arr->group1nums[k] == 1;
        mb += arr->group1nums[k] == 2;
    }
    compute();
    if (err == 0)
        show();
}

void TpairhotelForm::compute() {
    if (!arr)
        return;
    const Tpairhotelresult t = pairhotel(arr->arr, M, N, arr->group1nums);
    err = t.err;
    QString text = resultline(QStringLiteral("<b><i>T</i><sup>2</sup>:</b>"), f5(t.T2)) +
                   resultline(QStringLiteral("<b><i>F</i>:</b>"), f5(t.F)) +
                   resultline(QStringLiteral("<b>df1:</b>"), QString::number(t.p)) +
                   resultline(QStringLiteral("<b>df2:</b>"), QString::number(t.m - t.p)) +
                   resultline(QStringLiteral("<b><i>p</i> (same):</b>"), f5(t.pF));
    if (t.exact)
        text += resultline(QStringLiteral("<b>Exact <i>p</i> (same):</b>"), f4(t.exactp));
    TMSFMXHTMLText1->setmarkup(text);
    freearray(arr);
}
