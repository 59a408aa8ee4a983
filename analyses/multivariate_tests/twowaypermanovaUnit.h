// The window "Two-way PERMANOVA": the two-way crossed PERMANOVA with both factors and their interaction.
#pragma once

#include "analyses/multivariate_tests/distpermUnit.h"

class TtwowaypermanovaForm : public TtwowaydistForm {
    Q_OBJECT
public:
    explicit TtwowaypermanovaForm(QWidget* owner);

    void compute() override;
};
