// The window "Principal coordinates analysis": the eigenvalues and coordinates of the selected rows
// from their distances by one of the 25 indices, raised to an exponent and Gower-centred, with the
// scatter plot of two coordinates.
#pragma once

#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/ordinationrows.h"
#include "analyses/ordination/pco.h"

class QCheckBox;
class QComboBox;
class TgraphPane;
class TresultGrid;

class TpcoForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TpcoForm(QWidget* owner);

    // Reads the selection, shows the window and computes; nothing while a computation runs.
    void execute();
    // The whole computation from arr with the chosen index and exponent; nothing without data or
    // while a computation runs. The tables and plot change only when it succeeds.
    void recompute();
    void columnsplot();
    void fillscores();

    int M = 0, N = 0;
    TmyarrayP arr;
    TarrayDD carr;
    // The result shown: eigenvalues d and eigenvectors v, with the rows they belong to.
    pco::Tpcoresult res;
    // The options of the "Scatter plot" tab act only while a successful result of the data of the
    // last execute is held.
    bool computed = false;

    QComboBox* corrCombo = nullptr;
    QComboBox* exponentCombo = nullptr;
    TresultGrid* summaryGrid = nullptr;
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* scaleCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;

private:
    Trowattributes shown;
};
