/*
 * Gives the shared surface window its title and view settings, and builds its mesh from the
 * selected block, reporting a block that generateMesh() refuses.
 */
#include "plots/paramsurfaceUnit.h"

#include "platform/dialogs.h"

TparamsurfaceForm::TparamsurfaceForm(QWidget* owner)
    : TsurfacebaseForm(owner, {QStringLiteral("Parametric surface"), -90, 90, paramsurfaceelevation, -90, 30,
                               paramsurfacedistance, false, false}) {}

bool TparamsurfaceForm::buildmesh(const Tmyarray& block) {
    if (!generateMesh(block, surface)) {
        showerror(QString::fromLatin1(paramsurfacetripleerror()));
        return false;
    }
    return true;
}
