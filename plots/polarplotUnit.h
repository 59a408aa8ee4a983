// The window "Polar plot": the selected columns in pairs (angle in degrees, radius) in polar
// coordinates on a coarse or fine polar grid.
#pragma once

#include "app/plotform.h"

class TpolarplotForm : public TplotForm {
    Q_OBJECT
public:
    explicit TpolarplotForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QCheckBox* columnCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* pointsCheck = nullptr;
    QRadioButton *noneRadio = nullptr, *coarseRadio = nullptr, *fineRadio = nullptr;
    QCheckBox* geoCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* lineCheck = nullptr;
    QCheckBox* arrowCheck = nullptr;
    QCheckBox* radvalsCheck = nullptr;
    TcolumnsP columns;
    int N2 = 0;
    // The largest |radius| of the last drawing (1 when no row has both values).
    double R = 0;
};
