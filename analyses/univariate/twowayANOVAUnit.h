// The window "Two-way ANOVA": the fixed, random or nested model of one data column by two group
// columns, with components of variance, the graph of cell means and Tukey's pairwise comparisons
// of the levels of either factor or of the cells.
#pragma once

#include "analyses/univariate/meansgraphform.h"

class QComboBox;
class TresultGrid;

class TtwowayANOVAForm : public TmeansgraphForm {
    Q_OBJECT
public:
    explicit TtwowayANOVAForm(QWidget* owner);

    // Takes the selection (one data column, two group columns), computes and shows the window.
    void execute();
    // The ANOVA text and the post hoc grid from arr and the two combo boxes; false (after the
    // message) when the design is refused, leaving the previous text and grid.
    bool twoanova();
    void anovaComboChange();
    void posthocComboChange();

    QComboBox* anovaCombo = nullptr;
    QComboBox* posthocCombo = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
};
