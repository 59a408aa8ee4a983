// The window "Intraclass correlation": the agreement of raters (columns) who rated the same cases
// (rows), as the two-way ANOVA table and the six intraclass correlation coefficients.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TintraclassForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TintraclassForm(QWidget* owner);

    // Computes from the selection and shows the window; refused data leave it as it was.
    void execute();

    TresultText* anova_HTMLText = nullptr;
};
