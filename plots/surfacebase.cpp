/*
 * Runs a window with a coloured surface and the controls that change its view. The constructor
 * builds the scene and connects the controls; execute reads and checks a block, lets the derived
 * class build the mesh through buildmesh, then rebuilds the viewport and sets the camera. The
 * control handlers write into the shared scene first and then tell the viewport, with setview for
 * camera and light and refresh for style and exaggeration.
 */
#include "plots/surfacebase.h"

#include <QComboBox>
#include <QDial>
#include <QPushButton>
#include <QSlider>

#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/view3d/view3d.h"

TsurfacebaseForm::TsurfacebaseForm(QWidget* owner, const Tsetup& setup)
    : Tview3dForm(owner, setup.caption), distance(setup.distance) {
    // The scene is filled before the view receives a pointer to it. That pointer refers to the
    // member surface, which therefore has to stay in place.
    buildsurfacescene(surface, setup.grids);
    buildview(&surface.scene);
    AziDial = adddial(QStringLiteral("Azimuth:"), 0, [this] { setcamera(); });
    eleTrack = addtrack(QStringLiteral("Elevation:"), setup.elemin, setup.elemax, setup.eledefault, 1, eLabel,
                        roundedlabel, [this] { setcamera(); });
    if (setup.exaggeration)
        exaTrack = addtrack(
            QStringLiteral("Vertical exaggeration:"), 0.1, 4, 1, 100, exaLabel, [](double v) { return formatg(v, 3); },
            [this] { exaTrackChange(); });
    addlabel(QStringLiteral("Style"));
    ComboBox1 = new QComboBox(Panel2);
    ComboBox1->addItems({QStringLiteral("Colored"), QStringLiteral("Lighted"), QStringLiteral("Colored+lighted")});
    // Set before the signal is connected, so this choice does not run ComboBox1Change.
    ComboBox1->setCurrentIndex(2);
    addoption(ComboBox1);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    lightelTrack = addtrack(QStringLiteral("Light elevation:"), setup.lightmin, 90, setup.lightdefault, 1, lightelLabel,
                            roundedlabel, [this] { lightelTrackChange(); });
    savejpgButton = new QPushButton(QStringLiteral("Save JPG image"), Panel2);
    addoption(savejpgButton);
    connect(savejpgButton, &QPushButton::clicked, this, [this] { savejpgButtonClick(); });
    surface.scene.lightx = setup.lightdefault;
    resize(640, 480);
}

void TsurfacebaseForm::execute() {
    TmyarrayP fresh;
    if (!readarray(fresh, false))
        return;
    // A quad needs two neighbouring rows and two neighbouring columns.
    if (fresh->numrows <= 1 || fresh->numcolumns <= 1) {
        showerror(QString::fromLatin1(surfaceshapeerror()));
        return;
    }
    if (!buildmesh(*fresh))
        return;
    // Replaced only after the mesh is built, so a refused block leaves the former array in place.
    arr = std::move(fresh);
    colorscheme = 0;
    exag = 1;
    // The mesh starts with the flat colour map, whatever the style list shows.
    setsurfacestyle(surface, Tsurfacestyle::Colored);
    Viewport3D1->rebuild();
    setcamera();
    show();
}

void TsurfacebaseForm::setcamera() {
    surface.scene.camera = orbitcamera(AziDial->value(), trackvalue(eleTrack), distance, true);
    Viewport3D1->setview();
}

void TsurfacebaseForm::ComboBox1Change() {
    // The list's order must match that of Tsurfacestyle, as the index is cast to it. An empty
    // selection has index -1 and is taken as 0.
    setsurfacestyle(surface, static_cast<Tsurfacestyle>(std::max(0, ComboBox1->currentIndex())));
    Viewport3D1->refresh();
}

void TsurfacebaseForm::lightelTrackChange() {
    surface.scene.lightx = trackvalue(lightelTrack);
    Viewport3D1->setview();
}

// Connected only in windows set up with exaggeration; in the others exaTrack stays null.
void TsurfacebaseForm::exaTrackChange() {
    exag = trackvalue(exaTrack);
    setexaggeration(surface, exag);
    Viewport3D1->refresh();
}
