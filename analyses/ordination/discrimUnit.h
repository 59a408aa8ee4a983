// The window "Discriminant analysis": canonical variates of the groups of the first group column,
// their eigenvalues, the scores of the rows and the coefficients of the variables, the plot of two
// axes (two histograms along the single axis of two groups), and the classification of every row
// with and without leaving it out, with its confusion matrix.
#pragma once

#include "analyses/ordination/discrim.h"
#include "analyses/ordination/ordinationform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class TgraphPane;
class TresultGrid;

class TdiscrimForm : public TordinationForm {
    Q_OBJECT
public:
    explicit TdiscrimForm(QWidget* owner);

    void execute();
    void fillscoretable();
    void filloadtable();
    // Fills the Classifier table; empties it when the classification failed.
    void fillclasstable(int result);
    // Fills the Confusion matrix; empties it unless classification and jackknife both succeeded.
    void fillconfustable();
    void columnsplot();

    TmyarrayP arr;
    int n = 0, m = 0;
    discrim::Tcvaresult res;
    int cvaresult = 0;
    int numbins = 10;
    double startbin = 0, endbin = 0;
    bool computed = false;

    // Tab "Plot".
    TgraphPane* PaintBox1 = nullptr;
    QLabel* xaxisLabel = nullptr;
    QLabel* yaxisLabel = nullptr;
    QComboBox* pc1Combo = nullptr;
    QComboBox* pc2Combo = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* biplotCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QLabel* binsLabel = nullptr;
    QSpinBox* binsSpin = nullptr;
    QLabel* axisLabels[5] = {};
    QLabel* eLabels[5] = {}; // e1Label .. e4Label
    QLabel* pLabels[5] = {}; // p1Label .. p4Label
    // Tabs "Scores", "Loadings", "Classifier", "Confusion matrix".
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    QRadioButton* matCRadio = nullptr;
    QRadioButton* matWCRadio = nullptr;
    TresultGrid* TMSFMXGrid3 = nullptr;
    TresultGrid* TMSFMXGrid4 = nullptr;
    QCheckBox* jackCheck = nullptr;
    QLabel* percLabel = nullptr;

private:
    // The row names of the selection as shown.
    QString rowname(int i) const;
    QString groupname(int k) const;
};
