// The window "EFA PCA": the principal components of the normalised elliptic Fourier coefficients
// of closed outlines (one per selected row, x, y pairs), plain, within or between groups, with
// bootstrap limits of the explained variance, on six tabs: the eigenvalue summary with the options
// of the computation, the scatter plot of the scores, the score table, the mean outline deformed
// along one component, the loading table and the scree plot. The analysis runs on "Compute" on the
// user-interface thread under the window's busy state; its results are built apart and replace the
// shown ones only when complete.
#pragma once

#include "analyses/morphometrics/efa.h"
#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/pcapanes.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TefapcaForm : public TordinationForm, public Tpcascattercontrols {
    Q_OBJECT
public:
    explicit TefapcaForm(QWidget* owner);

    // Reads and checks the selection and shows the window; nothing is computed. Does nothing while
    // a computation runs; a refused selection leaves an open window with its earlier data.
    void execute();
    // "Compute": the outlines, the components and the bootstrap with the current options, then
    // every pane. Nothing without data or while a computation runs.
    void recompute();
    void fillscoretable();
    void filloadtable();
    // "Scatter plot", "Deformations", "Scree plot".
    void columnsplot1();
    void columnsplot2();
    void columnsplot3();

    TmyarrayP arr;
    int M = 0, N = 0, N2 = 0;
    int err = 0;
    // The results shown (all from one complete Compute).
    int kmax = 0, KM = 0, numcomp = 0, bootn = 0, ng = 0;
    pca::Tpcaresult res;          // the centred coefficients (arr), their means (the mean outline), d, V
    pca::Tbootstraplimits limits; // empty unless the bootstrap of the shown results ran to its end
    double ea0 = 0, ec0 = 0;

    QTabWidget* TabControl1 = nullptr;
    // "Summary".
    TresultGrid* summaryGrid = nullptr;
    QSpinBox* modesSpin = nullptr;
    QCheckBox* rotCheck = nullptr;
    QComboBox* groupsCombo = nullptr;
    QLineEdit* bootEdit = nullptr;
    // "Scatter plot" (its controls: Tpcascattercontrols), "Scores", "Loadings".
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    // "Deformations".
    TgraphPane* PaintBox2 = nullptr;
    QComboBox* shapeCombo = nullptr;
    QDoubleSpinBox* scoreSpin = nullptr;
    QCheckBox* eigenvalCheck = nullptr;
    // "Scree plot".
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox* brstickCheck = nullptr;

private:
    bool hasresults() const { return numcomp > 0; }
    Tpcalabels shown;
};
