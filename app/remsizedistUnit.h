// The window "Remove size from distances": removes the size component from measured distances by
// Burnaby's projection (raw or log values) or by allometric adjustment to the first column.
#pragma once

#include "app/transformform.h"
#include "numlib/records.h"

class QPushButton;
class QRadioButton;

class TremsizedistForm : public TtransformForm {
    Q_OBJECT
public:
    explicit TremsizedistForm(QWidget* owner = nullptr);
    ~TremsizedistForm() override;

    // Transforms with the checked method, then closes the window (also after a message).
    void computeButtonClick();
    // Transforms the block and writes it back; a refused block is left as it was.
    void burnaby();

    TmyarrayP arr;
    QRadioButton *RadioIsoBurnaby = nullptr, *RadioAlloBurnaby = nullptr, *RadioAlloStandard = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

private:
    // Reads the selection, missing cells filled with column means; false when it cannot be read
    // (with its message).
    bool takeselection() override;
};
