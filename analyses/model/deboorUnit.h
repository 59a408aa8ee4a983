// The window "Smoothing spline": a cubic smoothing spline through x-y points with standard errors
// of y, its smoothing factor set by hand or by leave-one-out cross-validation, values at given
// abscissae, and a bootstrap band of the curve.
#pragma once

#include "analyses/model/deboor.h"
#include "app/analysisform.h"

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TresultGrid;

class TdeboorForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TdeboorForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void fillgrid();
    void bootstrap();
    void computeButtonClick();
    void crossvalButtonClick();
    void bootstrapButtonClick();

    int ncols = 0;
    Tsplinedata data;           // points, merged points and interpolation abscissae
    QStringList names, symbols; // of the points' rows, entry i - 1 for point i
    TarrayCol colours;          // 1..npoints
    QString xname, yname;
    Tsplinecore core;            // ilo, err and the fit's work space
    Tsplinecurve fit;            // the current curve (n = 0 before the first fit)
    TarrayD expy, interpy, diff; // the curve at x, at the interpolation abscissae, differences
    double agterbergSF = 1;
    bool haveboot = false;
    Tsplineboot boot;
    Tnormalstate normal; // iset, gset

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QLineEdit* smoothEdit = nullptr;
    QPushButton *computeButton = nullptr, *crossvalButton = nullptr, *bootstrapButton = nullptr;
    QCheckBox *monotoneCheck = nullptr, *labelsCheck = nullptr, *pointsCheck = nullptr, *flipCheck = nullptr,
              *errorbarCheck = nullptr, *confCheck = nullptr;
    TresultGrid *TMSFMXGrid1 = nullptr, *TMSFMXGrid2 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
};
