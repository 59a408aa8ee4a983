// The window "Bubble plot": the first two of three columns as a scatter plot with a bubble at each
// point whose size, or colour, shows the third.
#pragma once

#include "app/plotform.h"

class TcomboTrackBar;

class TbubbleplotForm : public TplotForm {
    Q_OBJECT
public:
    explicit TbubbleplotForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QCheckBox* labelsCheck = nullptr;
    QCheckBox* ellipseCheck = nullptr;
    QCheckBox* mstCheck = nullptr;
    QCheckBox* flipCheck = nullptr;
    QCheckBox* colorCheck = nullptr;
    TcomboTrackBar* bubbleComboTrackBar = nullptr;
    QCheckBox* subtractCheck = nullptr;
    TmyarrayP arr;
};
