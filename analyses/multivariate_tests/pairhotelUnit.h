// The window "Paired Hotelling's test": the rows of group 1 paired in row order with those of
// group 2, T² of the differences with its F test and, for at most 16 pairs, the exact p.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TpairhotelForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TpairhotelForm(QWidget* owner);

    // Takes the selection and computes; shows the window when no inversion failed.
    void execute();
    // The test; writes the result text and releases arr.
    void compute();

    TresultText* TMSFMXHTMLText1 = nullptr;

    TmyarrayP arr;
    int M = 0; // rows
    int N = 0; // columns
    int ma = 0, mb = 0;
    int err = 0;           // the inversion routine's error flag
    bool singular = false; // S is singular: no T², F or p
};
