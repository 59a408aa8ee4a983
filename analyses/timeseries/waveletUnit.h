// The window "Continuous wavelet transform": the scalogram of one evenly spaced series (power or
// real part over time and scale) with the cone of influence and the 5% significance contour
// against a red-noise background, the transform at one scale on the "Filter" tab, and the numbers.
#pragma once

#include "analyses/timeseries/wavelet.h"
#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class TresultGrid;

class TwaveletForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TwaveletForm(QWidget* owner);

    void execute();
    // Transforms vec with the current options and redraws everything.
    void compute();
    void columnsplot();
    void columnsplot2();
    void fillgrid();
    // "Recompute": reads the lag and the sample interval, then computes.
    void computeButtonClick();

    // The series (gap-filled, detrended) and its length.
    TarrayD vec;
    int npoints = 0;
    double lagval = 0, interval = 1;
    int err = 0;
    Twaveletresult res;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane *PaintBox1 = nullptr, *PaintBox2 = nullptr;
    QComboBox* basisCombo = nullptr;
    QCheckBox *powerCheck = nullptr, *linearCheck = nullptr, *coiCheck = nullptr, *sigCheck = nullptr,
              *filtcoiCheck = nullptr;
    QLabel *lagLabel = nullptr, *scaleLabel = nullptr, *logscaleLabel = nullptr;
    QLineEdit *lagEdit = nullptr, *intervalEdit = nullptr;
    QPushButton* computeButton = nullptr;
    QSlider* scaleTrack = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

private:
    // The options the shown result was computed with.
    bool shownpower = true;
};
