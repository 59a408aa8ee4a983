/*
 * Runs a two-way PERMANOVA and lays out the analysis of variance table as indented text. compute()
 * obtains the settings from startrun(), runs the test and ends the busy state before looking at
 * the outcome. It then writes rows for the two factors, their interaction, the residual and the
 * total.
 */
#include "analyses/multivariate_tests/twowaypermanovaUnit.h"

#include <QApplication>

#include "analyses/multivariate_tests/mvformat.h"
#include "analyses/multivariate_tests/permanova.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

TtwowaypermanovaForm::TtwowaypermanovaForm(QWidget* owner)
    : TtwowaydistForm(owner, QStringLiteral("Two-way PERMANOVA"), QStringLiteral("permanova_twoway.htm"),
                      distperm::Ttwowaykind::permanova, 680) {}

void TtwowaypermanovaForm::compute() {
    int P = 0, index = 0;
    Tindexoptions options;
    if (!startrun(P, index, options, true))
        return;
    // Lets pending window events be handled before the test occupies the program.
    QApplication::processEvents();
    const permanova::Ttwoway r = permanova::twowaytest(*arr, index, options, P, progresshook());
    endbusy();
    if (r.err != 0) {
        errflag = 1;
        return;
    }
    // Not treated as a failure: after the message the table is still shown, but without F and p.
    if (r.zeroresidual)
        showerror(QStringLiteral("Zero residual sum of squares"));
    // These indents must match those written into the heading below, or the values no longer stand
    // under their titles.
    const int columns[] = {100, 180, 220, 300, 380};
    // A table row: its label, then the values at the five indents (an empty one ends the row early).
    const auto tablerow = [&](const QString& label, const QStringList& values) {
        QString line = label;
        // The loop follows the number of values, so short rows are fine but more than five would
        // read past columns.
        for (int k = 0; k < values.size(); ++k)
            line += indent(columns[k]) + values[k];
        return line + QStringLiteral("<br>");
    };
    QString text = QStringLiteral("<b>Two-way PERMANOVA</b><br><br>") +
                   valueline(QStringLiteral("<b>Permutation <i>N</i>:</b>"), 100, QString::number(P)) +
                   QStringLiteral("<br><b>Source") + indent(100) + QStringLiteral("Sum of sqrs") + indent(180) +
                   QStringLiteral("df") + indent(220) + QStringLiteral("Mean square") + indent(300) +
                   QStringLiteral("<i>F</i>") + indent(380) + QStringLiteral("<i>p</i></b><br>");
    const QString labels[] = {QStringLiteral("<b>") + QString::fromStdString(arr->group1name) + QStringLiteral("</b>"),
                              QStringLiteral("<b>") + QString::fromStdString(arr->group2name) + QStringLiteral("</b>"),
                              QStringLiteral("<b>Interaction</b>")};
    // Elements 0 to 2 are the first factor, the second factor and the interaction, in the order of
    // labels; 3 is the residual and 4 the total.
    for (int k = 0; k < 3; ++k) {
        QStringList values{f5(r.SS[k]), QString::number(r.df[k]), f5(r.MS[k])};
        if (!r.zeroresidual)
            values << f5(r.F[k]) << f5(r.p[k]);
        text += tablerow(labels[k], values);
    }
    text += tablerow(QStringLiteral("<b>Residual</b>"), {f5(r.SS[3]), QString::number(r.df[3]), f5(r.MS[3])});
    // The total row ends after its degrees of freedom, as it has no mean square or test.
    text += tablerow(QStringLiteral("<b>Total</b>"), {f5(r.SS[4]), QString::number(r.df[4])});
    TMSFMXHTMLText1->setmarkup(text);
}
