// The window "Landmarks PCA": the principal components (relative warps) of 2D landmark
// configurations, one specimen per selected row, on six tabs: the eigenvalue summary with the
// computation's options, the scatter plot of the scores, the score table, the mean shape pushed
// along one component with a thin-plate spline grid, the loading table and the scree plot. The
// computation is the landmark PCA module (landpca.h); the bootstrap of the eigenvalues runs on the
// user-interface thread under the window's busy state.
#pragma once

#include "analyses/morphometrics/landdeform2d.h"
#include "analyses/morphometrics/landpca.h"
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

class TlandpcaForm : public TordinationForm, public Tpcascattercontrols {
    Q_OBJECT
public:
    explicit TlandpcaForm(QWidget* owner);

    // Reads the selection and computes; the window is shown when the computation succeeds.
    void execute();
    // The whole computation on orgarr with the current options, then every pane; nothing without a
    // selection or while the bootstrap runs.
    void recompute();
    // "Scatter plot", "Deformations", "Scree plot".
    void columnsplot1();
    void columnsplot2();
    void columnsplot3();
    void fillscoretable();
    void filloadtable();

    TmyarrayP orgarr;
    int M = 0, N = 0;
    int nmiss = 0;
    int ng = 0;
    int bootn = 0;
    int numcomp = 0;
    int err = 0;
    landpca::Tlandpcaresult res;  // arr, d, V and the mean shape
    pca::Tbootstraplimits limits; // empty unless the last bootstrap ran to its end
    bool first = false;           // the next deformation drawing is the first after a computation
    Tlandgridrect gridrect;       // the deformation grid's rectangle

    QTabWidget* TabControl1 = nullptr;
    // "Summary".
    TresultGrid* summaryGrid = nullptr;
    QComboBox* groupsCombo = nullptr;
    QComboBox* missingCombo = nullptr;
    QLineEdit* bootEdit = nullptr;
    // "Scatter plot" (its controls: Tpcascattercontrols).
    TgraphPane* PaintBox1 = nullptr;
    // "Scores", "Loadings".
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    // "Deformations".
    TgraphPane* PaintBox2 = nullptr;
    QCheckBox* vectorCheck = nullptr;
    QCheckBox* splineCheck = nullptr;
    QCheckBox* jacobiCheck = nullptr;
    QCheckBox* linkCheck = nullptr;
    QSpinBox* gridlinesSpin = nullptr;
    QComboBox* compoCombo = nullptr;
    QCheckBox* eigenvalCheck = nullptr;
    QDoubleSpinBox* scoreSpin = nullptr;
    // "Scree plot".
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox* brstickCheck = nullptr;

private:
    Tpcalabels shown;
    bool hasresults() const { return orgarr && res.pca.numcomp > 0; }
    // The bootstrap on the imputed data; false when the window went away meanwhile.
    bool runbootstrap(const TarrayDD& arr_bootfrom);
};
