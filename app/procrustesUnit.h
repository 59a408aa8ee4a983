// The window "Procrustes fit": superimposes the landmark configurations of the selected rows in
// place, with the options of a final rotation to the major axis, keeping the sizes and adding a
// column of centroid sizes.
#pragma once

#include <QWidget>

#include "numlib/records.h"

class QCheckBox;
class QPushButton;
class QRadioButton;
class TmainForm;

class TprocrustesForm : public QWidget {
    Q_OBJECT
public:
    explicit TprocrustesForm(QWidget* owner = nullptr);
    ~TprocrustesForm() override;

    // Takes the selection and shows the window; nothing more when it cannot be read.
    Q_INVOKABLE void execute();
    // Fits the stored selection and writes it back (or shows why not).
    void procrustes();
    // Runs the fit, then closes the window.
    void computeButtonClick();

    TmyarrayP arr;
    QRadioButton *Radio2D = nullptr, *Radio3D = nullptr;
    QCheckBox *majorCheck = nullptr, *rescaleCheck = nullptr, *addsizeCheck = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

private:
    TmainForm* main = nullptr;
};
