// The window "F and t tests from entered parameters": the F test, Student's t test and Welch's t
// test from typed means, variances and sizes of two samples. Reads nothing from the grid.
#pragma once

#include "app/analysisform.h"

class QLineEdit;
class TresultText;

class TFandtForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TFandtForm(QWidget* owner);

    // Shows the window.
    void execute();
    // Reads, checks and evaluates the six entries; a complaint goes into the result pane.
    void computeButtonClick();

    QLineEdit* mean1Edit = nullptr;
    QLineEdit* var1Edit = nullptr;
    QLineEdit* N1Edit = nullptr;
    QLineEdit* mean2Edit = nullptr;
    QLineEdit* var2Edit = nullptr;
    QLineEdit* N2Edit = nullptr;
    QPushButton* computeButton = nullptr;
    TresultText* p_HTMLText = nullptr;
};

// The result text of the three tests from the typed entries (numbers in the locale's format), or
// the message for the first entry that is refused.
QString fandttext(const QString& mean1, const QString& var1, const QString& n1, const QString& mean2,
                  const QString& var2, const QString& n2);
