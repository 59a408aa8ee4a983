// The window "Polynomial fit": y = a0 + a1·x + … + ak·x^k of order 1 to 5 fitted to two selected
// columns, with the curve over the points, the fit statistics, the equation and the residuals.
#pragma once

#include "analyses/model/polynomial.h"
#include "analyses/model/regressionpanes.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class TresultGrid;
class TresultText;

// The equation with 4 significant digits, highest power first, each power written after its
// coefficient and followed by "+" when the next lower coefficient is not negative: 0.5x2-1.25x+3.
QString polyequation(const Tpolyresult& fit);

class TpolynomialForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TpolynomialForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    void fillgrid();

    Txypairs pairs; // vec1, vec2, N, minx and maxx of the selection
    int err = 0;
    int order = 2;
    Tpolyresult fit; // the coefficients a0..ak of the last successful fit
    QString equation;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QSpinBox* orderSpin = nullptr;
    QLabel *chi2Label = nullptr, *aiccLabel = nullptr, *r2Label = nullptr, *FLabel = nullptr, *pLabel = nullptr;
    QCheckBox *labelsCheck = nullptr, *flipCheck = nullptr;
    TresultText* stats_HTMLText = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
};
