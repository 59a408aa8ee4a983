// The window "Transform landmarks": turns the selected 2D landmark set about its common centroid
// and optionally mirrors it, in place.
#pragma once

#include <QWidget>

#include "numlib/records.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class TmainForm;

class TlandtransForm : public QWidget {
    Q_OBJECT
public:
    explicit TlandtransForm(QWidget* owner = nullptr);
    ~TlandtransForm() override;

    // Takes the selection (missing cells filled with column means) and shows the window; nothing
    // more when it cannot be read.
    Q_INVOKABLE void execute();
    // Reads the arbitrary angle from rotEdit ("" and "-" are 0; an unreadable text keeps it).
    void rotEditChange();
    // Applies the rotation and flip to the grid, then closes the window.
    void computeButtonClick();

    TmyarrayP arr;
    double rotval = 0.0;
    QRadioButton *rot0Radio = nullptr, *rotm90Radio = nullptr, *rot90Radio = nullptr, *rot180Radio = nullptr,
                 *rotarbRadio = nullptr;
    QLineEdit* rotEdit = nullptr;
    QRadioButton *flipnoneRadio = nullptr, *fliptopRadio = nullptr, *flipleftRadio = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr;

private:
    TmainForm* main = nullptr;
};

// Fills the missing cells of a 2D landmark selection with column means; false after a message (and
// with arr released) when one of the first 2·(columns div 2) columns holds no value at all.
bool imputelandmarks(TmyarrayP& arr);
