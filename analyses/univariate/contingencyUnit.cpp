/*
 * Runs the tests on a table of counts and shows them as text and as a grid of residuals. execute
 * copies the selection into arr and its integer form arrI, then starts Fisher's exact test as a
 * task; when that ends, its result is stored in the form and columnsplot and filltable fill the
 * two tabs. The check box switches both between the table of counts and a sample with expected
 * values, reusing the stored Fisher result. While processing is set the task reads arrI, so
 * nothing may replace it.
 */
#include "analyses/univariate/contingencyUnit.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "analyses/univariate/contingency.h"
#include "analyses/univariate/fexact.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "platform/resulttext.h"

namespace {

// A real number with 5 significant digits; "NA" where it is not defined.
QString contingencynumber(double v) { return std::isfinite(v) ? formatg(v, 5, 2) : QStringLiteral("NA"); }

// Finiteness is tested before the cast, because converting NaN or infinity to an integer is
// undefined.
QString contingencyinteger(double v) {
    return std::isfinite(v) ? QString::number(static_cast<int64_t>(std::trunc(v))) : QStringLiteral("NA");
}

} // namespace

TcontingencyForm::TcontingencyForm(QWidget* owner)
    : TtaskForm(owner, QStringLiteral("Contingency table"), QStringLiteral("contingency.htm")) {
    TabControl1 = new QTabWidget(this);
    TabItemTests = new QWidget(TabControl1);
    auto* tests = new QVBoxLayout(TabItemTests);
    contingency_HTMLText = new TresultText(TabItemTests);
    tests->addWidget(contingency_HTMLText, 1);
    auto* options = new QHBoxLayout;
    expectedCheck = new QCheckBox(QStringLiteral("Sample vs. expected"), TabItemTests);
    options->addWidget(expectedCheck);
    options->addSpacing(16);
    options->addWidget(new QLabel(QStringLiteral("Permutation N:"), TabItemTests));
    permEdit = new QLineEdit(QStringLiteral("9999"), TabItemTests);
    permEdit->setAlignment(Qt::AlignRight);
    permEdit->setFixedWidth(70);
    options->addWidget(permEdit);
    computeButton = new QPushButton(QStringLiteral("Recompute"), TabItemTests);
    options->addWidget(computeButton);
    options->addStretch(1);
    tests->addLayout(options);
    TabControl1->addTab(TabItemTests, QStringLiteral("Tests"));

    TabItemResiduals = new QWidget(TabControl1);
    auto* residuals = new QVBoxLayout(TabItemResiduals);
    residCombo = new QComboBox(TabItemResiduals);
    // The order must match Tresidualkind: filltable passes the current index on as the item.
    residCombo->addItems({QStringLiteral("Raw residuals"), QStringLiteral("Standardized residuals"),
                          QStringLiteral("Adjusted residuals"), QStringLiteral("Expected values")});
    residCombo->setCurrentIndex(0);
    auto* comborow = new QHBoxLayout;
    comborow->addWidget(residCombo);
    comborow->addStretch(1);
    residuals->addLayout(comborow);
    TMSFMXGrid1 = new TresultGrid(TabItemResiduals);
    residuals->addWidget(TMSFMXGrid1, 1);
    TabControl1->addTab(TabItemResiduals, QStringLiteral("Residuals"));
    settabs(TabControl1);

    // Connected after the controls have their starting values, so that building the window
    // triggers no computation.
    connect(computeButton, &QPushButton::clicked, this, [this] { computeButtonClick(); });
    connect(expectedCheck, &QCheckBox::toggled, this, [this] { expectedCheckChange(); });
    connect(residCombo, &QComboBox::currentIndexChanged, this, [this] { residComboChange(); });
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // The timer starts with the window and not with a task, so Timer1Timer can run before there is
    // a selection.
    Timer1->start();
    resize(560, 420);
}

// The task reads arrI and the seconds counter: it ends before they go.
TcontingencyForm::~TcontingencyForm() { stoptask(); }

// Extends the base behaviour for the two controls that start a recomputation from this window.
void TcontingencyForm::setbusy(bool busy) {
    TtaskForm::setbusy(busy);
    // The check box would recompute and show the Fisher result the task is still writing.
    computeButton->setEnabled(!busy);
    expectedCheck->setEnabled(!busy);
}

