/*
 * Shows eight check boxes, four rules for rows and four for columns, and applies the ticked ones
 * to the main window's document. The constructor finds the main window and builds the controls,
 * and execute brings the window up. A click on Remove gathers the boxes into two rule sets, runs
 * the removal as one document update, saves the undo state and closes the window.
 */
#include "app/removenodataUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "app/removenodata.h"
#include "platform/buttonrow.h"

TremovenodataForm::TremovenodataForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // An owner that is not the main window is replaced by the global mainForm. That may be null
    // too, which is why computeButtonClick tests main again.
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(QStringLiteral("Remove uninformative rows/columns"));
    // Closing destroys the window, so it has to be created with new, and a caller must not keep
    // using its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);

    auto check = [this](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    allzerorowCheck = check("allzerorowCheck", QStringLiteral("All-zero rows"));
    allmissrowCheck = check("allmissrowCheck", QStringLiteral("All-missing rows"));
    singletonrowCheck = check("singletonrowCheck", QStringLiteral("Singleton rows"));
    constantrowCheck = check("constantrowCheck", QStringLiteral("Constant rows"));
    allzerocolumnCheck = check("allzerocolumnCheck", QStringLiteral("All-zero columns"));
    allmisscolumnCheck = check("allmisscolumnCheck", QStringLiteral("All-missing columns"));
    singletoncolumnCheck = check("singletoncolumnCheck", QStringLiteral("Singleton columns"));
    constantcolumnCheck = check("constantcolumnCheck", QStringLiteral("Constant columns"));
    QHBoxLayout* buttons = addactionbuttons(this, QStringLiteral("Remove"), computeButton, closeButton);
    connect(computeButton, &QPushButton::clicked, this, &TremovenodataForm::computeButtonClick);

    auto* boxes = new QGridLayout;
    // Both arrays list the rules in the same order, so each line of the layout pairs a row rule
    // with its column counterpart.
    QCheckBox* rows[] = {allzerorowCheck, allmissrowCheck, singletonrowCheck, constantrowCheck};
    QCheckBox* cols[] = {allzerocolumnCheck, allmisscolumnCheck, singletoncolumnCheck, constantcolumnCheck};
    for (int i = 0; i < 4; ++i) {
        boxes->addWidget(rows[i], i, 0);
        boxes->addWidget(cols[i], i, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Remove:"), this));
    layout->addLayout(boxes);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TremovenodataForm::execute() {
    show();
    raise();
}

void TremovenodataForm::computeButtonClick() {
    if (!main) {
        close();
        return;
    }
    Tdocument& doc = main->document();
    // The values are matched by position to the fields of Tremovalrules: all-zero, all-missing,
    // singleton, constant. Reordering those fields would silently swap the rules here.
    const Tremovalrules rows{allzerorowCheck->isChecked(), allmissrowCheck->isChecked(), singletonrowCheck->isChecked(),
                             constantrowCheck->isChecked()};
    const Tremovalrules columns{allzerocolumnCheck->isChecked(), allmisscolumnCheck->isChecked(),
                                singletoncolumnCheck->isChecked(), constantcolumnCheck->isChecked()};
    TmainGrid* grid = main->maingrid();
    doc.beginupdate();
    // Editing ends before anything is deleted, because the cell being edited may move or
    // disappear.
    grid->endediting();
    removeuninformative(doc, rows, columns);
    // The focus goes to the first data cell, as the cell that had it may no longer exist.
    grid->setfocusedcell(FIXEDCOLS, FIXEDROWS);
    doc.endupdate();
    // Saved after the removal, so the undo step is taken from the finished result. This and the
    // dirty flag follow every click, even with no box ticked.
    doc.undosave(false);
    doc.dirtyflag = true;
    main->syncselection();
    close();
}
