// The window "Principal components analysis": the eigenvalues, scores and loadings of the selected
// block on the variance-covariance or correlation matrix (plain, within- or between-group, with mean
// or iterative imputation and bootstrap limits), the scatter plot or biplot of the scores, the bar
// plot of one component's loadings and the scree plot.
#pragma once

#include <QStringList>

#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcapanes.h"
#include "analyses/ordination/pcaresample.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class TgraphPane;
class TresultGrid;

class TpcaForm : public TordinationForm, public Tpcascattercontrols {
    Q_OBJECT
public:
    explicit TpcaForm(QWidget* owner);

    // Reads the selection and computes; the window is shown when the computation succeeds.
    void execute();
    // The whole computation on orgarr with the current options; does nothing without data or while
    // the bootstrap runs.
    void recompute();
    void fillscoretable();
    void filloadtable();
    // The scatter plot, the loadings plot (fill: then also the Loadings table) and the scree plot.
    void columnsplot1();
    void columnsplot2(bool fill);
    void columnsplot3();

    TmyarrayP orgarr;
    int M = 0, N = 0;
    int nmiss = 0;
    int ng = 0;
    int bootn = 0;
    int numcomp = 0;
    int err = 0;
    // The results shown, with the row and column attributes of the data they came from.
    pca::Tpcaresult res;
    pca::Tbootstraplimits limits;

    // Tab "Summary" and the button bar.
    TresultGrid* summaryGrid = nullptr;
    QComboBox* matrixCombo = nullptr;
    QComboBox* groupsCombo = nullptr;
    QComboBox* missingCombo = nullptr;
    QLineEdit* bootEdit = nullptr;
    // Tabs "Scores" and "Loadings".
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    // Tab "Scatter plot" (its controls: Tpcascattercontrols).
    TgraphPane* PaintBox1 = nullptr;
    // Tab "Loadings plot".
    QRadioButton* coeffRadio = nullptr;
    QRadioButton* corrRadio = nullptr;
    QComboBox* compoCombo = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    // Tab "Scree plot".
    QCheckBox* brstickCheck = nullptr;
    TgraphPane* PaintBox3 = nullptr;

private:
    // The attributes of the rows and columns of the data behind res.
    Tpcalabels shown;
    bool hasresults() const { return orgarr && res.numcomp > 0; }
    // Runs the bootstrap on the imputed data; false when the window went away meanwhile.
    bool runbootstrap(const TarrayDD& arr_bootfrom, bool correlation);
};
