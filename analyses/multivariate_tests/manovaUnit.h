// The window "MANOVA": one-way multivariate analysis of variance by Wilks' lambda and the Pillai
// trace, and the pairwise Hotelling tests between the groups of group column 1.
#pragma once

#include "analyses/multivariate_tests/manova.h"
#include "app/analysisform.h"

class QComboBox;
class QSpinBox;
class QTabWidget;
class TresultGrid;
class TresultText;

class TmanovaForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmanovaForm(QWidget* owner);

    // Takes the selection, computes and shows the window.
    void execute();
    // The summary and the pairwise tests with the current number of constraints.
    void compute_p();
    // The pair grid in the current mode.
    void fillstringgrid();
    void constraintSpinChange();
    void pairwiseComboChange();

    QTabWidget* TabControl1 = nullptr;
    QWidget* TabItemSummary = nullptr;
    QWidget* TabItemPairwise = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;
    QSpinBox* constraintSpin = nullptr;
    QComboBox* pairwiseCombo = nullptr;
    TresultGrid* pairGrid = nullptr;

    TmyarrayP arr;
    int m = 0, n = 0;     // rows and columns of arr
    Tmanovasetup setup;   // group means, eigenvalues and the pooled covariance inverse
    Tmanovaresult result; // the tests with the current constraints
};
