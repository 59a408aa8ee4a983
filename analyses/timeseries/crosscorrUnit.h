// The window "Cross correlation": the cross-correlation of two columns at negative and positive
// lags (at a positive lag the second column leads), with optional p values.
#pragma once

#include "analyses/timeseries/correlogramform.h"

class QLabel;

class TcrosscorrForm : public TcorrelogramForm {
    Q_OBJECT
public:
    explicit TcrosscorrForm(QWidget* owner);

    void execute();
    void columnsplot() override;
    void filltable();

    Tcolumn *col1 = nullptr, *col2 = nullptr;
    int n1 = 0, n2 = 0, cn = 0;
    TarrayD cvec, p; // entry e at lag e - cn - 1, from 1
    QLabel* lagLabel = nullptr;
};
