// The texts of the "Linear fit" window: the Statistics tab, the residual diagnostics beside the
// Residuals grid, and the Compare regressions tab.

#include <QComboBox>
#include <QTabWidget>

#include "analyses/model/linmodUnit.h"
#include "analyses/model/linmodinternal.h"
#include "analyses/model/slopecompare.h"
#include "platform/resulttext.h"

using namespace linmod;

namespace {

// Subscripted by the integer value of Tlinmethod, so the titles must stay in the order of that
// enum; a new method needs its title at the matching position.
const char* const methodtitles[] = {"Ordinary Least Squares Regression", "RMA Regression", "MA regression",
                                    "Robust Regression", "Prais-Winsten Regression"};

} // namespace

// Builds the whole Statistics text for the pair chosen in pairCombo as one string and hands it
// over in a single setmarkup. The numbers come ready from the vectors in results, read at the
// 1-based pair number k; only r squared is worked out here.
void TlinmodForm::fillstats() {
    const int k = pairCombo->currentIndex() + 1;
    // An empty combo has index -1, which gives k = 0 and leaves the pane as it was. The size test
    // covers results that do not reach this pair: slot 0 is not used for a pair, so k = 3 needs at
    // least 4 elements.
    if (k < 1 || k > numreg || static_cast<int>(results.fitted.size()) <= k)
        return;
    const auto i = static_cast<size_t>(k);
    const Tlinmethod m = fitted.method;
    QString s = QStringLiteral("<b>") + QString::fromLatin1(methodtitles[static_cast<int>(m)]) + QStringLiteral(": ") +
                pairCombo->itemText(k - 1);
    if (fitted.loglog)
        s += QStringLiteral(", log-log transformed");
    s += QStringLiteral("</b><br><br>");
    // A pair without a fit keeps its heading but returns before any of its numbers are read.
    if (!results.fitted[i]) {
        stat_HTMLText->setmarkup(s + QStringLiteral("Not available<br>"));
        return;
    }
    // The two flags decide which blocks appear: robust drops the standard errors, t and p of the
    // line, while Prais-Winsten shows rho in place of the bootstrap intervals.
    const bool robust = m == Tlinmethod::robust, prais = m == Tlinmethod::prais;
    s += QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + lf5(results.bvec[i]);
    if (!robust)
        s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>a</i>:</b><ind x=\"300\">") + lf5(results.sigbvec[i]) +
             QStringLiteral("<br><ind x=\"50\"><b><i>t</i>:</b><ind x=\"100\">") + lf5(results.atvec[i]) +
             QStringLiteral("<ind x=\"200\"><b><i>p</i> (slope):</b><ind x=\"300\">") + lf5(results.apvec[i]);
    s += QStringLiteral("<br><b>Intercept <i>b</i>:</b><ind x=\"100\">") + lf5(results.avec[i]);
    if (!robust)
        s += QStringLiteral("<ind x=\"200\"><b>Std. error <i>b</i>:</b><ind x=\"300\">") + lf5(results.sigavec[i]);
    s += QStringLiteral("<br><br>");
    if (!prais) {
        // A lower bound equal to MISSING marks the whole interval as absent; the upper bound is
        // not tested. The comparison is exact, so the bound has to hold that very value and not a
        // computed one.
        auto interval = [](double lo, double hi) {
            return lo == MISSING ? QStringLiteral("Not available")
                                 : QStringLiteral("(") + lf5(lo) + QStringLiteral(", ") + lf5(hi) + QStringLiteral(")");
        };
        s += QStringLiteral("<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b><br>") +
             QStringLiteral("<b>Slope <i>a</i>:</b><ind x=\"100\">") + interval(results.blovec[i], results.bhivec[i]) +
             QStringLiteral("<br><b>Intercept <i>b</i>:</b><ind x=\"100\">") +
             interval(results.alovec[i], results.ahivec[i]) + QStringLiteral("<br><br>");
    } else {
        s += QStringLiteral("<b><i>rho</i>:</b><ind x=\"100\">") + lf5(results.rhovec[i]) + QStringLiteral("<br><br>");
    }
    // Squaring r here loses its sign, so r = -0.8 is listed with 0.64 below it.
    const double r = results.rvec[i];
    s += QStringLiteral("<b>Correlation:</b><br>") + QStringLiteral("<b><i>r</i>:</b><ind x=\"100\">") + lf5(r) +
         QStringLiteral("<br><b><i>r</i><sup>2</sup>:</b><ind x=\"100\">") + lf5(r * r) +
         QStringLiteral("<br><b><i>t</i>:</b><ind x=\"100\">") + lf5(results.tvec[i]) +
         QStringLiteral("<br><b><i>p</i> (uncorr.):</b><ind x=\"100\">") + lf5(results.pvec[i]) +
         QStringLiteral("<br><b>Permutation <i>p</i>:</b><ind x=\"100\">") + lf5(results.ppermutvec[i]) +
         QStringLiteral("<br>");
    stat_HTMLText->setmarkup(s);
}

