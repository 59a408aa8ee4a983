// The window "Short-time Fourier transform": the spectrogram of one evenly spaced series over
// position and frequency, with a classical or a multitaper window, as an image and a table.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QComboBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class TresultGrid;

class TstftForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TstftForm(QWidget* owner);

    void execute();
    // The spectrogram with the current window and window size; lets pending events run every 200
    // positions. Does nothing while it runs.
    void compute();
    void columnsplot();
    void fillgrid();

    // The series (gap-filled, detrended), its length, the last accepted window size and the bins.
    TarrayD vec;
    int npoints = 0, winsize = 32, nbins = 0;
    TarrayDD powmatrix;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QComboBox *winCombo = nullptr, *winsizeCombo = nullptr;
    QPushButton* computeButton = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

private:
    void setcontrols(bool enabled);
};
