// The window "SIMPER": the taxa ranked by their contribution to the average dissimilarity between
// two groups, or between all groups pooled.
#pragma once

#include "app/analysisform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class TresultGrid;

class TsimperForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsimperForm(QWidget* owner);

    // Takes and checks the selection, fills the group combos, computes and shows the window.
    void execute();
    // The breakdown with the current choices ("Recompute").
    void compute();

    QComboBox* groupCombo1 = nullptr;
    QComboBox* groupCombo2 = nullptr;
    QCheckBox* poolCheck = nullptr;
    QComboBox* distCombo = nullptr;
    QLabel* deltaLabel = nullptr;
    TresultGrid* simperGrid = nullptr;

    TmyarrayP arr;
    TarrayI groupns;
    int m = 0, n = 0, ngroup = 0;
};
