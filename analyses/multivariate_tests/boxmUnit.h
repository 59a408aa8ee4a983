// The window "Box's M test for equal var-covar": Box's M with its F approximation and a Monte
// Carlo test of 1999 label permutations, computed under an activity indicator.
#pragma once

#include "app/analysisform.h"

class QProgressBar;
class TresultText;

class TboxmForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TboxmForm(QWidget* owner);

    // Takes the selection, computes and shows the window; does nothing while the test runs.
    void execute();
    // The whole test; writes the result text at its end.
    void compute();

    TresultText* TMSFMXHTMLText1 = nullptr;
    QProgressBar* AniIndicator1 = nullptr;

    TmyarrayP arr;
    int n = 0; // rows
    int r = 0; // columns
    int g = 0; // groups
};
