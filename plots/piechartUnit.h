// The window "Pie chart": one pie per selected column (at most five), a slice per row. The window
// keeps its graph: a rerun redraws into it, so the Graph settings made survive.
#pragma once

#include <vector>

#include "app/plotform.h"
#include "graphics/graphelide.h"

class TpiechartForm : public TplotForm {
    Q_OBJECT
public:
    explicit TpiechartForm(QWidget* owner);
    void execute();
    void columnsplot() override;
    // The scale range for the paint box's size: the pies' own range, widened across or up so that
    // the pies stay round and as large as the graph allows, centred in it.
    void setpierange();

    QCheckBox* rowlabelsCheck = nullptr;
    QCheckBox* doughCheck = nullptr;
    QCheckBox* explodeCheck = nullptr;
    QComboBox* explodeCombo = nullptr;
    QCheckBox* legendCheck = nullptr;
    TcolumnsP columns;
    // The pies' titles, fitted to their room again when the graph's size changes.
    std::vector<Tfittedname> titles;
};

// The nine colours of the pie and stacked charts; row or column k takes entry (k - 1) mod 9.
TAlphaColor partcolor(int k);
