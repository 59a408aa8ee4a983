// The window "Quadrat richness": richness estimators from the incidence of taxa (rows) in quadrats
// (columns), with bootstrap means and standard deviations, as one result text.
#pragma once

#include "app/analysisform.h"

class TresultText;

class TquadratForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TquadratForm(QWidget* owner);

    // Takes the selected block, computes and shows the window; fewer than two quadrats are refused.
    void execute();
    void compute();

    TresultText* TMSFMXHTMLText1 = nullptr;

    TmyarrayP arr;
    int n = 0, m = 0;
};
