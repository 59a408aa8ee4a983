// The window "Multiple linear regression (1 dependent, n independent)": the first selected column
// fitted on the others by least squares, with R², the F test and the coefficient table.
#pragma once

#include "app/analysisform.h"

class QTabWidget;
class TresultGrid;
class TresultText;

class TlinmultipleForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TlinmultipleForm(QWidget* owner);

    // Takes the selection, refuses or computes, shows the window.
    void execute();
    // The regression and both result panes.
    void compute();

    TmyarrayP arr; // the selection, missing values replaced by column means
    int n = 0, p = 0;
    int error = 0;

    QTabWidget* TabControl1 = nullptr;
    TresultText* stat_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
};
