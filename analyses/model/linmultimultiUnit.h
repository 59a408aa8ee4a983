// The window "Multivariate multiple linear regression": several dependent variables (the first
// columns, their number typed by the user) on the other columns, with the overall MANOVA, tests of
// each independent and each dependent variable, and the coefficients of every dependent variable.
#pragma once

#include "app/analysisform.h"

class QLabel;
class TresultGrid;

class TlinmultimultiForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TlinmultimultiForm(QWidget* owner);

    void execute();
    void compute();

    TmyarrayP arr;
    int depn = 0, n = 0, p = 0;
    int err = 0;

    QLabel *lambdaLabel = nullptr, *FLabel = nullptr, *df1Label = nullptr, *df2Label = nullptr, *pregLabel = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
};
