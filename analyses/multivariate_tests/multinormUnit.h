// The window "Multivariate normality tests": Mardia's skewness and kurtosis tests and the
// Doornik-Hansen omnibus test, optionally within the groups of group column 1.
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class TresultText;

class TmultinormForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmultinormForm(QWidget* owner);

    // Takes the selection and computes; shows the window when the computation succeeded.
    void execute();
    // The tests on the stored selection; on success writes the text and clears err.
    void compute();
    void groupCheckChange();

    TresultText* TMSFMXHTMLText = nullptr;
    QCheckBox* groupCheck = nullptr;

    TmyarrayP arr;
    int M = 0;             // rows
    int N = 0;             // columns
    int err = 0;           // 1 until a computation started by execute has succeeded
    bool computed = false; // the first computation of an execute has run
};
