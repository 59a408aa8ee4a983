// The window "Thin-plate spline deformation": the interpolating thin-plate spline from one 2D
// landmark configuration (the mean shape or a specimen) onto another (a specimen), drawn as a
// deformed grid (its cells optionally coloured by the expansion factor), with the principal
// strains at the landmarks, the document's landmark links and the displacement vectors.
#pragma once

#include "app/plotform.h"
#include "numlib/thinplate.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

class TlandTPSForm : public TplotForm {
    Q_OBJECT
public:
    explicit TlandTPSForm(QWidget* owner);

    // Takes the selection (no missing landmark cell), fills the shape lists, draws and shows.
    void execute();
    // Solves the spline for the chosen From and To shapes and draws everything.
    void columnsplot() override;

    TmyarrayP arr;
    int M = 0, k = 0;
    int error = 0; // set by a singular spline system or a failed strain decomposition
    TarrayD fx, fy;
    Tthinplate spline; // c and A are its affine part
    // The box of the landmarks the grid's extent comes from: set only with the mean shape as From.
    double xstart = 0, ystart = 0, xend = 0, yend = 0;

    QComboBox* fromCombo = nullptr;
    QComboBox* toCombo = nullptr;
    QCheckBox* vectorCheck = nullptr;
    QCheckBox* splineCheck = nullptr;
    QCheckBox* jacobiCheck = nullptr;
    QCheckBox* linkCheck = nullptr;
    QCheckBox* strainCheck = nullptr;
    QSpinBox* gridlinesSpin = nullptr;
    QCheckBox* extendxCheck = nullptr;
    QCheckBox* extendyCheck = nullptr;

private:
    void addstrains(grcontext* grc, const TarrayD& tx, const TarrayD& ty);
};
