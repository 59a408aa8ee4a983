// The "Deformations" tab of the 3D landmark windows: the deformation scene (landscene3d.h) in a 3D
// view beside its option panel: "Azimuth:", "Elevation:", "Zoom:", "Light elevation:", "Links",
// "Vectors", the owning window's own controls, and "Save JPG image". The owning window supplies
// the displaced shape for the current score; the page builds the scene from a reference shape,
// moves it when the score changes, and turns the camera and the light.
#pragma once

#include <functional>

#include <QWidget>

#include "analyses/morphometrics/landscene3d.h"
#include "platform/view3d/scene3d.h"

class QCheckBox;
class QDial;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class Tview3d;

class Tlanddeformpage : public QWidget {
    Q_OBJECT
public:
    Tlanddeformpage(QWidget* parent, const landscene::Tsceneoptions& options);

    // The displaced shape for the current score (and component) of the owning window.
    std::function<landscene::Tshape3()> displaced;

    // Builds the scene anew from reference and the displaced shape, then sets camera and light.
    void plotpoints(const landscene::Tshape3& reference, const Tlandmarkpolygons& polygons);
    // Moves spheres, arrows and links to the displaced shape and applies "Links" and "Vectors".
    void setsticksize();
    // The camera from "Azimuth:", "Elevation:" and "Zoom:" (distance 11 - zoom).
    void setcamera();
    // The light turned by "Light elevation:" + 90 degrees about X (and 180 about Y).
    void setlight();
    // Copy and "Save JPG image" of the view.
    void copyview();
    void savejpgButtonClick();
    bool built() const { return isbuilt; }

    T3dscene scene;
    landscene::Tlandscene builder;

    Tview3d* Viewport3D1 = nullptr;
    QDial* AziDial = nullptr;
    QSlider *eleTrack = nullptr, *zoomTrack = nullptr, *lightelTrack = nullptr;
    QLabel *eLabel = nullptr, *zoomLabel = nullptr, *lightelLabel = nullptr;
    QCheckBox *linkCheck = nullptr, *vectorCheck = nullptr;
    QPushButton* savejpgButton = nullptr;
    // The owning window's controls (score, component …), above "Save JPG image".
    QVBoxLayout* options = nullptr;

private:
    landscene::Tsceneoptions sceneoptions;
    bool isbuilt = false;
};

class QTabWidget;
class TanalysisForm;
// Copy of window: the view's picture while page is the current tab of tabs, else the window's Copy.
void connectcopy3d(TanalysisForm* window, QTabWidget* tabs, Tlanddeformpage* page);
