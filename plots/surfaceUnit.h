// The window "Surface plot": the selected block as a height field, a colour-mapped surface over
// the grid of rows and columns, with a vertical exaggeration and three half-transparent grid planes
// behind and under it.
#pragma once

#include "plots/surfacebase.h"

class TsurfaceForm : public TsurfacebaseForm {
    Q_OBJECT
public:
    explicit TsurfaceForm(QWidget* owner);

protected:
    bool buildmesh(const Tmyarray& block) override;
};
