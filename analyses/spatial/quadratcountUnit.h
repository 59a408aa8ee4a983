// The window "Quadrat counts": Morisita's index of dispersion of a column of counts per quadrat,
// the variance-to-mean ratio with its F test, a permutation test, the uniform and clumped indices
// and the standardized Morisita index, as one result text.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TquadratcountForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TquadratcountForm(QWidget* owner);

    void execute();

    TresultText* quadcount_HTMLText = nullptr;
};