void TcontingencyForm::execute() {
    // A second start would replace arrI under the running task.
    if (processing)
        return;
    TmyarrayP selected;
    if (!readarray(selected, false))
        return;
    // Filled as a local table and moved into the form only when no cell is missing. A refused
    // selection thus leaves the former arr and arrI, which must always have the same dimensions.
    TarrayII table(static_cast<size_t>(selected->numrows) + 1,
                   TarrayI(static_cast<size_t>(selected->numcolumns) + 1, 0));
    for (int32_t i = 1; i <= selected->numrows; ++i)
        for (int32_t j = 1; j <= selected->numcolumns; ++j) {
            const double v = selected->arr[i][j];
            if (ismissing(v)) {
                showerror(QStringLiteral("Missing values not supported"));
                return;
            }
            // Counts: the value truncated toward zero (held within the 32-bit range).
            table[i][j] = static_cast<int32_t>(std::clamp(std::trunc(v), -2147483646.0, 2147483646.0));
        }
    // Both are replaced together, since the later code takes the bounds of arrI from arr.
    arr = std::move(selected);
    arrI = std::move(table);
    contingency_HTMLText->setmarkup(QStringLiteral("Processing ..."));
    show();
    exact_err = false;
    // Reset before the task starts, as the task gets a pointer to this counter.
    exact_seconds.store(0);
    const int32_t nrow = arr->numrows, ncol = arr->numcolumns;
    // Carries the result from the task to the finishing function. Both hold the shared pointer, so
    // it lives as long as either needs it, and the form's own fields are written only at the end.
    struct Toutcome {
        double pre = 0;
        bool err = false, cancelled = false;
        std::string msg;
        int32_t itp = 0;
    };
    auto outcome = std::make_shared<Toutcome>();
    runtask(
        [this, nrow, ncol, outcome](const Tcancelprobe& cancel) {
            Tfexact fx;
            fx.seconds = &exact_seconds;
            fx.cancel = cancel;
            double prt = 0, pre = 0;
            // Running out of memory becomes an ordinary error of the test, so the remaining
            // statistics can still be shown.
            try {
                fx.fexact(nrow, ncol, arrI, nrow, -1.0, 0.0, 0.0, prt, pre);
            } catch (const std::bad_alloc&) {
                fx.exact_err = true;
                fx.errmsg = "Not enough memory for Fisher\u00B4s exact test";
            }
            outcome->pre = pre;
            outcome->err = fx.exact_err;
            // Probing once more catches a cancellation that arrived after fexact last looked.
            outcome->cancelled = fx.cancelled || cancel();
            outcome->msg = fx.errmsg;
            outcome->itp = fx.f5xact_itp;
        },
        [this, outcome] {
            fisherp = outcome->pre;
            exact_err = outcome->err;
            errmsg = outcome->msg;
            f5xact_itp = outcome->itp;
            // The busy state has to end before the results are shown, because columnsplot returns
            // at once while processing is set.
            setbusy(false);
            endprocessing();
            // A cancelled run shows neither a message nor new results.
            if (outcome->cancelled)
                return;
            // The message does not end the work: the other tests do not depend on Fisher's, and
            // tabletext writes "Not available" in its place.
            if (exact_err)
                showerror(QString::fromStdString(errmsg));
            columnsplot();
            filltable();
        });
}

void TcontingencyForm::expectedCheckChange() {
    // Without a selection there is nothing to switch, and a running task will fill both tabs
    // itself when it finishes.
    if (processing || !arr)
        return;
    columnsplot();
    filltable();
}

// Writes n only on success. Zero is accepted and gives a Monte Carlo p of (0 + 1)/(0 + 1) = 1 when
// no replicate is drawn.
bool TcontingencyForm::readpermutations(int32_t& n) const {
    int32_t v = 0;
    if (!readinteger(permEdit->text(), v))
        return false;
    if (v < 0) {
        showerror(QStringLiteral("'%1' is not a valid integer value").arg(permEdit->text()));
        return false;
    }
    n = v;
    return true;
}

// Needs a selection of at least two columns; both callers' paths check for exactly two first. It
// reads arr and not arrI, so expected values such as 2.5 keep their fraction.
void TcontingencyForm::expectedcolumns(TarrayD& observed, TarrayD& expected) const {
    observed.assign(static_cast<size_t>(arr->numrows) + 1, 0.0);
    expected.assign(static_cast<size_t>(arr->numrows) + 1, 0.0);
    for (int32_t i = 1; i <= arr->numrows; ++i) {
        observed[i] = arr->arr[i][1];
        expected[i] = arr->arr[i][2];
    }
}

void TcontingencyForm::columnsplot() {
    if (!arr || processing)
        return;
    // Read before anything is computed, so an invalid number leaves the text on display unchanged.
    int32_t nperm = 0;
    if (!readpermutations(nperm))
        return;
    if (expectedCheck->isChecked()) {
        if (arr->numcolumns != 2) {
            showerror(QStringLiteral("Two columns required (sample and expected values)"));
            return;
        }
        contingency_HTMLText->setmarkup(expectedtext(nperm));
    } else
        contingency_HTMLText->setmarkup(tabletext(nperm));
}

// Builds the section common to both modes. The statistic comes from the member chisqorg, so the
// caller must have set it for the current mode beforehand.
QString TcontingencyForm::chisquaretext(double df, double p, double mc) const {
    return QStringLiteral("<p align=\"center\"><b>Chi squared</b></p><br><p align=\"left\"><b>Rows, "
                          "columns:</b><ind x=\"110\">%1, %2<ind x=\"200\"><b>Degrees freedom:</b><ind "
                          "x=\"310\">%3<br>")
               .arg(arr->numrows)
               .arg(arr->numcolumns)
               .arg(contingencyinteger(df)) +
           QStringLiteral("<b>Chi<sup>2</sup>:</b><ind x=\"110\">%1<ind x=\"200\"><b><i>p</i> (no assoc.):</b><ind "
                          "x=\"310\">%2<br>")
               .arg(contingencynumber(chisqorg), contingencynumber(p)) +
           QStringLiteral("<b>Monte Carlo <i>p</i> :</b><ind x=\"110\">%1</p><br><hr><br>").arg(contingencynumber(mc));
}

