// The window "Autocorrelation": the autocorrelation function of every selected column, each its
// own curve, with an optional 95% band, and the values in a table.
#pragma once

#include "analyses/timeseries/correlogramform.h"

class TautocorrForm : public TcorrelogramForm {
    Q_OBJECT
public:
    explicit TautocorrForm(QWidget* owner);

    void execute();
    // False (after "Zero variance in column") when a column's present values all agree; the
    // results and the selection then stay as they were.
    bool compute(TcolumnsP& selection);
    void columnsplot() override;
    void filltable();

    TarrayDD cvec2, confvec2; // [lag + 1][column], from 1
    TarrayI clengths;         // lags of each column, from 1
    bool err = false;
    int cmax = 0;
};
