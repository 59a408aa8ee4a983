// The window "Box-Cox transformation": the power λ of the Box-Cox transform that maximises the
// likelihood of the pooled selected values, or one typed in, applied to the selected cells.
#pragma once

#include "app/transforms.h"
#include "app/transformform.h"
#include "numlib/records.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TboxcoxForm : public TtransformForm {
    Q_OBJECT
public:
    explicit TboxcoxForm(QWidget* owner = nullptr);
    ~TboxcoxForm() override;

    // Reads λ from lambdaEdit when it is confirmed ("" and "-" are 0; a refused text keeps λ).
    void lambdaEditChange();
    // Writes the transformed values into the cells they were read from, then closes the window.
    void computeButtonClick();
    void helpButtonClick();

    TcolumnsP columns;
    int cols = 0;
    Tboxcox data; // N, minval, vec, tvec
    double lambdaval = 0.0;
    QLineEdit* lambdaEdit = nullptr;
    QLabel* loglikeLabel = nullptr;
    QPushButton *computeButton = nullptr, *closeButton = nullptr, *helpButton = nullptr;

private:
    // Searches the optimal λ; refuses a selection that cannot be read or holds fewer than two
    // different values.
    bool takeselection() override;
    bool confirming = false;
};
