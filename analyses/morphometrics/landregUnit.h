// The landmark regression windows, "Landmarks linear regression" for 2D and 3D landmarks: the
// multivariate regression window (analyses/model/linmultivarUnit.h) on landmark coordinates, with a
// "Deformations" tab showing the shape predicted at a chosen value of the independent variable
// against the shape predicted at the middle of its range. The 2D window draws the deformation as a
// thin-plate spline grid, the 3D window as a 3D scene (landdeformpage.h).
#pragma once

#include "analyses/model/linmultivarUnit.h"
#include "analyses/morphometrics/landdeform2d.h"
#include "analyses/morphometrics/landreg.h"

class QCheckBox;
class QDoubleSpinBox;
class QProgressBar;
class QSpinBox;
class Tlanddeformpage;

class TlandregForm : public TlinmultivarForm {
    Q_OBJECT
public:
    // Does nothing while a computation runs; checks the selection, refuses a constant independent
    // variable before anything is replaced, then computes and shows the window.
    void execute();

    QLabel* indvarLabel = nullptr;       // the independent variable's name
    QDoubleSpinBox* scoreSpin = nullptr; // the value whose predicted shape is shown, 3 decimals
    QProgressBar* AniIndicator1 = nullptr;
    landreg::Tscorerange range;
    TarrayD meanshape; // [1..N - 1] the coordinates predicted at the middle of the range

protected:
    TlandregForm(QWidget* owner, const QString& helppage);
    // The error dialog of a selection of M rows and N columns that cannot be used; false then.
    virtual bool checkshape(int M, int N) = 0;
    // The deformation after a computation (score at the middle of the range) and after a change.
    virtual void builddeformation() = 0;
    virtual void updatedeformation() = 0;
    // The coordinates predicted at the value of scoreSpin.
    TarrayD displacedcoords() const;
    // The score box labelled with the independent variable's name, for the deformation's options.
    void addscorebox(QVBoxLayout* panel);
    void aftertables() override;
};

// Geometry > Landmarks (2D) > "Linear regression, 1 indep.".
class TlandlinregForm : public TlandregForm, public Tland2ddeformcontrols {
    Q_OBJECT
public:
    explicit TlandlinregForm(QWidget* owner);

    TgraphPane* PaintBox2 = nullptr;
    bool first = false;
    double xstart = 0, xend = 0, ystart = 0, yend = 0;

    // "Deformations": the thin-plate spline from the shape at the middle of the range onto the
    // shape at the score.
    void columnsplot2();

protected:
    bool checkshape(int M, int N) override;
    void builddeformation() override;
    void updatedeformation() override { columnsplot2(); }
};

// Geometry > Landmarks (3D) > "Linear regression, 1 indep.".
class Tlandlinreg3dForm : public TlandregForm {
    Q_OBJECT
public:
    explicit Tlandlinreg3dForm(QWidget* owner);

    Tlanddeformpage* deformations = nullptr;

protected:
    bool checkshape(int M, int N) override;
    void builddeformation() override;
    void updatedeformation() override;
};
