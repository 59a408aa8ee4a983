// What the windows "Surface plot" and "Parametric surface" share: a colour-mapped mesh seen by a
// camera on an orbit around it, the style list ("Colored", "Lighted", "Colored+lighted"), the
// light's elevation and "Save JPG image". Each window builds its mesh and sets its ranges.
#pragma once

#include "plots/surface3d.h"
#include "plots/view3dform.h"

class TsurfacebaseForm : public Tview3dForm {
    Q_OBJECT
public:
    // The elevation track bar's range and start, the camera's distance.
    struct Tsetup {
        QString caption;
        double elemin, elemax, eledefault;
        double lightmin, lightdefault;
        double distance;
        bool grids, exaggeration;
    };
    TsurfacebaseForm(QWidget* owner, const Tsetup& setup);
    void execute();

    void setcamera();

    QDial* AziDial = nullptr;
    QSlider* eleTrack = nullptr;
    QSlider* exaTrack = nullptr; // surface plot only
    QComboBox* ComboBox1 = nullptr;
    QSlider* lightelTrack = nullptr;
    QLabel* eLabel = nullptr;
    QLabel* exaLabel = nullptr;
    QLabel* lightelLabel = nullptr;

    TmyarrayP arr;
    int colorscheme = 0;
    double exag = 1;
    Tsurfacescene surface;

protected:
    // Builds the mesh from a checked block; false (with its message shown) when the block cannot be
    // drawn.
    virtual bool buildmesh(const Tmyarray& block) = 0;

private:
    double distance;
    void ComboBox1Change();
    void lightelTrackChange();
    void exaTrackChange();
};
