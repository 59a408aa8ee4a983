// The window "Two-way ANOVA without replication": the rows of the selected block are the levels of
// one factor, its columns those of the other, one value per combination.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TtwowaynorepForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TtwowaynorepForm(QWidget* owner);

    // Computes from the selection and shows the window; refused designs leave it as it was.
    void execute();

    TresultText* anova_HTMLText = nullptr;
};