// Works like fillstats but follows pairCombo2, so the residual diagnostics can belong to another
// pair than the one on the Statistics tab.
void TlinmodForm::fillresidualstats() {
    const int k = pairCombo2->currentIndex() + 1;
    if (k < 1 || k > numreg || static_cast<int>(results.fitted.size()) <= k)
        return;
    const auto i = static_cast<size_t>(k);
    res_HTMLText->setmarkup(QStringLiteral("<b>Std. error of estimate:</b><br>") + lf5(results.SEEvec[i]) +
                            QStringLiteral("<br><br><b>Durbin-Watson statistic:</b><br>") + lf5(results.durbinvec[i]) +
                            QStringLiteral("<br><b><i>p</i> (no pos. autocorr.):</b><br>") +
                            lf5(results.durbinpvec[i]) + QStringLiteral("<br><br><b>Breusch-Pagan statistic:</b><br>") +
                            lf5(results.breuschvec[i]) + QStringLiteral("<br><b><i>p</i> (homoskedastic):</b><br>") +
                            lf5(results.breuschpvec[i]) + QStringLiteral("<br>"));
    tabs->update();
}

// Gathers the sums of every fitted pair, lets compareslopes do the test and turns the kind of its
// answer into text. It covers all pairs at once and so depends on neither combo.
void TlinmodForm::comparetext() {
    std::vector<Tslopepair> pairs;
    for (int k = 1; k <= numreg; ++k) {
        const auto i = static_cast<size_t>(k);
        // Pairs without a fit are left out, so the list can be shorter than numreg: with 4 pairs
        // and one unfitted it holds 3. The list starts at 0, unlike the vectors in results and
        // scratch, so a position in it is not a pair number.
        if (!results.fitted[i])
            continue;
        Tslopepair s;
        // scratch is read at the same k as results.fitted, so both must come from the same run of
        // the regression.
        s.n = scratch.n[i];
        s.vx = scratch.s2xi[i];
        s.vy = scratch.s2yi[i];
        s.c = scratch.sxyi[i];
        s.sumx = scratch.sumx[i];
        s.sumy = scratch.sumy[i];
        s.sumxx = scratch.sumxx[i];
        s.sumyy = scratch.sumyy[i];
        s.sumxy = scratch.sumxy[i];
        pairs.push_back(s);
    }
    // Method and zero-intercept flag are taken from fitted, as in the title of fillstats, so that
    // both tabs speak of the same fit.
    const Tslopecomparison c = compareslopes(fitted.method, fitted.zero, numreg, pairs);
    QString s;
    // There is no default branch: a kind added to Tslopekind without a case here would leave s
    // empty and blank the pane.
    switch (c.kind) {
    case Tslopekind::onlyone:
        s = QStringLiteral("Only one x-y pair given");
        break;
    case Tslopekind::olszero:
        s = QStringLiteral("Comparison of slopes not implemented for OLS with zero intercept");
        break;
    case Tslopekind::robust:
        s = QStringLiteral("Comparison of slopes not implemented for robust regression");
        break;
    case Tslopekind::prais:
        s = QStringLiteral("Comparison of slopes not implemented for Prais-Winsten regression");
        break;
    case Tslopekind::unavailable:
        s = QStringLiteral("Not available");
        break;
    case Tslopekind::common:
        s = QStringLiteral("<b>Common slope, initial estimate:</b> ") + lf5(c.b0) + QStringLiteral("<br>");
        // The maximum likelihood slope is shown only after convergence. The chi-squared and p
        // lines follow in both cases.
        if (!c.converged)
            s += QStringLiteral("Iteration did not converge; using initial estimate<br>");
        else
            s += QStringLiteral("<b>Common slope, max likelihood:</b> ") + lf5(c.b) + QStringLiteral("<br>");
        s += QStringLiteral("<b>chi<sup>2</sup>:</b> ") + lf5(c.chi2) + QStringLiteral("<br><b>p(same slope):</b> ") +
             lf5(c.p) + QStringLiteral("<br>");
        break;
    case Tslopekind::ftest:
        s = QStringLiteral("<b><i>F</i></sup>:</b> ") + lf5(c.F) + QStringLiteral("<br><b>p(same slope):</b> ") +
            lf5(c.p) + QStringLiteral("<br>");
        break;
    }
    compare_HTMLText->setmarkup(s);
    tabs->update();
}
