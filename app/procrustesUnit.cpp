/*
 * Takes the selected landmark rows into a record, fits them and puts the result back into the main
 * window's sheet. execute must run first: it fills arr and shows the window only when the
 * selection could be read, and procrustes returns at once without a record. The option boxes are
 * read at the moment of the fit. OK runs the fit and closes the window, which also deletes it.
 */
#include "app/procrustesUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/landmarkgrid.h"
#include "app/landmarks.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/buttonrow.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

TprocrustesForm::TprocrustesForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Procrustes fit"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* dimbox = new QGroupBox(QStringLiteral("Dimensionality"), this);
    Radio2D = new QRadioButton(QStringLiteral("2D"), dimbox);
    Radio2D->setObjectName(QStringLiteral("Radio2D"));
    Radio3D = new QRadioButton(QStringLiteral("3D"), dimbox);
    Radio3D->setObjectName(QStringLiteral("Radio3D"));
    Radio2D->setChecked(true);
    auto* dimlayout = new QHBoxLayout(dimbox);
    dimlayout->addWidget(Radio2D);
    dimlayout->addWidget(Radio3D);
    majorCheck = new QCheckBox(QStringLiteral("Rotate to major axis"), this);
    majorCheck->setObjectName(QStringLiteral("majorCheck"));
    majorCheck->setChecked(true);
    rescaleCheck = new QCheckBox(QStringLiteral("Keep size (only translate+rotate)"), this);
    rescaleCheck->setObjectName(QStringLiteral("rescaleCheck"));
    addsizeCheck = new QCheckBox(QStringLiteral("Add size column"), this);
    addsizeCheck->setObjectName(QStringLiteral("addsizeCheck"));
    QHBoxLayout* buttons = addactionbuttons(this, QStringLiteral("OK"), computeButton, closeButton);
    connect(computeButton, &QPushButton::clicked, this, &TprocrustesForm::computeButtonClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dimbox);
    layout->addWidget(majorCheck);
    layout->addWidget(rescaleCheck);
    layout->addWidget(addsizeCheck);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

TprocrustesForm::~TprocrustesForm() { freearray(arr); }

void TprocrustesForm::execute() {
    if (!main || !main->getarray(arr, false))
        return;
    show();
    raise();
}

void TprocrustesForm::procrustes() {
    if (!main || !arr)
        return;
    Tprocrustesoptions options;
    options.dims = Radio3D->isChecked() ? 3 : 2;
    options.majoraxis = majorCheck->isChecked();
    options.keepsize = rescaleCheck->isChecked();
    TarrayD cs;
    // The fitted coordinates end up in arr itself, which writelandmarks reads below; cs receives
    // the sizes, indexed from 1 like the rows.
    const Tprocrustesstatus status = procrustesfit(arr->arr, arr->numrows, arr->numcolumns, options, cs);
    if (status != Tprocrustesstatus::Done) {
        const std::string text = procrustesmessage(status);
        // A status without a message text ends the fit quietly, with the sheet unchanged.
        if (!text.empty())
            showerror(QString::fromStdString(text));
        return;
    }
    Tdocument& doc = main->document();
    main->maingrid()->endediting();
    writeback(doc, [&] {
        int offset = 0;
        if (addsizeCheck->isChecked()) {
            doc.insertcols(FIXEDCOLS, 1);
            doc.writecell(FIXEDCOLS, 1, QStringLiteral("-"));
            doc.setcell(FIXEDCOLS, 2, QStringLiteral("Size"));
            for (int i = 1; i <= arr->numrows; ++i) {
                // Row i of the fit belongs to sheet row firstrow + i - 1, so with firstrow 3 the
                // second row is 4.
                const int row = arr->firstrow + i - 1;
                if (row < doc.rowcount())
                    doc.setcell(FIXEDCOLS, row, formatg(cs[static_cast<size_t>(i)], 7, 2));
            }
            // The new column stands before the data columns and pushes them one to the right, so
            // the landmarks must be written one column further on.
            offset = 1;
        }
        writelandmarks(doc, *arr, arr->numcolumns, 7, 2, offset);
    });
}

void TprocrustesForm::computeButtonClick() {
    procrustes();
    // The window closes after a refused fit too. WA_DeleteOnClose makes close schedule its
    // deletion, so a pointer to the window must not be used afterwards.
    close();
}
