// The window "Hangle Fourier shape analysis": the tangent-angle Fourier coefficients of closed
// outlines, one outline per selected row (x, y pairs), in a table, with the starting points
// normalised or matched across outlines, and one outline rebuilt from its first coefficients.
#pragma once

#include "app/analysisform.h"
#include "numlib/types.h"

class QComboBox;
class QProgressBar;
class QSpinBox;
class TgraphPane;
class TresultGrid;

class ThangleForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit ThangleForm(QWidget* owner);

    // Reads and checks the selection, fills the shape list, shows the window and computes.
    void execute();
    // The coefficients of every outline from the stored rows, the matching, the table and the shape.
    void compute();
    // The outline of the chosen row rebuilt from the chosen number of frequencies.
    void drawshape();

    TresultGrid* coeffGrid = nullptr;
    QComboBox* startCombo = nullptr;
    QComboBox* smoothCombo = nullptr;
    QComboBox* shapeCombo = nullptr;
    QSpinBox* modeSpin = nullptr;
    TgraphPane* shapePane = nullptr;
    QProgressBar* AniIndicator1 = nullptr;

    TmyarrayP arr2;
    TarrayDD arr;      // per row its values that are present, from column 1
    TarrayI Nsthisrow; // their count per row
    int Marr = 0, Narr = 0;
    TarrayDD outcoeffsre, outcoeffsim; // [outline][k - 1]: frequency k = 2..24
    bool computed = false;
};
