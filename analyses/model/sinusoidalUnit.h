// The window "Sum-of-sinusoids fit": a constant plus one to eight sinusoids with given or searched
// periods fitted to two selected columns, with amplitudes, phases, fit statistics, the curve (or a
// line spectrum) and a table of residuals.
#pragma once

#include "analyses/model/regressionpanes.h"
#include "analyses/model/sinusoidal.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TresultGrid;

class TsinusoidalForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsinusoidalForm(QWidget* owner);

    void execute();
    void compute();
    void search(int k);
    void enablepartials();
    void columnsplot();
    void fillgrid();

    Txypairs pairs; // vec1, vec2, n, minx, maxx
    int err = 0;
    int numharms = 1;
    Tsinperiods pers{};
    // The model of the last completed computation: redraws during a computation read only it.
    Tsinmodel model;
    // The model being computed.
    Tsinmodel working;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox *plotCombo = nullptr, *phaseCombo = nullptr, *nCombo = nullptr;
    QCheckBox* periodCheck = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* numberlabels[9] = {};
    QLabel* amplitudelabels[9] = {}; // a1Label … a8Label
    QLabel* phaselabels[9] = {};     // p1Label … p8Label
    QLineEdit* periodedits[9] = {};  // Edit1 … Edit8
    QLabel *constLabel = nullptr, *chi2Label = nullptr, *akaikeLabel = nullptr, *r2Label = nullptr, *pLabel = nullptr;
    QProgressBar* AniIndicator1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

private:
    void setbusy(bool busy);
};
