// The window "Two-way ANOSIM": the two-way crossed ANOSIM with replication, each factor tested within the levels of the
// other.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowayanosimForm : public TtwowaydistForm {
    Q_OBJECT
public:
    explicit TtwowayanosimForm(QWidget* owner);

    void compute() override;
};
