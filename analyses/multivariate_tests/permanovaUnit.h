// The window "One-way PERMANOVA": the pseudo-F of squared distances between groups with its
// permutation p, optionally for repeated measures, and the pairwise tests.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class QCheckBox;

class TpermanovaForm : public TdistpermForm {
    Q_OBJECT
public:
    explicit TpermanovaForm(QWidget* owner);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // The overall test, the pairwise tests and the pair grid.
    void compute();
    void fillstringgrid();

    QCheckBox* repmeasCheck = nullptr;

    int pg = 0;
    distperm::Tpairresults pairs;
};
