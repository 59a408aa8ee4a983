/*
 * Connects the controls of the 3D plot window to one scene. execute reads a block, turns it into
 * points and lets plotpoints build the scene and its box; after that the handlers change parts of
 * this scene in place, without reading data again. Camera and light changes end in setview, while
 * size, style and line changes end in refresh.
 */
#include "plots/plot3dUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QPushButton>
#include <QSlider>

#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/view3d/view3d.h"

Tplot3dForm::Tplot3dForm(QWidget* owner) : Tview3dForm(owner, QStringLiteral("3D plot")) {
    buildview(&scene);
    AziDial = adddial(QStringLiteral("Azimuth:"), static_cast<int>(plot3dazimuth), [this] { setcamera(); });
    eleTrack = addtrack(QStringLiteral("Elevation:"), -20, 89, plot3delevation, 1, eLabel, roundedlabel,
                        [this] { setcamera(); });
    zoomTrack = addtrack(
        QStringLiteral("Zoom:"), 1, 10, plot3dzoom, 10, zoomLabel, [](double v) { return formatg(v, 3); },
        [this] { setcamera(); });
    lightelTrack = addtrack(QStringLiteral("Light elevation:"), 0, 180, 120, 1, lightelLabel, roundedlabel,
                            [this] { setlight(); });
    sizeTrack = addtrack(QStringLiteral("Bubble/bar size (%):"), 10, 500, 100, 1, sizeLabel, roundedlabel,
                         [this] { sizeTrackChange(); });
    typeComboBox = new QComboBox(Panel2);
    // plottype casts the index of the chosen item to Tplot3dtype, so these texts must stay in the
    // order of the enum.
    typeComboBox->addItems({QStringLiteral("Bubbles"), QStringLiteral("Bubbles+sticks"), QStringLiteral("Bars")});
    addoption(typeComboBox);
    connect(typeComboBox, &QComboBox::currentIndexChanged, this, [this] { typeComboBoxChange(); });
    linesCheck = new QCheckBox(QStringLiteral("Lines"), Panel2);
    addoption(linesCheck);
    connect(linesCheck, &QCheckBox::toggled, this, [this] { linesCheckChange(); });
    savejpgButton = new QPushButton(QStringLiteral("Save JPG image"), Panel2);
    addoption(savejpgButton);
    connect(savejpgButton, &QPushButton::clicked, this, [this] { savejpgButtonClick(); });
    resize(640, 480);
}

Tplot3dtype Tplot3dForm::plottype() const {
    // currentIndex is -1 when nothing is chosen; the max turns that into 0, which is Bubbles.
    return static_cast<Tplot3dtype>(std::max(0, typeComboBox->currentIndex()));
}

void Tplot3dForm::execute() {
    TmyarrayP fresh;
    if (!readarray(fresh, false))
        return;
    Tplot3dpoints read;
    if (!plot3dpoints(*fresh, read)) {
        showerror(QString::fromLatin1(plot3dshapeerror()));
        return; // an open window keeps its data and scene
    }
    // A rerun replaces the data and the whole scene.
    arr = std::move(fresh);
    points = std::move(read);
    // Size, style and lines come from the controls' present state, so a rerun keeps the user's
    // settings.
    plotpoints(points, scene, box, trackvalue(sizeTrack), plottype(), linesCheck->isChecked());
    Viewport3D1->rebuild();
    // Must come after plotpoints, because it thins the labels through the box that plotpoints has
    // just filled.
    setcamera();
    setlight();
    show();
}

void Tplot3dForm::setcamera() {
    // Zoom 1 to 10 gives a distance of 10 down to 1, so it doesn't reach 0; the starting zoom 7
    // gives 4.
    scene.camera = orbitcamera(AziDial->value(), trackvalue(eleTrack), 11 - trackvalue(zoomTrack), false);
    // The labels that stand clear of each other from there.
    thinplot3dlabels(scene, box, scene.camera);
    Viewport3D1->setview();
}

void Tplot3dForm::setlight() {
    scene.lightx = trackvalue(lightelTrack) + 90;
    scene.lighty = 180;
    Viewport3D1->setview();
}

void Tplot3dForm::sizeTrackChange() {
    setspheresize(scene, points, box, trackvalue(sizeTrack));
    setsticksize(scene, points, box, trackvalue(sizeTrack), plottype());
    Viewport3D1->refresh();
}

void Tplot3dForm::typeComboBoxChange() {
    // Stick thickness depends on the style as well as the size, so a new style has to set it
    // again; marker sizes don't take the style.
    setsticksize(scene, points, box, trackvalue(sizeTrack), plottype());
    setplot3dtype(scene, plottype());
    Viewport3D1->refresh();
}

void Tplot3dForm::linesCheckChange() {
    setplot3dlines(scene, linesCheck->isChecked());
    Viewport3D1->refresh();
}
