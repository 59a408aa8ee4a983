// The window "Diversity permutation test": eleven indices of two samples and a permutation p for
// each, from 9999 random tables with the observed taxon and sample totals.
#pragma once

#include "analyses/diversity/divform.h"

class QCheckBox;
class TresultGrid;

class TdivcompareForm : public TdivForm {
    Q_OBJECT
public:
    explicit TdivcompareForm(QWidget* owner);

    // Takes two selected columns, shows the window and computes; nothing while a run is busy.
    void execute();
    // The whole computation from arr (also on a change of "Unbiased"); nothing while a run is busy.
    void compute();

    TresultGrid* divpermGrid = nullptr;
    QCheckBox* unbiasCheck = nullptr;

    TmyarrayP arr;
    int M = 0;
};
