// The window "XY graph with error bars": the selected columns in fours (x, y, x error, y error).
#pragma once

#include "app/plotform.h"

class TgraphXYerrorForm : public TplotForm {
    Q_OBJECT
public:
    explicit TgraphXYerrorForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QRadioButton* lineRadioButton = nullptr;
    QRadioButton* pointsRadioButton = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    TcolumnsP columns;
    int N2 = 0;
};
