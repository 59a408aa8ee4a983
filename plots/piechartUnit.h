// The window "Pie chart": one pie per selected column (at most five), a slice per row. The window
// keeps its graph: a rerun redraws into it, so the Graph settings made survive.
#pragma once

#include "app/plotform.h"

class TpiechartForm : public TplotForm {
    Q_OBJECT
public:
    explicit TpiechartForm(QWidget* owner);
    void execute();
    void columnsplot() override;
    // The paint box's height for its width: square pies plus room for the titles and legend.
    void FormResize();

    QCheckBox* rowlabelsCheck = nullptr;
    QCheckBox* doughCheck = nullptr;
    QCheckBox* explodeCheck = nullptr;
    QComboBox* explodeCombo = nullptr;
    QCheckBox* legendCheck = nullptr;
    TcolumnsP columns;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// The nine colours of the pie and stacked charts; row or column k takes entry (k - 1) mod 9.
TAlphaColor partcolor(int k);
