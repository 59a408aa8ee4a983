/*
 * Compares two selected columns and shows the outcome as one marked-up text. execute refuses
 * unsuitable selections first, since the index formulas divide by the sample sums, then computes
 * both samples, tests each index and builds the text from top to bottom. The small helpers keep
 * the layout uniform by placing values at the same indents, 100 for the first sample and 300 for
 * the second.
 */
#include "analyses/diversity/divttestUnit.h"

#include "analyses/diversity/divform.h"
#include "analyses/diversity/divttest.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

QString divg5(double v) { return divformat(v, 5); }

QString divind(int x) { return QStringLiteral("<ind x=\"%1\">").arg(x); }

// "<b>label</b>" with value A at 100 and again with value B at 200 and 300.
QString divtwovalues(const QString& label, double a, double b, const char* ending) {
    return QStringLiteral("<b>") + label + QStringLiteral("</b>") + divind(100) + divg5(a) + divind(200) +
           QStringLiteral("<b>") + label + QStringLiteral("</b>") + divind(300) + divg5(b) +
           QString::fromLatin1(ending);
}

// The t, df and p lines of a test, or the notice of zero variance.
QString divtestlines(const Tdivttest& t, const char* ending) {
    // Shannon variance is 0 for a sample of a single taxon, so two such samples end here. The
    // notice brings its own line breaks and ignores ending.
    if (!t.ok)
        return QStringLiteral("t test failed due to zero variance<br><br>");
    return QStringLiteral("<b><i>t</i>:</b>") + divind(100) + divg5(t.t) + QStringLiteral("<br>") +
           QStringLiteral("<b>df:</b>") + divind(100) + divg5(t.df) + QStringLiteral("<br>") +
           QStringLiteral("<b><i>p</i>(same):</b>") + divind(100) + divg5(t.p) + QString::fromLatin1(ending);
}

// A "<" in a column name would be read as the start of a tag, so "a<b" is passed on as "a&lt;b".
QString divmarkupname(const std::string& name) {
    return QString::fromStdString(name).replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

} // namespace

TdivttestForm::TdivttestForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Diversity t tests"), QStringLiteral("diversityttest.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(480, 400);
}

void TdivttestForm::execute() {
    TcolumnsP columns;
    if (!readcolumns(columns, false))
        return;
    // The two entries are taken by fixed index below, so the count must be settled first.
    if (columns->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return;
    }
    const Tcolumn& A = *columns->columnlist[0];
    const Tcolumn& B = *columns->columnlist[1];
    if (A.n <= 2 || B.n <= 2) {
        showerror(QStringLiteral("At least three values must be given"));
        return;
    }
    // Proportions need a positive total ("String" columns hold no values).
    if (!(presentsum(A.vec) > 0.0) || !(presentsum(B.vec) > 0.0)) {
        showerror(QStringLiteral("Sample sums must be positive"));
        return;
    }
    const Tdivtsample a = divtsample(A.vec), b = divtsample(B.vec);
    // The sizes handed to the test are the sums of the counts, not the numbers of values: counts
    // 3, 1 and 0 enter the degrees of freedom as 4, not 3.
    const Tdivttest shannon = divttest(a.H, a.varH, a.N, b.H, b.varH, b.N);
    const Tdivttest simpson = divttest(a.D, a.varD, a.N, b.D, b.varD, b.N);
    QString s = QStringLiteral("<b>Shannon index</b><br><br><b>") + divmarkupname(A.name) + divind(200) +
                QStringLiteral("<b>") + divmarkupname(B.name) + QStringLiteral("</b><br>");
    s += divtwovalues(QStringLiteral("<i>H</i>:"), a.H, b.H, "<br>");
    s += divtwovalues(QStringLiteral("Variance:"), a.varH, b.varH, "<br><br>");
    s += divtestlines(shannon, "<br><br>");
    s += QStringLiteral("<b>Simpson index</b><br><br>");
    s += divtwovalues(QStringLiteral("<i>D</i>:"), a.D, b.D, "<br>");
    s += divtwovalues(QStringLiteral("Variance:"), a.varD, b.varD, "<br><br>");
    s += divtestlines(simpson, "<br>");
    TMSFMXHTMLText1->setmarkup(s);
    show();
}
