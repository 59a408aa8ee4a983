// The window "Confidence interval on count ratio": parametric and bootstrap 95% intervals of
// (a + c)/(b + c) for three typed counts.
#pragma once

#include "app/analysisform.h"

class QLineEdit;
class TresultText;

class TcountratioForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TcountratioForm(QWidget* owner);
    void execute();
    void computeButtonClick();
    // Reads the three edits and writes the result text.
    void compute();

    QLineEdit *aEdit = nullptr, *bEdit = nullptr, *cEdit = nullptr;
    QPushButton* computeButton = nullptr;
    TresultText* p_HTMLText = nullptr;
};
