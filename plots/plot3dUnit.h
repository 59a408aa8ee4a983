// The window "3D plot": the selected rows as points in a 3D scene (markers by row symbol and
// colour, optionally sized by a fourth column), with sticks or bars to the floor and lines between
// consecutive points, in a box with ticks and titles; turned by the azimuth dial and the elevation,
// zoom and light controls.
#pragma once

#include "plots/plot3d.h"
#include "plots/view3dform.h"

class Tplot3dForm : public Tview3dForm {
    Q_OBJECT
public:
    explicit Tplot3dForm(QWidget* owner);
    void execute();

    // Places the camera from the dial, the elevation and the zoom.
    void setcamera();

    QDial* AziDial = nullptr;
    QSlider* eleTrack = nullptr;
    QSlider* zoomTrack = nullptr;
    QSlider* lightelTrack = nullptr;
    QSlider* sizeTrack = nullptr;
    QComboBox* typeComboBox = nullptr;
    QCheckBox* linesCheck = nullptr;
    QLabel* eLabel = nullptr;
    QLabel* zoomLabel = nullptr;
    QLabel* lightelLabel = nullptr;
    QLabel* sizeLabel = nullptr;

    TmyarrayP arr;
    Tplot3dpoints points;
    Tplot3dbox box;
    T3dscene scene;

private:
    Tplot3dtype plottype() const;
    void setlight();
    void sizeTrackChange();
    void typeComboBoxChange();
    void linesCheckChange();
};
