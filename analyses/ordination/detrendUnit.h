// The window of detrended correspondence analysis: four axes of a table of abundances, detrended
// by segments and rescaled or, without detrending, orthogonalised; the eigenvalues, the integer
// scores of the rows and columns on axes 1 to 3 and the scatter plot of axes 1 and 2 or 2 and 3.
#pragma once

#include "analyses/ordination/dca.h"
#include "analyses/ordination/ordinationform.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class TgraphPane;
class TresultGrid;

class TdetrendForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TdetrendForm(QWidget* owner);

    void execute();
    // The analysis of dcarr with the two options, ending with fillgrid.
    void compute();
    void fillgrid();
    void columnsplot();

    TmyarrayP arr;
    TarrayDD dcarr;
    int dcaM = 0, dcaN = 0;
    int err = 0;
    bool computed = false;
    dca::Tdcaresult res;

    QCheckBox* detrendCheck = nullptr;
    QSpinBox* MKSpin = nullptr;
    QLabel* segmentsLabel = nullptr;
    QLabel* e1Label = nullptr;
    QLabel* e2Label = nullptr;
    QLabel* e3Label = nullptr;
    QLabel* e4Label = nullptr;
    QCheckBox* axisCheck = nullptr;
    QCheckBox* rowsCheck = nullptr;
    QCheckBox* columnsCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
};
