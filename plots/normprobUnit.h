// The window "Normal probability plot": each selected column's sorted values against the normal
// order-statistic medians, with a fitted line and the correlation coefficient of the plot.
#pragma once

#include "app/plotform.h"

class TnormprobForm : public TplotForm {
    Q_OBJECT
public:
    explicit TnormprobForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    TresultText* TMSFMXHTMLText1 = nullptr;
    TresultGrid* TMSFMXGrid = nullptr;
    TcolumnsP columns;
};
