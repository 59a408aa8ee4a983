/*
 * Runs the trend test on a single selected column and writes S, p and a one-line verdict as markup
 * into the one text pane. Everything happens in execute, in order: read, check, compute, build the
 * text, show. A failed read or check returns before the pane is touched, so an earlier result
 * stays on view.
 */
#include "analyses/timeseries/mannkendallUnit.h"

#include "analyses/timeseries/sequencetests.h"
#include "analyses/timeseries/seriespanes.h"
#include "numlib/records.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TmannkendallForm::TmannkendallForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Mann-Kendall trend test"), QStringLiteral("mannkendall.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(420, 240);
}

void TmannkendallForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (!checkonecolumn(c, 4, QStringLiteral("At least 4 values required")))
        return;
    const Tcolumn& col = *c->columnlist[0];
    const Tmannkendall t = mannkendall(col.vec, col.nall);
    QString s = QStringLiteral("<b><i>S</i> :</b><ind x=\"100\">%1<br>").arg(t.S);
    // Z is listed only when the exact flag is off.
    if (!t.exact)
        s += QStringLiteral("<b><i>Z</i> :</b><ind x=\"100\">%1<br>").arg(formatg(t.Z, 5));
    s += QStringLiteral("<b><i>p</i> (no trend):</b><ind x=\"100\">%1<br>").arg(formatg(t.p, 5));
    // A p of exactly 0.05 counts as not significant. Below that, the sign of S gives the
    // direction.
    if (t.p >= 0.05)
        s += QStringLiteral("<br>There is no statistically significant trend<br>");
    else if (t.S > 0)
        s += QStringLiteral("<br>There is a statistically significant increasing trend<br>");
    else
        s += QStringLiteral("<br>There is a statistically significant decreasing trend<br>");
    TMSFMXHTMLText1->setmarkup(s);
    freecolumns(c);
    show();
}
