// The window "Mann-Kendall trend test": one series tested for a monotonic trend, with a verdict at
// the 0.05 level.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TmannkendallForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmannkendallForm(QWidget* owner);

    void execute();

    TresultText* TMSFMXHTMLText1 = nullptr;
};
