// The window "Lomb periodogram": the Lomb-Scargle periodogram of one series, evenly or unevenly
// sampled, computed in a background task, with its p = 0.01 and p = 0.05 levels, the peak and the
// table of powers.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QLabel;
class QProgressBar;
class QTabWidget;
class Tbackgroundtask;
class TresultGrid;

class TspectralForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TspectralForm(QWidget* owner);
    ~TspectralForm() override;

    // Reads the selection and starts the computation; does nothing while one runs.
    void execute();
    void columnsplot();
    void fillgrid();

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QLabel *fLabel = nullptr, *powLabel = nullptr, *pLabel = nullptr, *Label001 = nullptr, *Label005 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QProgressBar* TMSFMXProgressBar1 = nullptr;

    // The last result.
    TarrayD px2, py2;
    double sig001 = 0, sig005 = 0;
    int nout = 0;

private:
    void completion(bool cancelled);
    Tbackgroundtask* task = nullptr;
    // What the task reads and writes; the window's fields take the results at completion.
    struct Tlombrun {
        TarrayD t, y, px, py;
        int n = 0, nout = 0, jmax = 1;
        double prob = 0, sig001 = 0, sig005 = 0;
        bool outofmemory = false;
    } run;
};
