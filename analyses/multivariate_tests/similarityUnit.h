// The window "Similarity and distance indices": the full matrix of one index between the selected
// rows, as a table.
#pragma once

#include "app/analysisform.h"

class QComboBox;
class TresultGrid;

// True for the combo positions shown as bounded similarities (Bray-Curtis to Horn, Correlation to
// Raup-Crick); every other index is shown as a distance.
bool shownassimilarity(int index);

class TsimilarityForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TsimilarityForm(QWidget* owner);

    // Takes the selection; with at least two rows shows the window and computes.
    void execute();
    // The matrix of the chosen index into the grid (also on a change of the index).
    void recompute();

    QComboBox* corrCombo = nullptr;
    TresultGrid* simGrid = nullptr;

    TmyarrayP arr;
    int M = 0, N = 0;
    int errflag = 0;
};
