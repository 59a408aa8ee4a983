// The window "Point events": event times tested for a Poisson process (waiting times) and for a
// trend in their density (Laplace test), each with a Monte Carlo probability.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"

class TresultText;

class TpointeventsForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TpointeventsForm(QWidget* owner);

    void execute();
    void compute();

    TcolumnsP columns;
    Tcolumn* col1 = nullptr;
    TarrayD vec; // the present event times, sorted, from 1
    int N = 0;

    TresultText* TMSFMXHTMLText1 = nullptr;
};
