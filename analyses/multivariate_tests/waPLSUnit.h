// The window "WA-PLS": weighted-averaging partial least squares calibration of the environmental
// variable with 1 to 20 components, its apparent and leave-one-out errors and the reconstructions.
#pragma once

#include "analyses/multivariate_tests/wapls.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TwaPLSForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TwaPLSForm(QWidget* owner);

    // Takes and checks the selection, computes, draws and shows the window.
    void execute();
    // The full model and the leave-one-out fits with the number of components shown, and the grids.
    void compute();
    // Observed against fitted values of the full model.
    void plot_x_vs_xhat();

    TmyarrayP arr;
    TarrayDD Y, pal;
    TarrayD x, xhat, crossval, xpal;
    int ntax = 0, nmod = 0, npal = 0;
    bool computed = false;
    bool fullok = false; // the full model could be fitted

    QTabWidget* tabs = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QSpinBox* ncompSpin = nullptr;
    QLabel* r2Label = nullptr;
    QLabel* rmseLabel = nullptr;
    QLabel* rmsepLabel = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
};
