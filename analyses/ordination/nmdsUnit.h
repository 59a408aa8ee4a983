// The window "Non-metric Multidimensional Scaling": the selected rows placed in two or three
// dimensions from their dissimilarities by one of the 25 indices (eleven starts, the lowest rank
// stress kept), with the scatter plot, the Shepard plot, the axis shares, the correlations of
// environmental variables (the first columns of the selection) and the spread of each group.
#pragma once

#include <QStringList>

#include "analyses/ordination/nmds.h"
#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/ordinationrows.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TgraphPane;
class TresultGrid;

class TnmdsForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TnmdsForm(QWidget* owner);

    // Loads the selection, draws the empty plots and shows the window; nothing while a computation
    // runs.
    void execute();
    // "Compute": the ordination of the data loaded by the last successful execute. It computes into
    // its own arrays and replaces the solution only at its end, so that options meanwhile redraw the
    // previous one.
    void recompute();
    void plotplot();
    void plotshepard();
    void fillscores();
    void fillvariance();

    TmyarrayP arr;
    TarrayDD carr;
    // The last successful solution (envN, numdim, the vectors, stress and shares) with the rows and
    // environmental variables it belongs to.
    nmds::Tnmdsresult res;
    bool computed = false;

    QComboBox* corrCombo = nullptr;
    QRadioButton* dim2DRadio = nullptr;
    QRadioButton* dim3DRadio = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QRadioButton* ax12Radio = nullptr;
    QRadioButton* ax23Radio = nullptr;
    QLineEdit* envirEdit = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    QComboBox* dataCombo = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    QLabel* stressLabel = nullptr;
    QLabel* R2Label1 = nullptr;
    QLabel* R2Label2 = nullptr;
    QLabel* R2Label3 = nullptr;
    QLabel* Label6 = nullptr; // "Axis 3:"

private:
    Trowattributes shown;
    QStringList envnames;
    // The plotted axes: 2 and 3 only for a 3D solution with "2+3" checked.
    bool plots23() const;
};
