// The window "Generalized linear model": one predictor, four error distributions and four link
// functions fitted by iteratively reweighted least squares, with the mean curve over the points,
// the coefficients, the dispersion, the log likelihood and the likelihood-ratio test of the slope.
#pragma once

#include "analyses/model/glim.h"
#include "analyses/model/regressionpanes.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QTabWidget;
class TresultText;

class TglimForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TglimForm(QWidget* owner);

    void execute();
    void compute();
    void columnsplot();
    // The link box changed: computes, unless the change was made by compute itself.
    void linkComboChange();

    Txypairs pairs; // vec1, vec2, N, minx and maxx
    int err = 0;
    bool notrig = false;
    int computations = 0; // fits attempted (each run of compute that passed the data checks)
    // The model and coefficients of the last successful fit, which the graph draws.
    Tglimmodel fitted;
    double b = 0, a = 0;
    bool hasfit = false;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox *distribCombo = nullptr, *linkCombo = nullptr;
    QCheckBox *labelsCheck = nullptr, *flipCheck = nullptr;
    TresultText* stats_HTMLText = nullptr;
};
