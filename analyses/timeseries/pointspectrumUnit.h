// The window "Point events spectrum": periodicity in a sequence of event times by the mean
// resultant length of their phases over 500 trial periods, with a 95% level from 1000 simulated
// gamma renewal sequences computed in a background task.
#pragma once

#include "analyses/timeseries/pointspectrum.h"
#include "analyses/timeseries/spectraltaskform.h"

class QCheckBox;
class QProgressBar;
class QRadioButton;

class TpointspectrumForm : public TspectraltaskForm {
    Q_OBJECT
public:
    explicit TpointspectrumForm(QWidget* owner);
    ~TpointspectrumForm() override;

    void execute();
    // Starts the spectrum with the current options; nothing while one runs.
    void compute();
    void columnsplot() override;
    void filltable();

    // The event times, ascending.
    TarrayD vec;
    int N = 0;
    int specN = 0; // 500 once computed
    Tpointspectrum res;

    QCheckBox *phaseCheck = nullptr, *sigCheck = nullptr, *wrapCheck = nullptr;
    QRadioButton *gamma1Radio = nullptr, *gamma2Radio = nullptr, *gamma3Radio = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
};
