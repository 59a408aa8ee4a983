// The window "Histogram": histograms of the selected columns over common bins, with fitted normal,
// kernel density, confidence bars and a bihistogram, and the bin counts with their exact binomial
// limits in a numbers grid.
#pragma once

#include "app/plotform.h"

class QLineEdit;
class QSpinBox;

class ThistogramForm : public TplotForm {
    Q_OBJECT
public:
    explicit ThistogramForm(QWidget* owner);
    void execute();
    void columnsplot() override;
    void fillgrid();

    QSpinBox* binsSpin = nullptr;
    QLineEdit* startEdit = nullptr;
    QLineEdit* endEdit = nullptr;
    QCheckBox* confidenceCheck = nullptr;
    QCheckBox* normalCheck = nullptr;
    QCheckBox* kernelCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* bihistogramCheck = nullptr;
    TresultGrid* TMSFMXGrid1 = nullptr;
    TcolumnsP columns;
    int32_t numbins = 0;
    double startbin = 0, endbin = 0;
    bool err = false;

private:
    void editchanged(QLineEdit* edit, double& bound);
};
