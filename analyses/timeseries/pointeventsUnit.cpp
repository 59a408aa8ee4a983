/*
 * Sorts the event times of one selected column, runs the Laplace and Exp tests on them and shows
 * the statistics with their probabilities as marked-up text. execute does the checks and hands the
 * times over in vec and N, so compute needs a successful execute before it.
 */
#include "analyses/timeseries/pointeventsUnit.h"

#include "analyses/timeseries/sequencetests.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resulttext.h"

TpointeventsForm::TpointeventsForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Point events"), QStringLiteral("pointevents.htm")) {
    TMSFMXHTMLText1 = new TresultText(this);
    setpane(TMSFMXHTMLText1);
    resize(460, 300);
}

void TpointeventsForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (c->columnlist.size() != 1) {
        showerror(QStringLiteral("One column must be selected"));
        freecolumns(c);
        return;
    }
    // Values are counted from 1, so nall of them need more than nall entries; a shorter column
    // gives only the unused entry 0, hence n = 0 and the message below.
    TarrayD times = c->columnlist[0]->vec.size() > static_cast<size_t>(c->columnlist[0]->nall)
                        ? presentvalues(*c->columnlist[0])
                        : TarrayD{0.0};
    const int n = static_cast<int>(times.size()) - 1;
    // Once sorted, the first and last time alone tell whether all are equal.
    heapsort(n, times);
    // One event, or all at one time, has no waiting time to test.
    if (n < 2 || times[static_cast<size_t>(n)] == times[1]) {
        showerror(QStringLiteral("At least two different event times required"));
        freecolumns(c);
        return;
    }
    // Members change only after the checks have passed, so a refused selection leaves the earlier
    // data in place. col1 points into columns and must be renewed with it.
    columns = std::move(c);
    col1 = columns->columnlist[0].get();
    vec = std::move(times);
    N = n;
    compute();
    show();
}

void TpointeventsForm::compute() {
    const Tpointevents r = pointevents(vec, N);
    const auto f = [](double v) { return formatg(v, 5); };
    // Labels start at 0 and 200 and their values at 120 and 320, which lines the rows up in two
    // columns.
    TMSFMXHTMLText1->setmarkup(
        QStringLiteral("<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">") + f(r.U) +
        QStringLiteral("<ind x=\"200\"><b><i>p</i> (no trend):</b><ind x=\"320\">") + f(r.pU) + QStringLiteral("<br>") +
        QStringLiteral("<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">") + f(r.pmcU) +
        QStringLiteral("<br>") + QStringLiteral("<br><b>Exp test for Poisson process</b><br><br>") +
        QStringLiteral("<b>Mean waiting time:</b><ind x=\"120\">") + f(r.wbar) + QStringLiteral("<br>") +
        QStringLiteral("<b><i>M</i> statistic:</b><ind x=\"120\">") + f(r.M) + QStringLiteral("<br>") +
        QStringLiteral("<b>Expected <i>M</i>:</b><ind x=\"120\">") + f(r.EM) +
        QStringLiteral("<ind x=\"200\"><b><i>p</i> (Poisson):</b><ind x=\"320\">") + f(r.p) + QStringLiteral("<br>") +
        QStringLiteral("<b><i>Z</i>:</b><ind x=\"120\">") + f(r.Z) +
        QStringLiteral("<ind x=\"200\"><b><i>p</i> Monte Carlo:</b><ind x=\"320\">") + f(r.pmcZ) +
        QStringLiteral("<br>"));
}
