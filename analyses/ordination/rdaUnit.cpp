/*
 * Runs the redundancy analysis for its window and shows the result as two tables, a statistics
 * page and the coordinates of a triplot. compute fills res through copyimpute and rdacompute, then
 * has the plot and both tables drawn from it. The coordinate functions and fillgrid1 read the
 * check boxes at each call, so another scaling or fitted scores need a redraw but no new
 * computation. Canonical axes take columns 1..numaxes, and the residual axes follow them.
 */
#include "analyses/ordination/rdaUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QProgressBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

// A free function, because the base class constructor needs these texts before the members of
// TrdaForm exist.
Tconstrainedtexts rdatexts() {
    Tconstrainedtexts t;
    t.caption = QStringLiteral("Redundancy analysis");
    t.helppage = QStringLiteral("rda.htm");
    t.dialogcaption = QStringLiteral("Redundancy analysis");
    t.prompt = QStringLiteral("No. of explanatory vars:");
    t.mysteryerror =
        QStringLiteral("Mystery rows (all ? for explanatory variables) must be at the bottom of the matrix");
    t.sizeerror = QStringLiteral("At least 2 rows, 2 explanatory and 2 response data columns required");
    t.triplotcaption = QStringLiteral("Explanatory vars");
    t.triplotticked = true;
    t.spincaption = QStringLiteral("Expl. amp:");
    t.spinmax = 10.0;
    t.width = 470;
    t.height = 432;
    return t;
}

} // namespace

TrdaForm::TrdaForm(QWidget* owner) : TconstrainedForm(owner, rdatexts()) {
    colSpin = ampspin(QStringLiteral("Col amp:"), 10.0);
    redrawon(colSpin);
    fittedCheck = new QCheckBox(QStringLiteral("Fitted site scores"), this);
    decorations->addWidget(fittedCheck);
    redrawon(fittedCheck, true);
    addscoretables();
    TMSFMXHTMLText1 = new TresultText(tabs);
    tabs->addTab(TMSFMXHTMLText1, QStringLiteral("Statistics"));
    settabs(tabs);
    addprogressbar()->setTextVisible(false);
    resize(700, 560);
}

// Same rule as numaxes in the result: P = 5, M = 3 and N = 10 give 3 axes, while N = 3 lowers that
// to 2.
int TrdaForm::axescount(const constrained::Tcounts& c) const { return std::min({c.P, c.M, c.N - 1}); }

// The work goes into a local result, so a failed imputation, a failed decomposition or a stopped
// run leaves res as it was.
void TrdaForm::compute() {
    rda::Trdaresult r;
    if (!runbusy({}, [&](const constrained::Tprogress& progress) {
            TarrayDD X, Y, Ym;
            return constrained::copyimpute(*arr, counts, X, Y, Ym) &&
                   rda::rdacompute(counts, std::move(X), std::move(Y), std::move(Ym), r, progress) ==
                       rda::Tstatus::done;
        }))
        return;
    res = std::move(r);
    QString text = QStringLiteral("<b>Overall test</b><br><br>");
    // R2adj, Fstat and p are NaN when N <= M + 1, and all four figures are when the responses have
    // no variance; they reach numbertext unfiltered.
    const auto line = [&](const QString& label, double v) {
        text += label + QStringLiteral("<ind x=\"100\">") + numbertext(v, 4) + QStringLiteral("<br>");
    };
    line(QStringLiteral("<b>R<sup>2</sup> :</b>"), res.R2);
    line(QStringLiteral("<b>R<sup>2</sup><sub>adj</sub> :</b>"), res.R2adj);
    line(QStringLiteral("<b><i>F</i> :</b>"), res.Fstat);
    // The 999 is written out here and must be changed together with rda::permutations.
    line(QStringLiteral("<b>Perm <i>p</i>, n=999:</b>"), res.p);
    TMSFMXHTMLText1->setmarkup(text);
    scatplot();
    fillgrid1();
    fillgrid2();
    computed = true;
}

