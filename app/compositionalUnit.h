// The window "Compositional data": replaces zeros in the selected compositions (one per row) and
// applies the additive, centred or isometric log-ratio transform in place.
#pragma once

#include "app/transformform.h"
#include "numlib/records.h"

class QLineEdit;
class QPushButton;
class QRadioButton;

class TcompositionalForm : public TtransformForm {
    Q_OBJECT
public:
    explicit TcompositionalForm(QWidget* owner = nullptr);
    ~TcompositionalForm() override;

    // Reads the zero threshold when it is confirmed ("" and "-" are 0.01; a refused text keeps it).
    void zeroEditChange();
    // Transforms, writes the block back and closes the window.
    void computeButtonClick();
    void helpButtonClick();

    TmyarrayP arr;
    double zeroval = 0.01;
    bool haszero = false;
    QRadioButton *alrRadio = nullptr, *clrRadio = nullptr, *ilrRadio = nullptr;
    QLineEdit* zeroEdit = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr, *helpButton = nullptr;

private:
    // A negative or missing value refuses the selection.
    bool takeselection() override;
    bool confirming = false;
};
