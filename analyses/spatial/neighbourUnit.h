// The window "Nearest neighbours analysis": the distance and direction of every point's nearest
// neighbour, the Clark-Evans test of the mean distance against a random pattern with a choice of
// area and edge correction, and a histogram of the distances with the expected distribution.
#pragma once

#include "analyses/spatial/pointforms.h"
#include "analyses/spatial/pointpattern.h"

class QComboBox;
class QSpinBox;

class TneighbourForm : public TpointForm {
    Q_OBJECT
public:
    explicit TneighbourForm(QWidget* owner);

    void execute();
    // Computes with the chosen area and edge correction; false after "Zero area".
    bool compute();
    void columnsplot() override;

    QComboBox* areaCombo = nullptr;
    QComboBox* edgeCombo = nullptr;
    QSpinBox* binsSpin = nullptr;
    TresultText* TMSFMXHTMLText1 = nullptr;
    TresultGrid* distGrid = nullptr;

    TcolumnsP columns;
    TarrayD vec1, vec2, nndists; // 1..N
    int N = 0;
    double startbin = 0, endbin = 0, dmean = 0, delta = 0;
};
