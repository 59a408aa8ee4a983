// The windows "Landmark Common Allometric Component" for 2D and 3D landmarks: size in the first
// selected column, the landmark coordinates after it, groups from the first group column. Six
// tabs: the summary of the residual shape components with the allometric R², the scatter plot of
// two components, the scores, the deformation of the mean shape along a component (a thin-plate
// spline grid in 2D, a 3D scene in 3D), the loadings and the scree plot. The computation is the
// common allometric component module (cac.h), run on the user-interface thread with a busy
// indicator.
#pragma once

#include "analyses/morphometrics/cac.h"
#include "analyses/morphometrics/landdeform2d.h"
#include "analyses/ordination/ordinationform.h"
#include "analyses/ordination/pcapanes.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;
class QTabWidget;
class Tlanddeformpage;
class TresultGrid;

class TlandcacForm : public TordinationForm, public Tpcascattercontrols, public Tcomponentdeformcontrols {
    Q_OBJECT
public:
    // Reads and checks the selection, shows the window and computes; nothing while computing.
    void execute();
    // The whole computation on orgarr with the current "Log transform sizes", then every pane.
    void recompute();
    void columnsplot1();
    void columnsplot3();
    void fillscoretable();
    void filloadtable();
    // The deformation along the chosen component at the chosen score.
    virtual void updatedeformation() = 0;

    TmyarrayP orgarr;
    int M = 0, N = 0;
    int err = 0;
    bool computing = false;
    cac::Tcacresult res; // complete when hasresults()
    Tpcalabels shown;

    QTabWidget* TabControl1 = nullptr;
    TresultGrid* summaryGrid = nullptr;
    QLabel* R2Label = nullptr;
    QCheckBox* logCheck = nullptr;
    TgraphPane* PaintBox1 = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TresultGrid* TMSFMXGrid2 = nullptr;
    TgraphPane* PaintBox3 = nullptr;
    QCheckBox* brstickCheck = nullptr;

    bool hasresults() const { return orgarr && valid; }

protected:
    TlandcacForm(QWidget* owner, const QString& helppage, int dim, const QString& scattercaption);
    // The page of the tab "Deformations", which the window's constructor puts between "Scores" and
    // "Loadings".
    virtual QWidget* makedeformations(QTabWidget* tabs) = 0;
    // After a computation: the deformation drawn anew.
    virtual void builddeformation() = 0;
    // The score box, "Component" and "Eigenvalue scale" in the deformation's option column.
    void adddeformationoptions(QVBoxLayout* panel, double score);
    // The component chosen for the deformation (1 = CAC) and its direction, scaled by sqrt(d) with
    // "Eigenvalue scale" (RSCs only), [1..N].
    int deformcomponent() const;
    TarrayD direction() const;
    // The selection's messages: columns, landmarks.
    virtual bool checkshape(int rows, int coordinates) = 0;

    int dim = 2;
    int reserved = 3;
    bool scaletable = true; // "Eigenvalue scale" on the scatter refills the score table at once
    bool valid = false;
};

// Geometry > Landmarks (2D) > "Common Allometric Component".
class Tland2dCACForm : public TlandcacForm, public Tland2ddeformcontrols {
    Q_OBJECT
public:
    explicit Tland2dCACForm(QWidget* owner);
    void updatedeformation() override { columnsplot2(); }
    void columnsplot2();

    TgraphPane* PaintBox2 = nullptr;
    bool first = false;
    Tlandgridrect gridrect;

protected:
    QWidget* makedeformations(QTabWidget* tabs) override;
    void builddeformation() override;
    bool checkshape(int rows, int coordinates) override;
};

// Geometry > Landmarks (3D) > "Common Allometric Component".
class Tlandmark3dCACForm : public TlandcacForm {
    Q_OBJECT
public:
    explicit Tlandmark3dCACForm(QWidget* owner);
    void updatedeformation() override;

    Tlanddeformpage* deformations = nullptr;

protected:
    QWidget* makedeformations(QTabWidget* tabs) override;
    void builddeformation() override;
    bool checkshape(int rows, int coordinates) override;
};
