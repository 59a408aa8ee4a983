// The window "Two-way ANOSIM": the two-way crossed ANOSIM with replication, each factor tested within the levels of the
// other.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowayanosimForm : public TdistpermForm {
    Q_OBJECT
public:
    explicit TtwowayanosimForm(QWidget* owner);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // Both factors' tests and the result text.
    void compute();

    int nfacA = 0, nfacB = 0;
};