void TrdaForm::fillgrid1() {
    const int P = res.counts.P, N = res.counts.N, Nm = res.counts.Nmyst, M = res.counts.M;
    const int columns = res.numaxes + res.numnon;
    const bool scaling2 = scalingCheck->isChecked(), fitted = fittedCheck->isChecked();
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    // The 4 extra rows are the axis headings and the three block titles: P = 3, N = 10, Nm = 2 and
    // M = 4 give 23 rows.
    TMSFMXGrid1->setrowcount(P + N + Nm + M + 4);
    TMSFMXGrid1->setcolcount(columns + 1);
    for (int c = 1; c <= columns; ++c)
        TMSFMXGrid1->setcell(c, 0, QStringLiteral("Axis %1").arg(c));
    const auto name = [&](const TStringList& list, int index) {
        return QString::fromStdString(list[static_cast<size_t>(index)]);
    };
    int row = 1;
    TMSFMXGrid1->setcell(0, row++, QStringLiteral("Response"));
    for (int j = 1; j <= P; ++j, ++row) {
        // The explanatory variables hold the first M data columns and the responses follow, so
        // with M = 4 response 1 has name index 4, counted from 0.
        TMSFMXGrid1->setcell(0, row, name(arr->colnames, M + j - 1));
        for (int c = 1; c <= columns; ++c)
            TMSFMXGrid1->setcell(c, row, numbertext(rda::responsescore(res, j, c, scaling2), 6));
    }
    TMSFMXGrid1->setcell(0, row++, QStringLiteral("Site"));
    for (int i = 1; i <= N + Nm; ++i, ++row) {
        TMSFMXGrid1->setcell(0, row, name(arr->rownames, i - 1));
        for (int c = 1; c <= columns; ++c) {
            // Without explanatory values a mystery row has no residuals, so its cells under the
            // residual axes stay empty.
            if (i > N && c > res.numaxes)
                continue;
            // A fitted score is computed from explanatory values, which a mystery row lacks.
            if (i > N && fitted)
                TMSFMXGrid1->setcell(c, row, QStringLiteral("?"));
            else
                TMSFMXGrid1->setcell(c, row, numbertext(rda::sitescore(res, i, c, scaling2, fitted), 6));
        }
    }
    TMSFMXGrid1->setcell(0, row++, QStringLiteral("Explanatory"));
    for (int a = 1; a <= M; ++a, ++row) {
        TMSFMXGrid1->setcell(0, row, name(arr->colnames, a - 1));
        for (int k = 1; k <= res.numaxes; ++k)
            TMSFMXGrid1->setcell(k, row, numbertext(rda::explanatoryscore(res, a, k, scaling2), 6));
    }
    TMSFMXGrid1->autosizecolumns();
    TMSFMXGrid1->endupdate();
}

void TrdaForm::fillgrid2() {
    // The total covers just the axes listed in this table, so the cumulative percentage ends at
    // 100, up to rounding, whenever the total is above 0.
    double total = 0;
    for (int k = 1; k <= res.numaxes; ++k)
        total += res.d[k];
    for (int k = 1; k <= res.numnon; ++k)
        total += res.dnon[k];
    TMSFMXGrid2->beginupdate();
    TMSFMXGrid2->clear();
    TMSFMXGrid2->setrowcount(res.numaxes + res.numnon + 3);
    TMSFMXGrid2->setcolcount(5);
    const QStringList header = {QStringLiteral("Axis"), QStringLiteral("Eigenvalue"), QStringLiteral("%"),
                                QStringLiteral("Cumulative %"), QStringLiteral("XY corr. (R)")};
    for (int c = 0; c < 5; ++c)
        TMSFMXGrid2->setcell(c, 0, header[c]);
    double cumulative = 0;
    int row = 1;
    // cumulative is shared by both blocks and runs on from the canonical into the residual axes:
    // eigenvalues 3 and 1 show 75 % (cumulative 75), then 25 % (cumulative 100). A total of 0
    // gives 0 % instead of a division by zero.
    const auto axisrow = [&](int number, double eig) {
        const double percent = total > 0 ? 100 * eig / total : 0.0;
        cumulative += percent;
        TMSFMXGrid2->setcell(0, row, QString::number(number));
        TMSFMXGrid2->setcell(1, row, numbertext(eig, 5));
        TMSFMXGrid2->setcell(2, row, numbertext(percent, 4));
        TMSFMXGrid2->setcell(3, row, numbertext(cumulative, 4));
    };
    TMSFMXGrid2->setcell(0, row++, QStringLiteral("Canonical"));
    for (int k = 1; k <= res.numaxes; ++k, ++row) {
        axisrow(k, res.d[k]);
        TMSFMXGrid2->setcell(4, row, numbertext(res.corr[k], 4));
    }
    TMSFMXGrid2->setcell(0, row++, QStringLiteral("Residual"));
    // The numbers continue after the canonical axes, matching the headings in fillgrid1. The
    // correlation column stays empty because corr has entries for canonical axes only.
    for (int k = 1; k <= res.numnon; ++k, ++row)
        axisrow(res.numaxes + k, res.dnon[k]);
    TMSFMXGrid2->autosizecolumns();
    TMSFMXGrid2->endupdate();
}

// colSpin stretches the response points of the plot; fillgrid1 shows the same scores without it.
double TrdaForm::speciescoord(int j, int k) const {
    return rda::responsescore(res, j, k, scalingCheck->isChecked()) * colSpin->value();
}

// Mystery rows are left out of the count with fitted scores, for the same reason that fillgrid1
// shows ? for them.
int TrdaForm::siterows() const { return res.counts.N + (fittedCheck->isChecked() ? 0 : res.counts.Nmyst); }

double TrdaForm::sitecoord(int i, int k) const {
    return rda::sitescore(res, i, k, scalingCheck->isChecked(), fittedCheck->isChecked());
}

double TrdaForm::arrowcoord(int a, int k) const { return rda::explanatoryscore(res, a, k, scalingCheck->isChecked()); }
