// The window "FIR filter": a lowpass, highpass, bandpass or bandstop filter with symmetric taps
// designed by the Parks-McClellan method, its frequency and impulse responses, and one column
// filtered by it on request.
#pragma once

#include "analyses/timeseries/firfilter.h"
#include "app/analysisform.h"
#include "numlib/records.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TresultGrid;

class TfilterForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TfilterForm(QWidget* owner);

    void execute();
    void computeFilter();
    void filterData();
    void columnsplot();
    void fillgrid();

    TcolumnsP columns;
    Tcolumn* col1 = nullptr;
    int ndata = 0;
    TarrayD vec, vecout; // 1..ndata
    int tapn = 67;
    double startfreq = 0, endfreq = 0.1, transition = 0.02;
    // The filter in use: taps h[0..], response hspec[1..specN]; filterfailed when its exchange did
    // not converge.
    TarrayD h, hspec;
    int specN = 0;
    bool filterfailed = false;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox *filtertypeCombo = nullptr, *plotCombo = nullptr;
    QDoubleSpinBox *fromSpin = nullptr, *toSpin = nullptr, *transSpin = nullptr;
    QSpinBox* tapsSpin = nullptr;
    QPushButton* applyButton = nullptr;
    QCheckBox* flipCheck = nullptr;
    TresultGrid* numbersGrid = nullptr;

private:
    void designchange();
};
