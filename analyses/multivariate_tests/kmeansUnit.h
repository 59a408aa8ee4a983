// The window "K-means clustering": the cluster number of each selected row, for a number of
// clusters asked for when the window opens.
#pragma once

#include "app/analysisform.h"

class TresultGrid;

class TkmeansForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TkmeansForm(QWidget* owner);

    void execute();
    // The k-means run and the grid.
    void compute();

    TresultGrid* kmeansGrid = nullptr;
    TmyarrayP arr;
    int nc = 0, n = 0, d = 0;
};
