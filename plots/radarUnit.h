// The window "Radar chart": one spoke per variable and per row a closed polygon through its values
// on the spokes (one column: one polygon with a spoke per row), over polygonal or circular rings.
// The window keeps its graph: a rerun redraws into it, so the Graph settings made survive.
#pragma once

#include "app/plotform.h"

class TradarForm : public TplotForm {
    Q_OBJECT
public:
    explicit TradarForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QRadioButton *typeNonebutton = nullptr, *typeRadarbutton = nullptr, *typePolarbutton = nullptr;
    QRadioButton *densityCoarsebutton = nullptr, *densityFinebutton = nullptr;
    QCheckBox* pointsCheck = nullptr;
    TmyarrayP arr;
    int M = 0, N = 0;
};
