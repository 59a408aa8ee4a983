// The window "Runs test": a series tested for randomness by its runs (binary data, runs about the
// mean, or runs up and down), with the normal approximation and a Monte Carlo probability.
#pragma once

#include "app/analysisform.h"
#include "numlib/records.h"

class QRadioButton;
class TresultText;

class TrunsForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TrunsForm(QWidget* owner);

    void execute();
    void compute();

    TcolumnsP columns;
    Tcolumn* col1 = nullptr;
    TarrayD vec; // the present values in row order, from 1
    int N = 0;

    QRadioButton *noneRadio = nullptr, *meanRadio = nullptr, *diffRadio = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;
};
