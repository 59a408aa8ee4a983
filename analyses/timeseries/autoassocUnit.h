// The window "Autoassociation": the correlogram of a sequence of nominal states with chi-square
// p values, or with the exhaustive "No repetitions" test, computed in a background task.
#pragma once

#include "analyses/timeseries/autoassoc.h"
#include "analyses/timeseries/correlogramform.h"

class QLabel;

class TautoassocForm : public TcorrelogramForm {
    Q_OBJECT
public:
    explicit TautoassocForm(QWidget* owner);
    ~TautoassocForm() override;

    void execute();
    // Starts the background computation: the exhaustive test when "No repetitions" is checked,
    // the chi-square test otherwise.
    void compute();
    void columnsplot() override;
    void filltable();

    Tcolumn* col1 = nullptr;
    int n = 0, cn = 0;
    // The last completed results (the task computes into its own copy).
    Tautoassoc results;

    QLabel* expLabel = nullptr;
    QCheckBox* norepCheck = nullptr;

protected:
    void setbusy(bool busy) override;
    // A close request during a computation cancels it, then the window closes.
    void closeEvent(QCloseEvent* event) override;
};
