// The window "Mosaic plot": a two- or three-way contingency table as tiles whose areas are
// proportional to the counts. The table is a block of two count columns, or one count column with
// two or three group columns.
#pragma once

#include <vector>

#include "app/plotform.h"
#include "graphics/graphelide.h"

class QSlider;

class TmosaicForm : public TplotForm {
    Q_OBJECT
public:
    explicit TmosaicForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QSlider* spacingTrack = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton *noneRadio = nullptr, *givenRadio = nullptr, *percentRadio = nullptr;
    QCheckBox* hidezeroCheck = nullptr;
    TmyarrayP arr;
    int dims = 0;
    int N1 = 0, N2 = 0, N3 = 0, N4 = 0;
    bool tablemode = false;
    // The names drawn, with the room each has (fitted again when the graph's size changes).
    std::vector<Tfittedname> fitted;
};

// The tile colour of level k: entry (k - 1) mod 9 of the mosaic's nine colours.
TAlphaColor mosaiccolor(int k);
