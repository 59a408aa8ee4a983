// The window "Compositional data": replaces zeros in the selected compositions (one per row) and
// applies the additive, centred or isometric log-ratio transform in place.
#pragma once

#include <QWidget>

#include "numlib/records.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TmainForm;

class TcompositionalForm : public QWidget {
    Q_OBJECT
public:
    explicit TcompositionalForm(QWidget* owner = nullptr);
    ~TcompositionalForm() override;

    // Takes the selection and shows the window; a negative or missing value refuses it.
    void execute();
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
    // Reads the selection and prepares the window; false after a refusal (with its message).
    bool takeselection();
    TmainForm* main = nullptr;
    bool confirming = false;
};
