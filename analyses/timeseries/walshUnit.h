// The window "Walsh-Hadamard transform": the sequency power spectrum of one 0/1 series and its
// strongest sequency.
#pragma once

#include "analyses/timeseries/walsh.h"
#include "app/analysisform.h"

class QLabel;
class QTabWidget;
class TresultGrid;

class TwalshForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TwalshForm(QWidget* owner);

    void execute();
    void compute();
    void filltable();
    void columnsplot();

    // The present values of the column in row order (1..n).
    TarrayD vec;
    int n = 0;
    Twalshresult res;

    QTabWidget* TabControl1 = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    QLabel *fLabel = nullptr, *powLabel = nullptr;
    TresultGrid* numbersGrid = nullptr;
};
