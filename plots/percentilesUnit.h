// The window "Percentile plot": the 1st to 100th percentile of each selected column as a line, and
// the percentiles in a grid.
#pragma once

#include "app/plotform.h"

class TpercentilesForm : public TplotForm {
    Q_OBJECT
public:
    explicit TpercentilesForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QRadioButton* roundingRadio = nullptr;
    QRadioButton* interpolRadio = nullptr;
    QCheckBox* flipCheck = nullptr;
    TresultGrid* TMSFMXGrid = nullptr;
    TcolumnsP columns;
};
