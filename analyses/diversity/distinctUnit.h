// The window "Taxonomic distinctness with pooled 95% conf.": Delta and Delta* of every selected
// sample (taxa in rows with their classification in Group columns) with limits from random
// subsamples of the pooled individuals.
#pragma once

#include "app/analysisform.h"

class TresultGrid;

class TdistinctForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TdistinctForm(QWidget* owner);

    // Takes the selected block, computes and shows the window; refused blocks leave it hidden.
    void execute();
    void compute();

    TresultGrid* distinctGrid = nullptr;

    TmyarrayP arr;
    int M = 0, N = 0, levels = 0;
};
