/*
 * Runs three tests on two paired columns and shows their results as one text. Starting it checks
 * the selection on local copies, moves the accepted samples into the members and hands the work to
 * a background task; the text parts are built there from those members, and the completion step
 * puts the joined text in the pane. The members must therefore stay unchanged while the task runs.
 * The t test reads all differences, the sign and Wilcoxon tests only the non-zero ones.
 */
#include "analyses/univariate/twosamplepairedUnit.h"

#include <cmath>
#include <memory>

#include "analyses/univariate/ranktests.h"
#include "analyses/univariate/twosamplepaired.h"
#include "analyses/univariate/unitexts.h"
#include "app/mainUnit.h"
#include "platform/dialogs.h"
#include "platform/resulttext.h"

namespace {

// The 22 repeats maxexactpairs and has to change with it.
const QString exactnotrun = QStringLiteral("Exact test not executed (N>22)<br>");
const QString psamemean = QStringLiteral("<b><i>p</i> (same mean):</b>");
const QString psamemedian = QStringLiteral("<b><i>p</i> (same median):</b>");

// "label" at 0, value at 110.
QString valueline(const QString& label, const QString& value) {
    return label + ind(110) + value + QStringLiteral("<br>");
}
// "label" at 0, then the p label at 200 and p at 320.
QString pline(const QString& label, const QString& plabel, double p) {
    return label + ind(200) + plabel + ind(320) + g5(p) + QStringLiteral("<br>");
}

} // namespace

