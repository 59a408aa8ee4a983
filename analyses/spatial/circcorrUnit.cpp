/*
 * Correlates two angle columns row by row and prints the result as marked-up text. execute checks
 * the selection, collects the complete pairs and only then replaces the data held, after which
 * compute builds the text. The base class calls compute again when the axial box is toggled, so
 * columns, vec1, vec2 and N must come from the same run.
 */
#include "analyses/spatial/circcorrUnit.h"

#include <QCheckBox>

#include "analyses/spatial/circtext.h"
#include "analyses/spatial/circular.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TcirccorrForm::TcirccorrForm(QWidget* owner)
    : TcircpairForm(owner, QStringLiteral("Circular correlation"), QStringLiteral("circ_corr.htm")) {
    circcorr_HTMLText = resulttext;
}

void TcirccorrForm::execute() {
    TcolumnsP taken;
    if (!readtwocolumns(taken))
        return;
    const Tcolumn& c1 = *taken->columnlist[0];
    const Tcolumn& c2 = *taken->columnlist[1];
    if (c1.nall != c2.nall) {
        showerror(QStringLiteral("Equal number of values in the two columns required"));
        return;
    }
    TarrayD a(1, 0.0), b(1, 0.0);
    // The shorter stored vector limits the rows too; its index 0 is filler, hence the minus one.
    // An empty vector gives -1 and the loop does not run.
    const int rows = std::min<int>(c1.nall, static_cast<int>(std::min(c1.vec.size(), c2.vec.size())) - 1);
    for (int i = 1; i <= rows; ++i)
        if (!ismissing(c1.vec[i]) && !ismissing(c2.vec[i])) {
            a.push_back(c1.vec[i]);
            b.push_back(c2.vec[i]);
        }
    // With the filler at index 0, a size below 3 means fewer than two complete pairs.
    if (a.size() < 3) {
        showerror(QStringLiteral("More than one value pair must be given"));
        return;
    }
    columns = std::move(taken);
    vec1 = std::move(a);
    vec2 = std::move(b);
    N = static_cast<int>(vec1.size()) - 1;
    compute();
    show();
}

void TcirccorrForm::compute() {
    const Tcirccorr c = circcorrcompute(vec1, vec2, N, orientationsCheck->isChecked());
    auto g = [](double v) { return circg(v, 5); };
    // The names are escaped because a "<" in one would otherwise be read as mark-up.
    QString s = QStringLiteral("<i><b>") + circescape(columns->columnlist[0]->name) + QStringLiteral("</b></i>") +
                circind(200) + QStringLiteral("<i><b>") + circescape(columns->columnlist[1]->name) +
                QStringLiteral("</b></i><br><br>");
    s += QStringLiteral("<b><i>N</i>:</b>") + circind(100) + QString::number(N) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Mean:</b>") + circind(100) + g(c.mean1) + circind(200) + QStringLiteral("<b>Mean:</b>") +
         circind(310) + g(c.mean2) + QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Circular correlation coefficient <i>R</i> :</b>") + circind(250) + g(c.r) +
         QStringLiteral("<br><br>");
    s += QStringLiteral("<b>Jammalamadaka-Sengupta test for circular correlation</b><br>");
    s += QStringLiteral("<b><i>T</i> :</b>") + circind(100) + g(c.T) + circind(200) +
         QStringLiteral("<b><i>p</i> (uncorr):</b>") + circind(310) + g(c.p) + QStringLiteral("<br>");
    circcorr_HTMLText->setmarkup(s);
}
