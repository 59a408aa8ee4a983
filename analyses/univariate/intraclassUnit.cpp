/*
 * Reads the selected array, has intraclass compute the results and writes them as mark-up into the
 * window's single text pane. The text is built in one string, first the ANOVA lines and then one
 * line per coefficient, and is set only when complete. A failed read or a refusal returns before
 * the pane is touched.
 */
#include "analyses/univariate/intraclassUnit.h"

#include "analyses/univariate/intraclass.h"
#include "analyses/univariate/meansgraphform.h"
#include "analyses/univariate/unitexts.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TintraclassForm::TintraclassForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Intraclass correlation"), QStringLiteral("intraclass.htm")) {
    anova_HTMLText = new TresultText(this);
    setpane(anova_HTMLText);
    resize(560, 400);
}

void TintraclassForm::execute() {
    TmyarrayP arr;
    if (!readarray(arr, false))
        return;
    const Tintraclass t = intraclass(arr->arr, arr->numrows, arr->numcolumns);
    if (!t.refusal.empty()) {
        showerror(QString::fromStdString(t.refusal));
        return;
    }
    // The shared anovaline that prints F also wants a p, which this table does not show, so F is
    // appended to the short form here, at the same position 350 as its heading.
    auto withF = [](const QString& label, const Tanovaline& line) {
        return anovaline(label, line.ss, line.df) + ind(250) + formatg(line.ms, 6, 2) + ind(350) + g4(line.F) +
               QStringLiteral("<br>");
    };
    QString s = QStringLiteral("<b>ANOVA table</b><br><b><ind x=\"100\">Sum of sqrs<ind x=\"200\">df<ind "
                               "x=\"250\">Mean square<ind x=\"350\"><i>F</i><br>");
    s += withF(QStringLiteral("<b>Between raters:</b>"), t.raters);
    s += withF(QStringLiteral("<b>Between cases:</b>"), t.cases);
    s += anovaline(QStringLiteral("<b>Within cases:</b>"), t.within.ss, t.within.df, t.within.ms);
    s += anovaline(QStringLiteral("<b>Residual:</b>"), t.residual.ss, t.residual.df, t.residual.ms);
    // The short form adds no line break, unlike the one with a mean square used above, so the
    // breaks are added here.
    s += anovaline(QStringLiteral("<b>Total:</b>"), t.total.ss, t.total.df) + QStringLiteral("<br><br>");
    s += QStringLiteral("<ind x=\"330\"><b>95% confidence</b><br>");
    // The order must match the icc, lower and upper arrays, which the loop reads with the same
    // index. The third label opens a font tag that the loop closes at i == 2; moving that row
    // means moving the test too.
    static const char* const labels[6] = {
        "<b>Model 1<ind x=\"80\">Individual<ind x=\"160\">ICC(1,1)</b><ind x=\"250\">",
        "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(1,k)</b><ind x=\"250\">",
        "<font color=\"claBrown\"><b>Model 2<ind x=\"80\">Individual<ind x=\"160\">ICC(2,1)</b><ind x=\"250\">",
        "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(2,k)</b><ind x=\"250\">",
        "<b>Model 3<ind x=\"80\">Individual<ind x=\"160\">ICC(3,1)</b><ind x=\"250\">",
        "<b><ind x=\"80\">Mean<ind x=\"160\">ICC(3,k)</b><ind x=\"250\">"};
    for (int i = 0; i < 6; ++i)
        s += QString::fromLatin1(labels[i]) + g4(t.icc[i]) + QStringLiteral("<ind x=\"330\">[") + g4(t.lower[i]) +
             QStringLiteral(", ") + g4(t.upper[i]) + QString::fromLatin1(i == 2 ? "]</font><br>" : "]<br>");
    anova_HTMLText->setmarkup(s);
    show();
}
