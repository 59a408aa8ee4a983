/*
 * Shows a canonical correspondence analysis in a window. The base class reads and checks the
 * selection and then calls compute, which imputes the data, runs the numerical part and stores the
 * outcome in res. The plot and the score and eigenvalue tables read from res; the base class
 * fetches the plot coordinates through the small overrides at the end. The permutation test has
 * its own button, works on the stored res and fills a third table from perm.
 */
#include "analyses/ordination/ccaUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// triplotticked keeps its default of false, so the arrows stay hidden until the user ticks the
// box.
Tconstrainedtexts ccatexts() {
    Tconstrainedtexts t;
    t.caption = QStringLiteral("Canonical Correspondence");
    t.helppage = QStringLiteral("cca.htm");
    t.dialogcaption = QStringLiteral("Canonical correspondence");
    t.prompt = QStringLiteral("No. of environ. vars:");
    t.mysteryerror =
        QStringLiteral("Mystery rows (all ? for environmental variables) must be at the bottom of the matrix");
    t.sizeerror = QStringLiteral("At least 2 rows, 2 envir. and 2 count data columns required");
    t.triplotcaption = QStringLiteral("Triplot");
    t.spincaption = QStringLiteral("Triplot amp:");
    t.spinmax = 9.5;
    t.width = 410;
    t.height = 374;
    return t;
}

// Copies count names starting at the element from, counted from 0; the range must lie within the
// list. With M = 3 and P = 5 the species names are the elements 3 to 7.
TStringList ccanames(const TStringList& names, size_t from, size_t count) {
    return TStringList(names.begin() + static_cast<std::ptrdiff_t>(from),
                       names.begin() + static_cast<std::ptrdiff_t>(from + count));
}

} // namespace

// The base constructor has already built the scatter tab. addscoretables closes its column of
// controls, so a further plot control of this window would have to be added before that call.
TccaForm::TccaForm(QWidget* owner) : TconstrainedForm(owner, ccatexts()) {
    addscoretables();

    auto* permpage = new QWidget(tabs);
    auto* prow = new QHBoxLayout(permpage);
    TMSFMXGrid3 = new TresultGrid(permpage);
    prow->addWidget(TMSFMXGrid3, 1);
    auto* side = new QGridLayout;
    prow->addLayout(side);
    side->addWidget(new QLabel(QStringLiteral("N:"), permpage), 0, 0);
    permEdit = new QLineEdit(QStringLiteral("999"), permpage);
    permEdit->setAlignment(Qt::AlignRight);
    side->addWidget(permEdit, 0, 1);
    permButton = new QPushButton(QStringLiteral("Compute"), permpage);
    side->addWidget(permButton, 1, 0, 1, 2);
    side->addWidget(new QLabel(QStringLiteral("Trace:"), permpage), 2, 0);
    traceLabel = new QLabel(QStringLiteral("-"), permpage);
    side->addWidget(traceLabel, 2, 1);
    side->addWidget(new QLabel(QStringLiteral("Trace p:"), permpage), 3, 0);
    tracepLabel = new QLabel(QStringLiteral("-"), permpage);
    side->addWidget(tracepLabel, 3, 1);
    side->setRowStretch(4, 1);
    tabs->addTab(permpage, QStringLiteral("Permutation"));
    connect(permButton, &QPushButton::clicked, this, [this] { permutation(); });
    settabs(tabs);
    addprogressbar()->setTextVisible(false);
    resize(640, 500);
}

// No more constrained axes than this can exist: P = 5, M = 3 and N = 10 give min(4, 3, 9) = 3. As
// the size checks demand at least 2 of each, the result is at least 1.
int TccaForm::axescount(const constrained::Tcounts& c) const { return std::min({c.P - 1, c.M, c.N - 1}); }

// Works into the local r, so a failed or stopped run leaves res as it was. On false the window may
// be gone, hence the return without touching a member.
void TccaForm::compute() {
    cca::Tccaresult r;
    if (!runbusy({permButton}, [&](const constrained::Tprogress& progress) {
            TarrayDD X, Y, Ym;
            return constrained::copyimpute(*arr, counts, X, Y, Ym) &&
                   cca::ccacompute(
                       counts, std::move(X), Y, Ym, arr->rownames,
                       ccanames(arr->colnames, static_cast<size_t>(counts.M), static_cast<size_t>(counts.P)), r,
                       progress) == cca::Tstatus::done;
        }))
        return;
    // Must come before the drawing calls, which read their coordinates and scores from res.
    res = std::move(r);
    scatplot();
    fillgrid1();
    fillgrid2();
    // Set last: until now the display controls ignore changes, because there was no complete
    // result to redraw.
    computed = true;
}

// Needs a finished computation; numaxes is 0 in a fresh res, so the button does nothing before the
// first result.
void TccaForm::permutation() {
    if (processing || res.numaxes < 1)
        return;
    bool ok = false;
    const int n = permEdit->text().toInt(&ok);
    // Text that is not an integer leaves ok false and gets the same message as a number outside 2
    // to 99999.
    if (!ok || n < 2 || n > 99999) {
        showerror(QStringLiteral("Illegal permutation N value"));
        return;
    }
    err = 0;
    cca::Tccapermutation found;
    if (!runbusy({permButton}, [&](const constrained::Tprogress& progress) {
            return cca::ccapermutation(res, n, found, progress) == cca::Tstatus::done;
        }))
        return;
    // Taken over only after success, so a failed or stopped test leaves the former table and trace
    // labels standing.
    perm = std::move(found);
    fillgrid3();
}

