// The frame of the small transform windows that write into the main window's grid: a top-level
// window freed when closed, and the main window it reads from and writes into (its owner, or the
// program's main window).
#pragma once

#include <QWidget>

class TmainForm;

class TtransformForm : public QWidget {
    Q_OBJECT
public:
    TtransformForm(QWidget* owner, const QString& caption);

    // Takes the selection and shows the window; a refused selection closes it, so that an open
    // window keeps no stale data.
    void execute();

protected:
    // Reads the selection and prepares the window; false after a refusal (with its message).
    virtual bool takeselection() = 0;
    TmainForm* main = nullptr;
};
