// The window "Wavelets for unequally spaced data": the weighted wavelet Z-transform of a series of
// (time, value) pairs over a grid of time shifts and frequencies, computed in a background task,
// shown as an image with the cone of influence and as a table.
#pragma once

#include "analyses/timeseries/spectraltaskform.h"
#include "numlib/types.h"

class QCheckBox;
class QProgressBar;

class TwaveletUnequalForm : public TspectraltaskForm {
    Q_OBJECT
public:
    explicit TwaveletUnequalForm(QWidget* owner);
    ~TwaveletUnequalForm() override;

    void execute();
    // Sets up the grids and starts the transform; nothing while one runs.
    void compute();
    void columnsplot() override;
    void fillgrid();

    // The usable pairs sorted by time, the values detrended.
    TarrayD dt, dx;
    int numdat = 0;
    QString timename;
    TarrayD tau, freq, coi;
    int ntau = 0, nfreq = 0;
    double dtstep = 0, dcon = 0;
    // Z at [τ index][frequency index] of the last finished run.
    TarrayDD all;

    QCheckBox* coiCheck = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;
};
