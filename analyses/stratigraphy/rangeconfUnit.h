// The window "Confidence interval on stratigraphic range": classical confidence intervals on the
// end points of a range from the number of fossil horizons and the oldest and youngest occurrence,
// at 80, 95 and 99 % for each end and for the whole range. It reads no data from the grid.
#pragma once

#include "app/analysisform.h"

class QLineEdit;
class TresultText;

class TrangeconfForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TrangeconfForm(QWidget* owner);

    // Shows the window; nothing is computed.
    void execute();
    // Reads the three values and writes the result text (or the message for an invalid value).
    void computeButtonClick();

    QLineEdit* NEdit = nullptr;
    QLineEdit* x1Edit = nullptr;
    QLineEdit* x2Edit = nullptr;
    QPushButton* computeButton = nullptr;
    TresultText* p_HTMLText = nullptr;
};
