/*
 * Replaces zeros in a selected block of compositions and writes the log-ratio transformed values
 * back into the grid. takeselection reads the block into arr and notes in haszero whether a zero
 * occurs, zeroEditChange keeps zeroval in step with the field, and computeButtonClick passes both
 * to compositional with the checked transform. A selection has to be taken before the button is
 * pressed: with a null arr the click just closes the window.
 */
#include "app/compositionalUnit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/gridwrite.h"
#include "app/helpUnit.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/transforms.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

TcompositionalForm::TcompositionalForm(QWidget* owner) : TtransformForm(owner, QStringLiteral("Compositional data")) {
    auto* box = new QGroupBox(QStringLiteral("Transform"), this);
    // The three buttons get the same parent, box, and Qt makes radio buttons of one parent
    // exclusive, so checking one clears the others.
    auto radio = [box](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    alrRadio = radio("alrRadio", QStringLiteral("Additive logratio (ALR)"));
    clrRadio = radio("clrRadio", QStringLiteral("Center logratio (CLR)"));
    ilrRadio = radio("ilrRadio", QStringLiteral("Isometric logratio (ILR)"));
    alrRadio->setChecked(true);
    auto* boxlayout = new QVBoxLayout(box);
    boxlayout->addWidget(alrRadio);
    boxlayout->addWidget(clrRadio);
    boxlayout->addWidget(ilrRadio);

    zeroval = 0.01;
    zeroEdit = new QLineEdit(formatg(zeroval, 15), this);
    zeroEdit->setObjectName(QStringLiteral("zeroEdit"));
    zeroEdit->setFixedWidth(80);
    connect(zeroEdit, &QLineEdit::editingFinished, this, &TcompositionalForm::zeroEditChange);
    auto* zerorow = new QHBoxLayout;
    zerorow->addWidget(new QLabel(QStringLiteral("Zero threshold"), this));
    zerorow->addWidget(zeroEdit);
    zerorow->addStretch(1);

    // Fills in the three button pointers, so it has to run before the connects below, which would
    // otherwise get null senders.
    QHBoxLayout* buttons =
        addactionhelpbuttons(this, QStringLiteral("Transform"), computeButton, closeButton, helpButton);
    connect(computeButton, &QPushButton::clicked, this, &TcompositionalForm::computeButtonClick);
    connect(helpButton, &QPushButton::clicked, this, &TcompositionalForm::helpButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(zerorow);
    layout->addLayout(buttons);
}

TcompositionalForm::~TcompositionalForm() { freearray(arr); }

bool TcompositionalForm::takeselection() {
    if (!main || !main->getarray(arr, false))
        return false;
    // The flag may still be set from an earlier selection, and the loop can set it but not clear
    // it.
    haszero = false;
    for (int i = 1; i <= arr->numrows; ++i)
        for (int j = 1; j <= arr->numcolumns; ++j) {
            const double x = arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            // A missing value is tested before the sign, so it gets its own message whatever
            // number stands for it.
            const char* refusal = x == MISSING ? "Missing values not supported"
                                  : x < 0.0    ? "Negative values not allowed for compositional data"
                                               : nullptr;
            if (refusal) {
                showerror(QString::fromLatin1(refusal));
                freearray(arr);
                return false;
            }
            haszero |= x == 0.0;
        }
    return true;
}

void TcompositionalForm::zeroEditChange() {
    // A message takes the focus from the field, which may confirm it once more meanwhile.
    if (confirming)
        return;
    const QScopedValueRollback<bool> busy(confirming, true);
    double v = 0.0;
    // Blank text sets the default and then leaves at the next test together with refused text,
    // which keeps the old zeroval. A number of 0 or below gets a message and keeps it too.
    const Ttyped typed = readtyped(zeroEdit->text(), v);
    if (typed == Ttyped::blank)
        zeroval = 0.01;
    if (typed != Ttyped::number)
        return;
    if (v <= 0.0)
        showerror(QStringLiteral("Zero threshold must be positive"));
    else
        zeroval = v;
}

void TcompositionalForm::computeButtonClick() {
    if (!main || !arr) {
        close();
        return;
    }
    const Tlogratio kind = ilrRadio->isChecked()   ? Tlogratio::ilr
                           : clrRadio->isChecked() ? Tlogratio::clr
                                                   : Tlogratio::alr;
    const int n = arr->numrows, D = arr->numcolumns;
    // The transform works on a, so after a failed replacement arr still holds the values as read
    // and the next try starts from them.
    TarrayDD a = arr->arr;
    // The result is 0 on success, else the failing row counted from 1. The names count from 0, so
    // a result of 3 looks up rownames[2].
    if (const int bad = compositional(a, n, D, kind, zeroval, haszero)) {
        // The window stays open so that a smaller threshold can be tried.
        showerror(QStringLiteral("Zero replacement fails in row ") +
                  QString::fromStdString(arr->rownames[static_cast<size_t>(bad - 1)]) +
                  QStringLiteral(": the zero threshold times the number of zeros must be below the row total"));
        return;
    }
    Tdocument& doc = main->document();
    // Cell editing ends before the block is written; an editor left open could later put its old
    // text over a transformed value.
    main->maingrid()->endediting();
    writeback(doc, [&] { writeblock(doc, *arr, a, {n, 1, D, 6}); });
    close();
}

void TcompositionalForm::helpButtonClick() { showhelp(this, QStringLiteral("vevadezi/compositional.htm")); }
