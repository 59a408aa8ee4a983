// The window "Correspondence analysis": the eigenvalues of the selected table of non-negative values
// with their shares of the inertia, the row and column scores and the biplot, in the row or the
// column principal scaling.
#pragma once

#include "analyses/ordination/ca.h"
#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/ordinationrows.h"

class QCheckBox;
class QComboBox;
class TgraphPane;
class TresultGrid;

class TcorrespondForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TcorrespondForm(QWidget* owner);

    // Fetches the table (missing values replaced by column means) and computes; nothing while a
    // computation runs. The window is hidden again when the table cannot be analysed.
    void execute();
    void compute();
    void columnsplot();
    void fillgrid();

    TmyarrayP arr;
    int M = 0, N = 0;
    int it = 0;
    int err = 0;
    ca::Tcaresult res;
    bool computed = false;

    TresultGrid* summaryGrid = nullptr;
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QComboBox* scaleCombo = nullptr;
    QCheckBox* rowsCheck = nullptr;
    QCheckBox* columnsCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;

private:
    Trowattributes shown;
};
