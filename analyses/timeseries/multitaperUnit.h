// The window "Multitaper spectral analysis": the adaptive multitaper spectrum of one evenly sampled
// series with 3, 4 or 5 tapers, its harmonic F test and degrees of freedom, and a simple and a
// smoothed periodogram.
#pragma once

#include "analyses/timeseries/mtspectrum.h"
#include "app/analysisform.h"

class QCheckBox;
class QRadioButton;
class QTabWidget;
class TresultGrid;

class TmultitaperForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TmultitaperForm(QWidget* owner);

    void execute();
    // Computes with the chosen number of tapers; false (after the message, the earlier results
    // kept) when the series has fewer values than tapers.
    bool compute();
    void columnsplot();
    void filltable();

    // The present values of the column, in row order, detrended (1..num_points).
    TarrayD vec;
    int num_points = 0;
    Tmultitaperresult res;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QRadioButton *taper3Radio = nullptr, *taper4Radio = nullptr, *taper5Radio = nullptr;
    QCheckBox *multitaperCheck = nullptr, *simpleCheck = nullptr, *smoothCheck = nullptr, *FvaluesCheck = nullptr,
              *dofCheck = nullptr;
    TresultGrid* numbersGrid = nullptr;

private:
    int tapers() const;
    int shownK = 0; // the number of tapers of the results on view
    void checkchange(QCheckBox* box);
};
