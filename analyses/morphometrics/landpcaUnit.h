// The windows "Landmarks PCA" and "3D landmarks PCA": the principal components (relative warps)
// of 2D or 3D landmark configurations, one specimen per selected row, on six tabs: the eigenvalue
// summary with the computation's options, the scatter plot of the scores, the score table, the
// mean shape pushed along one component (a thin-plate spline grid in 2D, a 3D scene in 3D), the
// loading table and the scree plot. The computation is the landmark PCA module (landpca.h); the
// bootstrap of the eigenvalues runs on the user-interface thread under the window's busy state.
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

class Tlanddeformpage;

// What the 2D and the 3D window share: everything but the page of "Deformations".
class TlandpcabaseForm : public TordinationForm, public Tpcascattercontrols, public Tcomponentdeformcontrols {
    Q_OBJECT
public:
    // Reads the selection and computes; the window is shown when the computation succeeds.
    void execute();
    // The whole computation on orgarr with the current options, then every pane; nothing without a
    // selection, while the bootstrap runs or while a computation runs.
    void recompute();
    // "Scatter plot", "Deformations", "Scree plot".
    void columnsplot1();
    virtual void columnsplot2() = 0;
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
    bool computing = false;       // recompute runs: the component lists do not redraw
    landpca::Tlandpcaresult res;  // arr, d, V and the mean shape
    pca::Tbootstraplimits limits; // empty unless the last bootstrap ran to its end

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
    // "Scree plot".
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox* brstickCheck = nullptr;

protected:
    TlandpcabaseForm(QWidget* owner, const QString& caption, const QString& helppage, int dim);
    // "Component", "Eigenvalue scale" and "Score" (starting at score) in the deformation's options.
    void adddeformationoptions(QVBoxLayout* panel, double score);
    // The message of a selection with too few rows or columns, and the fewest columns.
    QString toofew;
    int mincolumns = 2;
    int dim = 2;
    // Set by each computation before the panes are drawn.
    virtual void computed() {}

    Tpcalabels shown;
    bool hasresults() const { return orgarr && res.pca.numcomp > 0; }
    // The bootstrap on the imputed data; false when the window went away meanwhile.
    bool runbootstrap(const TarrayDD& arr_bootfrom);
};

// The window "Landmarks PCA": 2D landmarks, the deformation as a thin-plate spline grid.
class TlandpcaForm : public TlandpcabaseForm, public Tland2ddeformcontrols {
    Q_OBJECT
public:
    explicit TlandpcaForm(QWidget* owner);
    void columnsplot2() override;

    bool first = false;     // the next deformation drawing is the first after a computation
    Tlandgridrect gridrect; // the deformation grid's rectangle
    TgraphPane* PaintBox2 = nullptr;

protected:
    void computed() override { first = true; }
};

// The window "3D landmarks PCA": the deformation as a 3D scene.
class Tlandpca3dForm : public TlandpcabaseForm {
    Q_OBJECT
public:
    explicit Tlandpca3dForm(QWidget* owner);
    // Builds the scene anew (after a computation).
    void columnsplot2() override;
    // Moves the scene to the current component, scale and score.
    void setsticksize();

    Tlanddeformpage* deformations = nullptr;
};
