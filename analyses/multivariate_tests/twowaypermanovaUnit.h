// The window "Two-way PERMANOVA": the two-way crossed PERMANOVA with both factors and their interaction.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowaypermanovaForm : public TdistpermForm {
    Q_OBJECT
public:
    explicit TtwowaypermanovaForm(QWidget* owner);

    // Takes and checks the selection, shows the window and computes; nothing while a run is busy.
    void execute();
    // Both factors' tests and the result text.
    void compute();

    int nfacA = 0, nfacB = 0;
};
