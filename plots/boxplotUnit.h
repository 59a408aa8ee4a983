// The window "Box plot": one summary plot per selected column, or per group of one column: bar
// chart of the means, box plots, mean and whisker, jitter plots and violins.
#pragma once

#include "app/plotform.h"
#include "plots/plotcalc.h"

class QSlider;

class TboxplotForm : public TplotForm {
    Q_OBJECT
public:
    explicit TboxplotForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QComboBox* typeComboBox = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* outlierCheck = nullptr;
    QRadioButton* roundingButton = nullptr;
    QRadioButton* interpolButton = nullptr;
    QCheckBox* stderrCheck = nullptr;
    QCheckBox* stdevCheck = nullptr;
    QRadioButton* onesigmaRadio = nullptr;
    QRadioButton* conf95Radio = nullptr;
    QSlider* jitterTrack = nullptr;
    QLabel* jitterLabel = nullptr;
    QCheckBox* notchCheck = nullptr;
    TcolumnsP columns;
    bool groupdata = false;

private:
    // The jitter's own generator (reseeded with 100 before each drawing) and the violins of the
    // samples held, made when first drawn.
    Tjitter jitter;
    std::vector<Tviolin> violins;
    std::vector<bool> violinmade;
    QWidget* quartileGroup = nullptr;
    QWidget* GroupBox1 = nullptr;
    QWidget* GroupBox2 = nullptr;
};
