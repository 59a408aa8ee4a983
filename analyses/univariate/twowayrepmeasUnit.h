// The window "Two-way repeated measures ANOVA": one data column measured on every subject (third
// group column) under every combination of two within-subject factors (first and second group
// columns); the ANOVA table and the graph of cell means.
#pragma once

#include "analyses/univariate/meansgraphform.h"

class TtwowayrepmeasForm : public TmeansgraphForm {
    Q_OBJECT
public:
    explicit TtwowayrepmeasForm(QWidget* owner);

    // Takes the selection (one data column, three group columns), computes and shows the window.
    void execute();
    // The ANOVA text from arr; false (after the message) when the design is refused.
    bool twoanova();
};
