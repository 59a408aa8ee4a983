#include "plots/surfaceUnit.h"

TsurfaceForm::TsurfaceForm(QWidget* owner)
    : TsurfacebaseForm(
          owner, {QStringLiteral("Surface plot"), -10, 90, surfaceelevation, 0, 30, surfacedistance, true, true}) {}

bool TsurfaceForm::buildmesh(const Tmyarray& block) {
    GenerateMesh(block, surface);
    // A new mesh takes the height 19 again; the control and the grid planes keep their state.
    return true;
}
