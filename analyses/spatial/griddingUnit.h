// The window "Gridding (spatial interpolation)": points (x, y, z) detrended by a plane, the
// semivariogram of the residuals with four models and a least-squares search, and grids by inverse
// distance, thin-plate spline, multiquadric or kriging (with its standard error), shown as a map and
// a table, with leave-one-out cross-validation. Compute runs on the user-interface thread with
// progress and pending events after every grid row.
#pragma once

#include "analyses/spatial/gridding.h"
#include "analyses/spatial/semivariogram.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class TresultGrid;

class TgriddingForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TgriddingForm(QWidget* owner);

    void execute();
    // Compute: false (after its message, with everything as it was) when a grid parameter is
    // refused or a system turns out singular.
    bool compute();
    void semicolumnsplot();
    void optimButtonClick();
    void columnsplot();
    void fillnumbers();
    void fillcrossval();

    QTabWidget* TabControl1 = nullptr;
    // Settings
    QRadioButton *inverseRadio = nullptr, *splineRadio = nullptr, *multiRadio = nullptr, *krigingRadio = nullptr;
    QLineEdit *NNEdit = nullptr, *columnEdit = nullptr, *rowEdit = nullptr;
    QCheckBox* crossvalCheck = nullptr;
    QPushButton* computeButton = nullptr;
    // Semivariogram
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* modelCombo = nullptr;
    QLineEdit *nuggetEdit = nullptr, *rangeEdit = nullptr, *scaleEdit = nullptr, *binsEdit = nullptr;
    QPushButton* optimButton = nullptr;
    QLabel* r2Label = nullptr;
    QRadioButton *semiRadio = nullptr, *countRadio = nullptr;
    // Plot
    TgraphPane* PaintBox2 = nullptr;
    QCheckBox *dataCheck = nullptr, *labelsCheck = nullptr, *contourCheck = nullptr, *convexCheck = nullptr;
    QGroupBox* mapGroup = nullptr;
    QRadioButton *valuesRadio = nullptr, *stdRadio = nullptr;
    // Numbers and cross validation
    TresultGrid *numbersGrid = nullptr, *crossvalGrid = nullptr;
    QLabel* mseLabel = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

    TmyarrayP arr;
    bool computed = false;
    Tgridpoints points; // arrM, arrx, arry, arrz (residuals), arrzorg, the trend b0, b1, b2
    TarrayD arrzjack;
    TarrayD dvec, svec, binsvec, bindvec, bincounts;
    TarrayD convexx, convexy;
    TarrayDD grd, varians;
    Tgridextent extent; // minx, maxx, miny, maxy of the grid drawn
    double maxxsemi = 0;
    Tvariogram semi; // semivarmodel, nugget, scale, range
    int numbins = 10;
    int M = 0, N = 0; // rows and columns of the grid last drawn

private:
    void lockcontrols(bool busy);
    QString rowname(int point) const;
};
