// What the two component windows of outlines share ("EFA PCA" and "EFA Common Allom.
// Component"): the selection of outlines and its checks, the six tabs (the summary with "Modes:"
// and "Invariant to rotation+start", the scatter plot with its controls, the score table, the mean
// outline deformed along a component, the loading table and the scree plot with the broken
// stick), and the deformation drawing. A window adds its own options to the summary's column and
// fills the panes from its own results.
#pragma once

#include <functional>

#include <QStringList>

#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/pcapanes.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TgraphPane;
class TresultGrid;

class TefacomponentsForm : public TordinationForm, public Tpcascattercontrols {
    Q_OBJECT
public:
    // Reads and checks the selection and shows the window; nothing is computed. Does nothing while
    // a computation runs; a refused selection leaves an open window with its earlier data.
    void execute();
    // "Compute", the two tables and the three plots ("Scatter plot", "Deformations", "Scree
    // plot") of each window (here they do nothing, as while the window is being destroyed).
    virtual void recompute() {}
    virtual void fillscoretable() {}
    virtual void filloadtable() {}
    virtual void columnsplot1() {}
    virtual void columnsplot2() {}
    virtual void columnsplot3() {}

    TmyarrayP arr;
    int M = 0, N = 0, N2 = 0;
    int err = 0;
    // Of the results shown (all from one complete Compute).
    int kmax = 0, KM = 0, numcomp = 0;
    double ea0 = 0, ec0 = 0;

    QTabWidget* TabControl1 = nullptr;
    TresultGrid* summaryGrid = nullptr;
    QSpinBox* modesSpin = nullptr;
    QCheckBox* rotCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TgraphPane* PaintBox2 = nullptr;
    QComboBox* shapeCombo = nullptr;
    QDoubleSpinBox* scoreSpin = nullptr;
    QCheckBox* eigenvalCheck = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox* brstickCheck = nullptr;

protected:
    // The tabs; summaryside is the summary's option column (Modes and the tick already in it).
    // With pcachecks, execute refuses a selection without numbers at once ("No valid data in
    // array") and more than 10,000 columns; without, the first is refused by the column count.
    TefacomponentsForm(QWidget* owner, const QString& caption, bool pcachecks);
    QVBoxLayout* summaryside = nullptr;
    // Called by execute with the new data in arr.
    virtual void datataken() {}
    // The names of the 4 kmax coefficients: "cosx 1", "sinx 1", ...
    QStringList coeffnames() const;
    // The outline of base + Score · direction (kmax harmonics) on the Deformations tab, the
    // direction of the entry chosen in "Component:" (c = its index + 1) given by
    // loading(p, c, "Eigenvalue scale") for the coefficients p = 1..KM.
    void drawdeformation(const TarrayD& base, const std::function<double(int p, int c, bool scaled)>& loading);

private:
    bool pcachecks;
};
