/*
 * Turns the selected columns into a table of statistics, with one grid column each, or three when
 * bootstrap limits are wanted. execute reads and keeps the columns; the Recompute button and the
 * Bootstrap box then run compute again on the same columns without reading the selection anew.
 * compute sorts each column, passes it to unistatistics and, on request, to bootstraplimits, whose
 * progress callback lets pending events run. During those events processing blocks a second
 * computation, and the window itself may be destroyed, which is tested before its members are used
 * again.
 */
#include "analyses/univariate/unisummaryUnit.h"

#include <new>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "analyses/univariate/unisummary.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

namespace {

// The texts must stay in the order of Tunirow, since compute takes the label of row r from
// rowlabels[r]. The empty first entry stands for index 0, the heading row.
const char* const rowlabels[URROWS + 1] = {
    "",           "N",      "Min",        "Max",        "Sum",      "Mean",     "Std. error", "Variance",
    "Stand. dev", "Median", "25 prcntil", "75 prcntil", "Skewness", "Kurtosis", "Geom. mean", "Coeff. var"};

QString fmt(double v) { return formatg(v, 7, 2); }

} // namespace

TunisummaryForm::TunisummaryForm(QWidget* owner)
    : TanalysisForm(owner, QStringLiteral("Univariate statistics"), QStringLiteral("unisummary.htm")) {
    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    univarGrid = new TresultGrid(body);
    univarGrid->setrowcount(URROWS + 1);
    univarGrid->setcolcount(1);
    univarGrid->horizontalHeader()->setDefaultSectionSize(100);
    univarGrid->setcolwidth(0, 100);
    row->addWidget(univarGrid, 1);

    // The bootstrap options at the right.
    auto* panel = new QWidget(body);
    auto* options = new QVBoxLayout(panel);
    options->setContentsMargins(0, 0, 0, 0);
    bootCheck = new QCheckBox(QStringLiteral("Bootstrap"), panel);
    options->addWidget(bootCheck);
    options->addWidget(new QLabel(QStringLiteral("Bootstrap type:"), panel));
    bootComb = new QComboBox(panel);
    // The order of the items must match Tbootmethod, because compute casts the chosen index to it:
    // index 2 becomes Tbootmethod::BCa.
    bootComb->addItems({QStringLiteral("Simple"), QStringLiteral("Percentile"), QStringLiteral("BCa")});
    options->addWidget(bootComb);
    options->addWidget(new QLabel(QStringLiteral("Bootstrap N:"), panel));
    bootnEdit = new QLineEdit(QStringLiteral("9999"), panel);
    bootnEdit->setAlignment(Qt::AlignRight);
    options->addWidget(bootnEdit);
    Button1 = new QPushButton(QStringLiteral("Recompute"), panel);
    options->addWidget(Button1);
    options->addStretch(1);
    panel->setFixedWidth(120);
    row->addWidget(panel);
    setpane(body);
    recomputeButton = Button1;
    connect(Button1, &QPushButton::clicked, this, [this] { compute(); });
    connect(bootCheck, &QCheckBox::toggled, this, [this] { bootCheckChange(); });

    TMSFMXProgressBar1 = addprogressbar();
    resize(640, 460);
}

void TunisummaryForm::execute() {
    if (processing)
        return;
    TcolumnsP selected;
    if (!readcolumns(selected, true))
        return;
    if (selected->numcolumns == 0) {
        showerror(QStringLiteral("No data selected"));
        return;
    }
    // The old columns are replaced only after the new ones were read and found not empty, so a
    // refused selection leaves the window's data as it was.
    columns = std::move(selected);
    show();
    compute();
}

void TunisummaryForm::bootCheckChange() {
    // The box stays usable during a bootstrap, which must not be started twice.
    if (!processing)
        compute();
}

