// The window "Two-way ANOSIM without replication": the two-way ANOSIM of a design with one row for each combination of
// levels.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowayanosimNorepForm : public TtwowaydistForm {
    Q_OBJECT
public:
    explicit TtwowayanosimNorepForm(QWidget* owner);

    void compute() override;
};
