// The window "REDFIT spectral analysis": the spectrum of an unevenly sampled series tested against
// red noise (AR(1)), with bias correction by simulation, chi-square and Monte Carlo levels and the
// runs test. execute loads the series; Compute computes.
#pragma once

#include <memory>

#include "analyses/timeseries/redfit.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QSpinBox;
class QTabWidget;
class QToolButton;
class TresultGrid;

class TredfitForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TredfitForm(QWidget* owner);
    ~TredfitForm() override;

    // Loads and checks the selected series and shows the window; computes nothing.
    void execute();
    // The computation of Compute; does nothing while one runs or before a series was loaded.
    void compute();
    void columnsplot();
    void fillgrid();

    // The estimator with the loaded series, and the last result.
    Tredfit est;
    Tredfitresult res;
    bool mctest = false;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* winCombo = nullptr;
    QSpinBox *ofacSpinBox = nullptr, *segSpinBox = nullptr;
    QCheckBox *monteCheck = nullptr, *AR1Check = nullptr;
    QCheckBox *chi80Check = nullptr, *chi90Check = nullptr, *chi95Check = nullptr, *chi99Check = nullptr,
              *chicritCheck = nullptr;
    QCheckBox *mc80Check = nullptr, *mc90Check = nullptr, *mc95Check = nullptr, *mc99Check = nullptr;
    QToolButton* linesExpander = nullptr; // "Significance lines"
    QPushButton* computeButton = nullptr;
    QLabel *tauLabel = nullptr, *bwLabel = nullptr, *alLabel = nullptr, *runsLabel = nullptr, *runsintLabel = nullptr;
    QLabel *redtestCaption = nullptr, *runsCaption = nullptr, *runsintCaption = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

private:
    void setinputs(bool enabled);
    void showruns();
};
