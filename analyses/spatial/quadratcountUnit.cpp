/*
 * Checks a selected column of counts and shows its dispersion statistics as text. The column's
 * present values are copied out, tested for number and sum, and passed to quadratcounts; each
 * result then becomes one line of markup. Every refusal returns before the text is set, so an
 * earlier result stays.
 */
#include "analyses/spatial/quadratcountUnit.h"

#include "analyses/spatial/quadratcount.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TquadratcountForm::TquadratcountForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Quadrat counts"), QStringLiteral("quadratcount.htm")) {
    quadcount_HTMLText = new TresultText(this);
    setpane(quadcount_HTMLText);
    resize(420, 300);
}

void TquadratcountForm::execute() {
    TcolumnsP columns;
    if (!mainForm->getcolumns(columns))
        return;
    if (columns->numcolumns != 1) {
        showerror(QStringLiteral("One column must be selected"));
        return;
    }
    std::vector<double> x;
    const TarrayD values = presentvalues(*columns->columnlist[0]);
    // The values start at index 1, so the copy skips element 0; x itself counts from 0.
    x.assign(values.begin() + 1, values.end());
    columns.reset();
    if (x.size() < 3) {
        showerror(QStringLiteral("At least 3 values required"));
        return;
    }
    double N = 0;
    for (const double v : x)
        N += v;
    // The indices divide by N(N - 1) and N - 1.
    if (!(N >= 2)) {
        // The negated comparison also catches a NaN sum, which N < 2 would let through.
        showerror(QStringLiteral("The counts must sum to at least 2"));
        return;
    }
    const Tquadratcounts q = quadratcounts(x);
    // Each line holds the label, an indent to a common position and the value in formatg with 6.
    auto line = [](const QString& label, double v) {
        return label + QStringLiteral("<ind x=\"150\">") + formatg(v, 6) + QStringLiteral("<br>");
    };
    QString s = line(QStringLiteral("<b>Morisita index:</b>"), q.IM);
    s += line(QStringLiteral("<b><i>F</i>:</b>"), q.F);
    s += line(QStringLiteral("<b><i>p</i> (random):</b>"), q.prandom);
    s += line(QStringLiteral("<b><i>p</i> (permut):</b>"), q.ppermut) + QStringLiteral("<br>");
    s += line(QStringLiteral("<b>Uniform index:</b>"), q.Mu);
    s += line(QStringLiteral("<b>Clumped index:</b>"), q.Mc);
    s += line(QStringLiteral("<b>Standardized Morisita:</b>"), q.Ip);
    quadcount_HTMLText->setmarkup(s);
    show();
}
