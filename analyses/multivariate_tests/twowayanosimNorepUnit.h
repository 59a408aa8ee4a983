// The window "Two-way ANOSIM without replication": the two-way ANOSIM of a design with one row for each combination of
// levels.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowayanosimNorepForm : public TdistpermForm {
    Q_OBJECT
public:
    explicit TtwowayanosimNorepForm(QWidget* owner);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // Both factors' tests and the result text.
    void compute();

    int nfacA = 0, nfacB = 0;
};
