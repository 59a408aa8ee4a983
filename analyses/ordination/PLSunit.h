// The window "Two-block Partial Least Squares": the singular axes of the cross-covariance (or
// cross-correlation) matrix between the first p1 and the remaining columns of the selection, with
// permutation p values, the scores of the rows on both blocks and the loadings of the variables.
#pragma once

#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/pls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TgraphPane;
class TresultGrid;

class TplsForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TplsForm(QWidget* owner);

    void execute();
    // The whole computation from arrorg with the current options; a failure keeps the results shown.
    void compute();
    void fillscores();
    void filloadings();
    void columnsplot();
    void columnsplot2();

    TmyarrayP arrorg;
    int M = 0, N = 0, p1 = 0, p2 = 0, pmin = 0;
    pls::Tplsresult res;
    bool computed = false;

    // Tab "Summary".
    QComboBox* matrixCombo = nullptr;
    QLineEdit* permutEdit = nullptr;
    QLabel* sqcovarLabel = nullptr;
    TresultGrid* summaryGrid = nullptr;
    // Tab "Scatter plot".
    TgraphPane* PaintBox1 = nullptr;
    QComboBox* xaxisCombo = nullptr;
    QComboBox* yaxisCombo = nullptr;
    QComboBox* xblockCombo = nullptr;
    QComboBox* yblockCombo = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    // Tabs "Scores", "Loadings plot" and "Loadings".
    TresultGrid* TMSFMXGrid1 = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    QRadioButton* block1Radio = nullptr;
    QRadioButton* block2Radio = nullptr;
    QComboBox* axisCombo = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
};
