// The window "Tests for normal distribution": Shapiro-Wilk, Anderson-Darling, Lilliefors and
// Jarque-Bera for every selected sample (one column split by its groups), one table column each.
#pragma once

#include "app/analysisform.h"

class QLineEdit;
class TresultGrid;

class TnormalityForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TnormalityForm(QWidget* owner);

    // Takes the selected samples, computes and shows the window.
    void execute();
    // Tests every sample the window holds with the Monte Carlo N typed; false (after the
    // conversion message) when that is not a whole number.
    bool compute();

    TresultGrid* normGrid = nullptr;
    QLineEdit* permEdit = nullptr;
    QPushButton* Button1 = nullptr; // "Recompute"
    TcolumnsP columns;
};
