// The window "Stacked chart": the values of the selected columns stacked for each row, as bars or
// areas, optionally as percentages of the row total. The window keeps its graph: a rerun redraws
// into it, so the Graph settings made survive.
#pragma once

#include "app/plotform.h"

class TstackedchartForm : public TplotForm {
    Q_OBJECT
public:
    explicit TstackedchartForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QComboBox* typeComboBox = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* percCheck = nullptr;
    TmyarrayP arr;
};
