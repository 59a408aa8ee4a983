// The window "Matrix plot": the selected block as a colour-mapped image, one cell per value, row 1
// at the top, with interpolation, contours and the row and column names along the axes.
#pragma once

#include "app/plotform.h"

class TmatrixplotForm : public TplotForm {
    Q_OBJECT
public:
    explicit TmatrixplotForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QCheckBox* interCheck = nullptr;
    QCheckBox* contoursCheck = nullptr;
    QCheckBox* xlabelsCheck = nullptr;
    QCheckBox* ylabelsCheck = nullptr;
    TmyarrayP arr;
};
