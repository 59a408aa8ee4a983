/*
 * Offers three ways of taking size out of a block of distances and writes the result back into the
 * main grid. The selection goes into arr first, with its gaps filled; burnaby then works on that
 * block and reaches the document only after the transformation has succeeded. arr belongs to the
 * window and is freed with it.
 */
#include "app/remsizedistUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gridwrite.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/transforms.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"

TremsizedistForm::TremsizedistForm(QWidget* owner)
    : TtransformForm(owner, QStringLiteral("Remove size from distances")) {
    auto* box = new QGroupBox(QStringLiteral("Method"), this);
    auto radio = [box](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RadioIsoBurnaby = radio("RadioIsoBurnaby", QStringLiteral("Isometric Burnaby"));
    RadioAlloBurnaby = radio("RadioAlloBurnaby", QStringLiteral("Allometric Burnaby"));
    RadioAlloStandard = radio("RadioAlloStandard", QStringLiteral("Allometric vs. standard"));
    // Radio buttons with the same parent exclude one another, so with one checked from the start
    // there is always a method to read.
    RadioIsoBurnaby->setChecked(true);
    auto* boxlayout = new QVBoxLayout(box);
    boxlayout->addWidget(RadioIsoBurnaby);
    boxlayout->addWidget(RadioAlloBurnaby);
    boxlayout->addWidget(RadioAlloStandard);

    // addactionbuttons sets computeButton and closeButton, so it has to run before the connect
    // below uses one of them.
    QHBoxLayout* buttons = addactionbuttons(this, QStringLiteral("OK"), computeButton, closeButton);
    connect(computeButton, &QPushButton::clicked, this, &TremsizedistForm::computeButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
}

TremsizedistForm::~TremsizedistForm() { freearray(arr); }

bool TremsizedistForm::takeselection() {
    // The order matters: column means can be filled in only once getarray has put the selection
    // into arr.
    return main && main->getarray(arr, false) && imputecolumns(arr, arr->numcolumns);
}

void TremsizedistForm::computeButtonClick() {
    burnaby();
    close();
}

void TremsizedistForm::burnaby() {
    if (!main || !arr)
        return;
    const Tsizemethod method = RadioAlloStandard->isChecked()  ? Tsizemethod::allostandard
                               : RadioAlloBurnaby->isChecked() ? Tsizemethod::alloburnaby
                                                               : Tsizemethod::isoburnaby;
    const int n = arr->numrows, m = arr->numcolumns;
    // The covariance of a single row is undefined (divisor n − 1).
    if (method != Tsizemethod::allostandard && n < 2) {
        showerror(QStringLiteral("At least two rows must be selected"));
        return;
    }
    TarrayDD a = arr->arr;
    // A refusal returns before writeback, so the document is not touched.
    if (!removesize(a, n, m, method)) {
        showerror(QStringLiteral("Can not log-transform zero or negative values"));
        return;
    }
    Tdocument& doc = main->document();
    main->maingrid()->endediting();
    writeback(doc, [&] { writeblock(doc, *arr, a, {n, 1, m, 7}); });
}
