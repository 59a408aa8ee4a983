// The window "Remove size from distances": removes the size component from measured distances by
// Burnaby's projection (raw or log values) or by allometric adjustment to the first column.
#pragma once

#include <QWidget>

#include "numlib/records.h"

class QPushButton;
class QRadioButton;
class TmainForm;

class TremsizedistForm : public QWidget {
    Q_OBJECT
public:
    explicit TremsizedistForm(QWidget* owner = nullptr);
    ~TremsizedistForm() override;

    // Takes the selection (missing cells filled with column means) and shows the window; nothing
    // more when it cannot be read.
    void execute();
    // Transforms with the checked method, then closes the window (also after a message).
    void computeButtonClick();
    // Transforms the block and writes it back; a refused block is left as it was.
    void burnaby();

    TmyarrayP arr;
    QRadioButton *RadioIsoBurnaby = nullptr, *RadioAlloBurnaby = nullptr, *RadioAlloStandard = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

private:
    // Reads the selection and prepares the window; false after a refusal (with its message).
    bool takeselection();
    TmainForm* main = nullptr;
};
