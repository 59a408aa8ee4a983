/*
 * Offers a Box-Cox power for the selected cells and writes the transformed values back.
 * takeselection reads the selection into columns, pools its values in data and leaves the best
 * power in lambdaval. lambdaEditChange can replace that power and refreshes the log likelihood
 * from the same pooled data. computeButtonClick then combines columns, data.minval and lambdaval,
 * so these must stay together until the window closes; without columns it only closes.
 */
#include "app/boxcoxUnit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include "app/gridwrite.h"
#include "app/helpUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

TboxcoxForm::TboxcoxForm(QWidget* owner) : TtransformForm(owner, QStringLiteral("Box-Cox transformation")) {
    lambdaEdit = new QLineEdit(this);
    lambdaEdit->setObjectName(QStringLiteral("lambdaEdit"));
    lambdaEdit->setFixedWidth(100);
    loglikeLabel = new QLabel(this);
    loglikeLabel->setObjectName(QStringLiteral("loglikeLabel"));
    loglikeLabel->setMinimumWidth(100);
    // The button members are null until this call sets them, so the connections below have to come
    // after it.
    QHBoxLayout* buttons =
        addactionhelpbuttons(this, QStringLiteral("Transform"), computeButton, closeButton, helpButton);
    connect(lambdaEdit, &QLineEdit::editingFinished, this, &TboxcoxForm::lambdaEditChange);
    connect(computeButton, &QPushButton::clicked, this, &TboxcoxForm::computeButtonClick);
    connect(helpButton, &QPushButton::clicked, this, &TboxcoxForm::helpButtonClick);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Lambda:"), this), 0, 0);
    fields->addWidget(lambdaEdit, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Log likelihood:"), this), 1, 0);
    fields->addWidget(loglikeLabel, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

TboxcoxForm::~TboxcoxForm() { freecolumns(columns); }

bool TboxcoxForm::takeselection() {
    if (!main || !main->getcolumns(columns))
        return false;
    cols = columns->numcolumns;
    // Starting from an empty Tboxcox keeps the values of an earlier selection out of the pool.
    data = Tboxcox{};
    // Values sit at vec[1] to vec[nall], so a column that has them holds at least nall + 1
    // entries.
    for (const TcolumnP& c : columns->columnlist)
        if (c->vec.size() > static_cast<size_t>(c->nall)) // "String" columns carry no values
            data.addvalues(c->vec, c->nall);
    data.applyshift();
    if (!data.searchable()) {
        showerror(QStringLiteral("Box-Cox needs at least two different values"));
        freecolumns(columns);
        return false;
    }
    // The notice comes after the check above, so a refused selection shows only the error.
    if (data.minval <= 0.0)
        showwarning(QStringLiteral("Adding ") + formatg(data.shift(), 15) +
                    QStringLiteral(" to avoid zero or negative input values"));
    double loglike = 0.0;
    lambdaval = data.optimizelambda(loglike);
    loglikeLabel->setText(formatg(loglike, 6));
    // setText does not emit editingFinished, so lambdaval keeps the full result of the search and
    // not the shortened text.
    lambdaEdit->setText(formatg(lambdaval, 6));
    return true;
}

void TboxcoxForm::lambdaEditChange() {
    // A message takes the focus from the field, which may confirm it once more meanwhile.
    if (confirming)
        return;
    // The guard resets the flag on every way out, the early returns included.
    const QScopedValueRollback<bool> busy(confirming, true);
    double v = 0.0;
    const Ttyped typed = readtyped(lambdaEdit->text(), v);
    if (typed == Ttyped::blank)
        lambdaval = 0.0;
    if (typed != Ttyped::number)
        return;
    // Both limits are themselves accepted. A refused value leaves lambdaval and the label as they
    // were.
    if (v < -4.0 || v > 4.0) {
        showerror(QStringLiteral("Lambda must be between -4 and 4"));
        return;
    }
    lambdaval = v;
    // func gives the negative log likelihood, hence the sign. With no values pooled there is
    // nothing to evaluate, but the power is still kept.
    if (data.N > 0)
        loglikeLabel->setText(formatg(-data.func(lambdaval), 6));
}

void TboxcoxForm::computeButtonClick() {
    if (main && columns) {
        Tdocument& doc = main->document();
        main->maingrid()->endediting();
        writeback(doc, [&] {
            for (const TcolumnP& c : columns->columnlist) {
                // The bounds are tested against the document as it is now, since columns was read
                // earlier.
                if (c->vec.size() <= static_cast<size_t>(c->nall) || c->colnum >= doc.colcount())
                    continue;
                for (int j = 1; j <= c->nall; ++j) {
                    const double x = c->vec[static_cast<size_t>(j)];
                    // Index 1 belongs to firstrow: with firstrow 2, j = 3 gives row 4.
                    const int row = c->firstrow + j - 1;
                    if (x == MISSING || row >= doc.rowcount())
                        continue;
                    // columns holds the values before the shift, so it is made here, moving the
                    // smallest value to 1: with minval -3, -3 becomes 1 and 2 becomes 6.
                    const double used = data.minval <= 0.0 ? x - data.minval + 1.0 : x;
                    doc.setcell(c->colnum, row, formatg(boxcoxvalue(used, lambdaval), 15));
                }
            }
        });
    }
    close();
}

void TboxcoxForm::helpButtonClick() { showhelp(this, QStringLiteral("vevadezi/boxcox.htm")); }