TtwosamplepairedForm::TtwosamplepairedForm(QWidget* owner)
    : TtaskForm(owner, QStringLiteral("Two-sample paired tests"), QStringLiteral("twosamplepaired.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    TMSFMXHTMLText1->setmarkup(QStringLiteral("Computing ..."));
    setpane(TMSFMXHTMLText1);
    resize(560, 420);
}

// The task reads the samples: it ends before they go.
TtwosamplepairedForm::~TtwosamplepairedForm() { stoptask(); }

void TtwosamplepairedForm::execute() {
    // A second start would replace arrays the running task is reading.
    if (processing)
        return;
    TcolumnsP selected;
    if (!mainForm->getcolumns(selected))
        return;
    if (selected->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return;
    }
    const Tcolumn& a = *selected->columnlist[0];
    const Tcolumn& b = *selected->columnlist[1];
    if (a.nall != b.nall) {
        showerror(QStringLiteral("Paired tests require equal number of values in the two columns"));
        return;
    }
    TarrayD v1, v2, d;
    const int n = pairbyrow(a, b, v1, v2, d);
    // A single pair would leave N - 1 = 0 degrees of freedom.
    if (n <= 1) {
        showerror(QStringLiteral("More than one value pair must be given"));
        return;
    }
    // Zero differences carry no sign, so the sign and Wilcoxon tests get this shorter list;
    // refusing an empty one guarantees N0 >= 1 in the task.
    TarrayD d0(1, 0.0);
    for (int i = 1; i <= n; ++i)
        if (d[static_cast<size_t>(i)] != 0.0)
            d0.push_back(d[static_cast<size_t>(i)]);
    if (d0.size() == 1) {
        showerror(QStringLiteral("The samples are identical"));
        return;
    }
    columns = std::move(selected);
    // Both pointers lead into the selection just moved, so they are renewed together with columns.
    col1 = columns->columnlist[0].get();
    col2 = columns->columnlist[1].get();
    vec1 = std::move(v1);
    vec2 = std::move(v2);
    vec = std::move(d);
    vec0 = std::move(d0);
    N = n;
    N0 = static_cast<int32_t>(vec0.size()) - 1;
    show();
    // Both callbacks share ownership of the text and the flag, which outlive this method's return.
    auto text = std::make_shared<QString>();
    auto cancelled = std::make_shared<bool>(false);
    runtask(
        [this, text, cancelled](const Tcancelprobe& cancel) {
            *text = guardedtest([&] { return pairedttest(cancel) + signtest() + wilcoxontest(cancel); });
            *cancelled = cancel();
        },
        [this, text, cancelled] {
            TMSFMXHTMLText1->setmarkup(*cancelled ? QStringLiteral("Computation cancelled<br>") : *text);
        });
}

QString TtwosamplepairedForm::pairedttest(const Tcancelprobe& cancel) {
    // The :: picks the free function; without it the name would find this method.
    const Tpairedt r = ::pairedttest(vec1, vec2, vec, N, cancel);
    QString s = QStringLiteral("<i><b>") + markupname(*col1) + QStringLiteral("</b></i>") + ind(200) +
                QStringLiteral("<i><b>") + markupname(*col2) + QStringLiteral("</b></i><br>");
    s += valueline(QStringLiteral("<b>N:</b>"), QString::number(N));
    s += QStringLiteral("<b>Mean:</b>") + ind(110) + g5(r.mean1) + ind(200) + QStringLiteral("<b>Mean:</b>") +
         ind(320) + g5(r.mean2) + QStringLiteral("<br>");
    s += QStringLiteral("<b>Median:</b>") + ind(110) + g5(r.median1) + ind(200) + QStringLiteral("<b>Median:</b>") +
         ind(320) + g5(r.median2) + QStringLiteral("<br><br>");
    // Differences that are all 2, say, end only the t test; the other two tests still follow.
    if (r.zerovariance)
        return s + QStringLiteral("Zero variance in difference - t test aborted<br><br>");
    // Shown without its sign, with the interval centred on it, while t keeps the sign: dbar = -2
    // and h = 0.5 print 2 and 1.5 to 2.5 beside a negative t.
    const double d = std::fabs(r.dbar);
    s += QStringLiteral("<b><font color=\"claBrown\">t test</font></b><br>");
    s += QStringLiteral("<b>Mean difference:</b>") + ind(110) + g5(d) + ind(200) + QStringLiteral("<b>95% conf.:</b>") +
         ind(320) + interval(d - r.h, d + r.h) + QStringLiteral("<br>");
    s += QStringLiteral("<i><b>t :</b></i>") + ind(110) + g5(r.t) + ind(200) + psamemean + ind(320) + g5(r.p) +
         QStringLiteral("<br>");
    if (!r.exact)
        return s + exactnotrun + QStringLiteral("<br>");
    return s + pline(QStringLiteral("<b>Exact:</b>"), psamemean, r.pexact) + QStringLiteral("<br>");
}

QString TtwosamplepairedForm::signtest() {
    const Tsigntest r = ::signtest(vec0, N0);
    return QStringLiteral("<b><font color=\"claBrown\">Sign test</font></b><br>") +
           QStringLiteral("<i><b>r :</b></i>") + ind(110) + QString::number(r.r) + ind(200) + psamemedian + ind(320) +
           g5(r.p) + QStringLiteral("<br><br>");
}

QString TtwosamplepairedForm::wilcoxontest(const Tcancelprobe& cancel) {
    // The exact limit applies to N0 here: 25 pairs with 4 zero differences get the exact Wilcoxon
    // test, though not the exact t test.
    const Tsignedrank r = signedranktest(vec0, N0, signedrankpatterns, maxexactpairs, cancel);
    QString s = QStringLiteral("<b><font color=\"claBrown\">Wilcoxon test</font>");
    if (N0 <= 5)
        s += QStringLiteral(" (normal approximation inaccurate)");
    s += QStringLiteral(" :</b><br>");
    s += valueline(QStringLiteral("<b><i>W :</i></b>"), g5(r.W));
    s += QStringLiteral("<b>Normal appr. <i>z :</i></b>") + ind(110) + g5(r.z) + ind(200) + psamemedian + ind(320) +
         g5(r.p) + QStringLiteral("<br>");
    // The printed 99999 repeats signedrankpatterns and must follow it.
    s += pline(QStringLiteral("<b>Monte Carlo (n=99999):</b>"), psamemedian, r.pmc);
    s += r.exact ? pline(QStringLiteral("<b>Exact:</b>"), psamemedian, r.pexact) : exactnotrun;
    return s;
}
