// The window "Parametric surface": the selected block as a grid of 3D points (each row a grid row,
// each triple of columns x, y, z a grid column), drawn as a colour-mapped surface of any shape.
#pragma once

#include "plots/surfacebase.h"

class TparamsurfaceForm : public TsurfacebaseForm {
    Q_OBJECT
public:
    explicit TparamsurfaceForm(QWidget* owner);

protected:
    bool buildmesh(const Tmyarray& block) override;
};
