// The window "Simple smoothers": one column smoothed by moving average, Gaussian kernel, moving
// median, AR1 (exponential), Savitzky-Golay of order 2 or 4, or non-local means.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TresultGrid;

class TsmoothForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsmoothForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void fillgrid();
    void lambdaEditChange();

    TcolumnsP columns;
    Tcolumn* col1 = nullptr;
    int ndata = 0;
    TarrayD vec, vecout; // 1..ndata
    // The last Lambda value that was a number.
    double lambda = 1;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* filtertypeCombo = nullptr;
    QSpinBox* avnSpin = nullptr;
    QDoubleSpinBox* alphaSpin = nullptr;
    QLineEdit* lambdaEdit = nullptr;
    QLabel *avnLabel = nullptr, *alphaLabel = nullptr, *lambdaLabel = nullptr;
    QCheckBox *origCheck = nullptr, *flipCheck = nullptr;
    TresultGrid* numbersGrid = nullptr;

private:
    // The "Points:" value, odd: an even value typed in becomes the next odd one (the one below at
    // the maximum), and the box shows it.
    int points();
};