// Repeated calls with the same value are allowed: the tests of processing keep beginprocessing and
// endprocessing paired, although compute sets the busy state for each bootstrapped column and
// clears it once, even after a run without bootstrap.
void TunisummaryForm::setbusy(bool busy) {
    closeButton->setEnabled(!busy);
    Button1->setEnabled(!busy);
    TMSFMXProgressBar1->setValue(0);
    TMSFMXProgressBar1->setVisible(busy);
    if (busy && !processing)
        beginprocessing();
    else if (!busy && processing)
        endprocessing();
}

void TunisummaryForm::compute() {
    if (!columns || processing)
        return;
    const bool boot = bootCheck->isChecked();
    const Tbootmethod method = static_cast<Tbootmethod>(bootComb->currentIndex());
    int32_t B = 0;
    // A count that is not a whole number of at least one ends the run after its message; the
    // table keeps what it showed.
    if (boot && !readinteger(bootnEdit->text(), B))
        return;
    if (boot && B < 1) {
        showerror(QStringLiteral("Bootstrap N must be at least 1"));
        return;
    }
    const int numcolumns = columns->numcolumns;
    univarGrid->beginupdate();
    univarGrid->clear();
    for (int r = 1; r <= URROWS; ++r)
        univarGrid->setcell(0, r, QString::fromLatin1(rowlabels[r]));
    // Column 0 holds the row labels, so two data columns need 3 grid columns, or 7 with their
    // limits.
    univarGrid->setcolcount(boot ? 3 * numcolumns + 1 : numcolumns + 1);

    // Becomes null when the window is destroyed while events run; from then on no member may be
    // touched.
    QPointer<TunisummaryForm> self(this);
    const Tbootprogress progress = [self](int percent) {
        if (!self)
            return false;
        self->TMSFMXProgressBar1->setValue(percent);
        QCoreApplication::processEvents();
        return !self.isNull();
    };

    for (int i = 1; i <= numcolumns; ++i) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(i - 1)];
        TarrayD x = presentvalues(col);
        // The values start at index 1, so the size counts one unused element.
        const int n = static_cast<int>(x.size()) - 1;
        heapsort(n, x);
        // With limits each data column takes three grid columns: i = 2 starts at 3 * 2 - 2 = 4,
        // and its limits go to 5 and 6.
        const int d = boot ? 3 * i - 2 : i;
        univarGrid->setcell(d, 0, QString::fromStdString(col.name));
        univarGrid->setcell(d, urN, QString::number(n));
        if (boot) {
            univarGrid->setcell(d + 1, 0, QStringLiteral("Lower conf."));
            univarGrid->setcell(d + 2, 0, QStringLiteral("Upper conf."));
            univarGrid->setcell(d + 1, urN, QString::number(n));
            univarGrid->setcell(d + 2, urN, QString::number(n));
        }
        // A column without values (a "String" column, an empty group) has only its count.
        if (n == 0)
            continue;
        const Tunistats st = unistatistics(x);
        for (int r = urMin; r <= URROWS; ++r)
            univarGrid->setcell(d, r, fmt(st[r]));
        if (!boot)
            continue;

        setbusy(true);
        Tbootlimits limits;
        bool done = false;
        try {
            done = bootstraplimits(x, B, method, limits, progress);
        } catch (const std::bad_alloc&) {
            // A count too large for the replicate arrays.
            if (self)
                showerror(QStringLiteral("Out of memory"));
        }
        if (!self)
            return; // the window went away while events ran
        // The window still exists here, so the run ended through the memory error. The statistics
        // already written stay, later columns are left out, and the lines after the loop still end
        // the update and the busy state.
        if (!done)
            break;
        // Starts at the sum because the minimum and maximum have no bootstrap limits.
        for (int r = urSum; r <= URROWS; ++r) {
            univarGrid->setcell(d + 1, r, fmt(limits.lower[r]));
            univarGrid->setcell(d + 2, r, fmt(limits.upper[r]));
        }
    }
    univarGrid->endupdate();
    setbusy(false);
}
