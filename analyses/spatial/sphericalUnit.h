// The window "Spherical data / stereoplot": lines or planes from two columns on a lower-hemisphere
// stereonet (equal area or equal angle) with symbols or great circles, a Kamb density map and
// contours, the mean direction and Bingham's test of uniformity.
#pragma once

#include "app/plotform.h"
#include "numlib/types.h"

class TsphericalForm : public TplotForm {
    Q_OBJECT
public:
    explicit TsphericalForm(QWidget* owner);

    void execute();
    void columnsplot() override;

    QComboBox *formatCombo = nullptr, *projectCombo = nullptr, *smoothCombo = nullptr;
    QCheckBox *contourCheck = nullptr, *mapCheck = nullptr, *labelsCheck = nullptr, *meanCheck = nullptr,
              *planeCheck = nullptr;
    QLabel *meanLabel = nullptr, *sLabel = nullptr, *ssLabel = nullptr, *pLabel = nullptr;

    TcolumnsP columns;
    int nData = 0;
    TarrayD vec1, vec2; // 1..nData
    TarrayI orgind;     // 1..nData: the row of each datum
    TarrayDD data;      // [0..nData-1][0..2]: east, north, up
    TarrayDD grid;      // nGrid × nGrid
    int nGrid = 70;
    // The density grid is kept between redraws while the data (a new execute), their format, the
    // projection and the smoothing stay; gridcomputations counts the grids computed.
    struct Tgridkey {
        int generation = -1, format = 0, proj = 0, smooth = 0;
        bool operator==(const Tgridkey&) const = default;
    };
    int datageneration = 0;
    Tgridkey gridkey;
    double gridzmin = 0, gridzmax = 0;
    int gridcomputations = 0;
};
