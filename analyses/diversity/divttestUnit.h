// The window "Diversity t tests": the Shannon and Simpson indices of two samples compared by t
// tests, as one result text.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TdivttestForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TdivttestForm(QWidget* owner);

    // Reads two selected columns, tests them and shows the window; refused selections leave the
    // window hidden.
    void execute();

    TresultText* TMSFMXHTMLText1 = nullptr;
};
