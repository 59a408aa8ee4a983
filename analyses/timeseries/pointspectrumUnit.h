// The window "Point events spectrum": periodicity in a sequence of event times by the mean
// resultant length of their phases over 500 trial periods, with a 95% level from 1000 simulated
// gamma renewal sequences computed in a background task.
#pragma once

#include "analyses/timeseries/pointspectrum.h"
#include "analyses/timeseries/progresstaskform.h"

class QCheckBox;
class QProgressBar;
class QRadioButton;
class QTabWidget;
class TresultGrid;

class TpointspectrumForm : public TprogresstaskForm {
    Q_OBJECT
public:
    explicit TpointspectrumForm(QWidget* owner);
    ~TpointspectrumForm() override;

    void execute();
    // Starts the spectrum with the current options; nothing while one runs.
    void compute();
    void columnsplot();
    void filltable();

    // The event times, ascending.
    TarrayD vec;
    int N = 0;
    int specN = 0; // 500 once computed
    Tpointspectrum res;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QCheckBox *phaseCheck = nullptr, *sigCheck = nullptr, *wrapCheck = nullptr;
    QRadioButton *gamma1Radio = nullptr, *gamma2Radio = nullptr, *gamma3Radio = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    void setbusy(bool busy) override;
};