QString TcontingencyForm::tabletext(int32_t nperm) {
    double df = 0, p = 0, v = 0, c = 0;
    // Must come first: it sets chisqorg, which montecarl compares the replicates with and
    // chisquaretext prints.
    cntab1(arrI, arr->numrows, arr->numcolumns, chisqorg, df, p, v, c);
    int32_t ifault = 0;
    const double mc = montecarl(arrI, arr->numrows, arr->numcolumns, nperm, chisqorg, ifault);
    if (ifault == 3)
        showerror(QStringLiteral("Error in Monte Carlo: zero row total"));
    else if (ifault == 4)
        showerror(QStringLiteral("Error in Monte Carlo: zero column total"));
    else if (ifault == 5)
        showerror(QStringLiteral("Error in Monte Carlo: total count > 30000"));
    QString s = chisquaretext(df, p, mc);
    s += QStringLiteral("<p align=\"center\"><b>Fisher\u00B4s exact</b></p><br>");
    // fisherp means something only when the exact test ended without an error.
    if (exact_err)
        s += QStringLiteral("<p align=\"left\">Not available</p><hr><br>");
    else
        s += QStringLiteral("<p align=\"left\"><b><i>p</i> (no assoc.):</b><ind x=\"110\">%1</p><hr><br>")
                 .arg(contingencynumber(fisherp));
    s += QStringLiteral("<p align=\"center\"><b>Other statistics</b></p><br>");
    s += QStringLiteral("<p align=\"left\"><b>Cramer\u00B4s <i>V</i> :</b><ind x=\"110\">%1<ind "
                        "x=\"200\"><b>Contingency <i>C</i> :</b><ind x=\"310\">%2</p>")
             .arg(contingencynumber(v), contingencynumber(c));
    return s;
}

// The counterpart of tabletext for a sample with expected values; it has neither Fisher's test nor
// the association measures, which belong to a table of counts.
QString TcontingencyForm::expectedtext(int32_t nperm) {
    TarrayD observed, expected;
    expectedcolumns(observed, expected);
    const Tgoodnessfit g = expectedchisq(observed, expected, arr->numrows);
    // Overwrites the value of the table mode. Switching back is harmless, since tabletext computes
    // it anew.
    chisqorg = g.chisq;
    const double mc = montecarl_exp(observed, expected, arr->numrows, nperm);
    return chisquaretext(g.df, g.p, mc);
}

void TcontingencyForm::filltable() {
    if (!arr)
        return;
    // The combo index doubles as the residual kind for both residual functions.
    const int32_t nrow = arr->numrows, ncol = arr->numcolumns, item = residCombo->currentIndex();
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    // One extra row and column hold the names. Note that setcell takes the column first and the
    // row second.
    TMSFMXGrid1->setrowcount(nrow + 1);
    TMSFMXGrid1->setcolcount(ncol + 1);
    // Names count from 0 and table columns from 1, hence the shift; grid column 0 is left for the
    // row names.
    for (int32_t j = 1; j <= ncol; ++j)
        TMSFMXGrid1->setcell(j, 0, QString::fromStdString(arr->colnames[static_cast<size_t>(j - 1)]));
    for (int32_t i = 1; i <= nrow; ++i)
        TMSFMXGrid1->setcell(0, i, QString::fromStdString(arr->rownames[static_cast<size_t>(i - 1)]));
    if (!expectedCheck->isChecked()) {
        // Computed from the truncated counts in arrI, the same table the tests use.
        const TarrayDD r = residualtable(arrI, nrow, ncol, item);
        for (int32_t i = 1; i <= nrow; ++i)
            for (int32_t j = 1; j <= ncol; ++j)
                TMSFMXGrid1->setcell(j, i, contingencynumber(r[i][j]));
    } else if (ncol != 2 || item >= adjustedresiduals) {
        // Residuals of a goodness of fit need the two columns; adjusted ones and expected values
        // are not given for it.
        for (int32_t i = 1; i <= nrow; ++i)
            for (int32_t j = 1; j <= ncol; ++j)
                TMSFMXGrid1->setcell(j, i, QStringLiteral("N/A"));
    } else {
        TarrayD observed, expected;
        expectedcolumns(observed, expected);
        const TarrayD r = expectedresiduals(observed, expected, nrow, item);
        for (int32_t i = 1; i <= nrow; ++i) {
            // Only the sample column holds a computed residual; the column of expected values gets
            // a fixed 0.
            TMSFMXGrid1->setcell(1, i, contingencynumber(r[i]));
            TMSFMXGrid1->setcell(2, i, QStringLiteral("0"));
        }
    }
    // Closes the beginupdate above. All three branches must reach it, so none of them may return
    // early.
    TMSFMXGrid1->endupdate();
}
