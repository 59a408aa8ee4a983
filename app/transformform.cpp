#include "app/transformform.h"

#include "app/mainUnit.h"

TtransformForm::TtransformForm(QWidget* owner, const QString& caption) : QWidget(owner, Qt::Window) {
    main = qobject_cast<TmainForm*>(owner);
    if (!main)
        main = mainForm;
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
}

void TtransformForm::execute() {
    if (takeselection()) {
        show();
        raise();
    } else {
        // An open window keeps no stale data: it closes with the refused selection.
        close();
    }
}
