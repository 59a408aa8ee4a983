/*
 * Compares two independent angle columns and prints the tests as marked-up text. execute filters
 * each column by itself, so the two samples may differ in length, and replaces the data held only
 * when both are large enough. compute then works from the members alone, which lets the base class
 * call it again when the axial box is toggled.
 */
#include "analyses/spatial/circtwoUnit.h"

#include <QCheckBox>

#include "analyses/spatial/circtext.h"
#include "analyses/spatial/circular.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

// The present values of a column, from index 1.
TarrayD circtwopresent(const Tcolumn& c, int& n) {
    TarrayD v(1, 0.0);
    // Values are packed without gaps and the row numbers are lost, which is acceptable because
    // these tests do not pair rows.
    for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i)
        if (!ismissing(c.vec[i]))
            v.push_back(c.vec[i]);
    // Index 0 is filler, so the count is one less than the size.
    n = static_cast<int>(v.size()) - 1;
    return v;
}

} // namespace

TcirctwoForm::TcirctwoForm(QWidget* owner)
    : TcircpairForm(owner, QStringLiteral("Circular analysis, two samples"), QStringLiteral("circ_twosample.htm")) {
    circtwo_HTMLText = resulttext;
}

void TcirctwoForm::execute() {
    TcolumnsP taken;
    if (!readtwocolumns(taken))
        return;
    int k1 = 0, k2 = 0;
    TarrayD a = circtwopresent(*taken->columnlist[0], k1), b = circtwopresent(*taken->columnlist[1], k2);
    // Locals are tested first; a refused selection leaves the previous run's vectors, counts and
    // text as they were.
    if (k1 <= 1 || k2 <= 1) {
        showerror(QStringLiteral("More than one value must be given"));
        return;
    }
    // All five members change together before compute, which reads the names from columns and the
    // values from the vectors.
    columns = std::move(taken);
    vec1 = std::move(a);
    vec2 = std::move(b);
    n1 = k1;
    n2 = k2;
    compute();
    show();
}

void TcirctwoForm::compute() {
    const Tcirctwo t = circtwocompute(vec1, n1, vec2, n2, orientationsCheck->isChecked());
    auto g = [](double v) { return circg(v, 5); };
    // The mark-up positions set two blocks side by side: the second sample's labels start at 200
    // and its values at 310.
    QString s = QStringLiteral("<i><b>") + circescape(columns->columnlist[0]->name) + QStringLiteral("</b></i>") +
                circind(200) + QStringLiteral("<i><b>") + circescape(columns->columnlist[1]->name) +
                QStringLiteral("</b></i><br><br>");
    s += QStringLiteral("<b><i>N</i>:</b>") + circind(100) + QString::number(n1) + circind(200) +
         QStringLiteral("<b><i>N</i> :</b>") + circind(310) + QString::number(n2) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Mean:</b>") + circind(100) + g(t.mean1) + circind(200) + QStringLiteral("<b>Mean:</b>") +
         circind(310) + g(t.mean2) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Rayleigh\u00b4s <i>R</i>:</b>") + circind(100) + g(t.R1) + circind(200) +
         QStringLiteral("<b>Rayleigh\u00b4s <i>R</i> :</b>") + circind(310) + g(t.R2) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Watson-Williams test for equal means</b><br>");
    s += QStringLiteral("<b>Overall <i>kappa</i> :</b>") + circind(100) + g(t.kappa) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Overall <i>R</i> :</b>") + circind(100) + g(t.R) + QStringLiteral("<br>");
    s += QStringLiteral("<b><i>U</i> :</b>") + circind(100) + g(t.F) + circind(200) +
         QStringLiteral("<b><i>p</i> (same mean):</b>") + circind(310) + g(t.p) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Mardia-Watson-Wheeler test for equal distributions</b><br>");
    s += QStringLiteral("<b><i>W</i> :</b>") + circind(100) + g(t.W) + circind(200) +
         QStringLiteral("<b><i>p</i> (same):</b>") + circind(310) + g(t.pw) + QStringLiteral("<br>");
    circtwo_HTMLText->setmarkup(s);
}