// Row 0 holds the headings, then come the species, the sites with the mystery rows last, and the
// environmental variables. P = 5, N = 10, Nm = 2 and M = 3 give 21 rows: species in 1 to 5, sites
// in 6 to 17, variables in 18 to 20. The counter row runs on through the three loops.
void TccaForm::fillgrid1() {
    const int P = res.counts.P, N = res.counts.N, Nm = res.counts.Nmyst, M = res.counts.M;
    const bool scaling2 = scalingCheck->isChecked();
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setrowcount(P + N + Nm + M + 1);
    TMSFMXGrid1->setcolcount(res.numaxes + 1);
    for (int k = 1; k <= res.numaxes; ++k)
        TMSFMXGrid1->setcell(k, 0, QStringLiteral("Axis %1").arg(k));
    // Names count from 0 with the environmental variables first, so species j is at M + j - 1 and
    // variable a at a - 1.
    const auto name = [&](int index) { return QString::fromStdString(arr->colnames[static_cast<size_t>(index)]); };
    int row = 1;
    for (int j = 1; j <= P; ++j, ++row) {
        TMSFMXGrid1->setcell(0, row, name(M + j - 1));
        for (int k = 1; k <= res.numaxes; ++k)
            TMSFMXGrid1->setcell(k, row, numbertext(cca::speciesscore(res, j, k, scaling2), 6));
    }
    for (int i = 1; i <= N + Nm; ++i, ++row) {
        TMSFMXGrid1->setcell(0, row, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
        for (int k = 1; k <= res.numaxes; ++k)
            TMSFMXGrid1->setcell(k, row, numbertext(cca::sitescore(res, i, k, scaling2), 6));
    }
    for (int a = 1; a <= M; ++a, ++row) {
        TMSFMXGrid1->setcell(0, row, name(a - 1));
        for (int k = 1; k <= res.numaxes; ++k)
            TMSFMXGrid1->setcell(k, row, numbertext(res.Cor[a][k], 6));
    }
    TMSFMXGrid1->autosizecolumns();
    TMSFMXGrid1->endupdate();
}

// The percentages refer to the sum over the numaxes listed axes, not over the whole of lambda:
// 0.6, 0.3 and 0.1 show as 60, 30 and 10.
void TccaForm::fillgrid2() {
    double total = 0;
    for (int k = 1; k <= res.numaxes; ++k)
        total += res.lambda[k];
    TMSFMXGrid2->beginupdate();
    TMSFMXGrid2->clear();
    TMSFMXGrid2->setrowcount(res.numaxes + 1);
    TMSFMXGrid2->setcolcount(3);
    TMSFMXGrid2->setcell(0, 0, QStringLiteral("Axis"));
    TMSFMXGrid2->setcell(1, 0, QStringLiteral("Eigenvalue"));
    TMSFMXGrid2->setcell(2, 0, QStringLiteral("%"));
    for (int k = 1; k <= res.numaxes; ++k) {
        TMSFMXGrid2->setcell(0, k, QString::number(k));
        TMSFMXGrid2->setcell(1, k, numbertext(res.lambda[k], 5));
        TMSFMXGrid2->setcell(2, k, numbertext(100 * res.lambda[k] / total, 4));
    }
    TMSFMXGrid2->autosizecolumns();
    TMSFMXGrid2->endupdate();
}

// Puts the eigenvalues of res beside the p values of perm, so both must belong to the same
// computation.
void TccaForm::fillgrid3() {
    // Element 0 of pvec is unused: a size of 4 means 3 axes.
    const int numaxes = static_cast<int>(perm.pvec.size()) - 1;
    TMSFMXGrid3->beginupdate();
    TMSFMXGrid3->clear();
    TMSFMXGrid3->setrowcount(numaxes + 1);
    TMSFMXGrid3->setcolcount(3);
    TMSFMXGrid3->setcell(0, 0, QStringLiteral("Axis"));
    TMSFMXGrid3->setcell(1, 0, QStringLiteral("Eigenval"));
    TMSFMXGrid3->setcell(2, 0, QStringLiteral("p"));
    for (int k = 1; k <= numaxes; ++k) {
        TMSFMXGrid3->setcell(0, k, QString::number(k));
        TMSFMXGrid3->setcell(1, k, numbertext(res.lambda[k], 4));
        TMSFMXGrid3->setcell(2, k, numbertext(perm.pvec[k], 4));
    }
    TMSFMXGrid3->autosizecolumns();
    TMSFMXGrid3->endupdate();
    traceLabel->setText(numbertext(perm.trace, 4));
    tracepLabel->setText(numbertext(perm.tracep, 4));
}

// The scaling is read from the check box at each call, so a change of scaling needs a redraw but
// no new computation.
double TccaForm::speciescoord(int j, int k) const { return cca::speciesscore(res, j, k, scalingCheck->isChecked()); }

int TccaForm::siterows() const { return res.counts.N + res.counts.Nmyst; }

double TccaForm::sitecoord(int i, int k) const { return cca::sitescore(res, i, k, scalingCheck->isChecked()); }

// The correlations do not depend on the scaling type.
double TccaForm::arrowcoord(int a, int k) const { return res.Cor[a][k]; }
