// The window "Ternary plot": each row of three selected columns as a point in a triangle whose
// corners stand for the columns; a fourth column as bubbles or as a map gridded by a radial spline;
// a kernel density map, group hulls and labels, row names. The spline solution and the density
// grid depend only on the data: they are computed at their first drawing after execute and kept.
#pragma once

#include "app/plotform.h"

class QGroupBox;
class TcomboTrackBar;

class TternaryForm : public TplotForm {
    Q_OBJECT
public:
    explicit TternaryForm(QWidget* owner);
    void execute();
    void columnsplot() override;

    QCheckBox* finegridCheck = nullptr;
    QCheckBox* labelsCheck = nullptr;
    QCheckBox* grouplabelsCheck = nullptr;
    QCheckBox* convexCheck = nullptr;
    QCheckBox* densityCheck = nullptr;
    QWidget* GroupBox1 = nullptr; // "Fourth column as"
    QRadioButton *bubblesRadio = nullptr, *mapRadio = nullptr;
    QLabel* Label1 = nullptr;
    TcomboTrackBar* bubbleComboTrackBar = nullptr;
    QCheckBox* subtractCheck = nullptr;
    TmyarrayP arr;
    // Distinct points of the last gridded map.
    int M2 = 0;
    // How often the spline system was solved since the window was made (kept between redraws).
    int splinesolves = 0;

private:
    // The gridded map of column 4 and the density map of the points, as of the data held.
    struct Tmapcache {
        bool made = false, drawn = false;
        TarrayDD grid;
        double zmin = 0, zmax = 0;
    };
    Tmapcache map, density;
    void trigrid(const TarrayD& X, const TarrayD& Y);
    void tridensity(const TarrayD& X, const TarrayD& Y);
};
