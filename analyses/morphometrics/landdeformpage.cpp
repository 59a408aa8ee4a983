/*
 * Lays out a 3D view with its option panel and keeps the scene shown there in step with the
 * controls. plotpoints builds the scene and has to run first; from then on setsticksize only moves
 * the existing objects, while setcamera and setlight change the viewpoint and the light alone. The
 * displaced shape is fetched through the displaced callback at each build or update, so the page
 * stores no score of its own.
 */
#include "analyses/morphometrics/landdeformpage.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QDial>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/analysisform.h"
#include "platform/view3d/view3d.h"
#include "plots/view3dcontrols.h"

Tlanddeformpage::Tlanddeformpage(QWidget* parent, const landscene::Tsceneoptions& sceneopts)
    : QWidget(parent), sceneoptions(sceneopts) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Viewport3D1 = new Tview3d(this);
    // The view is given the address of the page's own scene, so the methods below change that
    // scene in place and then tell the view what kind of change it was.
    Viewport3D1->setscene(&scene);
    row->addWidget(Viewport3D1, 1);
    auto* panelwidget = new QWidget(this);
    panelwidget->setFixedWidth(152);
    auto* panel = new QVBoxLayout(panelwidget);
    row->addWidget(panelwidget);

    QWidget* line = nullptr;
    panel->addWidget(new QLabel(QStringLiteral("Azimuth:"), panelwidget));
    AziDial = makeview3ddial(
        panelwidget, -90, [this] { setcamera(); }, line);
    panel->addWidget(line);
    panel->addWidget(new QLabel(QStringLiteral("Elevation:"), panelwidget));
    eleTrack = makeview3dtrack(
        panelwidget, -20, 89, 20, 1, eLabel, view3droundedlabel, [this] { setcamera(); }, line);
    panel->addWidget(line);
    panel->addWidget(new QLabel(QStringLiteral("Zoom:"), panelwidget));
    zoomTrack = makeview3dtrack(
        panelwidget, 1, 10, 7, 1, zoomLabel, [](double v) { return QString::number(v, 'g', 3); },
        [this] { setcamera(); }, line);
    panel->addWidget(line);
    panel->addWidget(new QLabel(QStringLiteral("Light elevation:"), panelwidget));
    lightelTrack = makeview3dtrack(
        panelwidget, 0, 180, 120, 1, lightelLabel, view3droundedlabel, [this] { setlight(); }, line);
    panel->addWidget(line);
    linkCheck = new QCheckBox(QStringLiteral("Links"), panelwidget);
    linkCheck->setChecked(true);
    panel->addWidget(linkCheck);
    vectorCheck = new QCheckBox(QStringLiteral("Vectors"), panelwidget);
    vectorCheck->setChecked(true);
    panel->addWidget(vectorCheck);
    options = new QVBoxLayout;
    panel->addLayout(options);
    savejpgButton = new QPushButton(QStringLiteral("Save JPG image"), panelwidget);
    panel->addWidget(savejpgButton);
    panel->addStretch(1);

    connect(linkCheck, &QCheckBox::toggled, this, [this] { setsticksize(); });
    connect(vectorCheck, &QCheckBox::toggled, this, [this] { setsticksize(); });
    connect(savejpgButton, &QPushButton::clicked, this, [this] { savejpgButtonClick(); });
    // Both calls read the dial and the sliders, so they come after those have been created.
    setcamera();
    setlight();
}

void Tlanddeformpage::plotpoints(const landscene::Tshape3& reference, const Tlandmarkpolygons& polygons) {
    // Without a callback the reference shape stands in for the displaced one, and the scene shows
    // no displacement.
    const landscene::Tshape3 moved = displaced ? displaced() : reference;
    builder.build(scene, reference, moved, polygons, vectorCheck->isChecked(), linkCheck->isChecked(), sceneoptions);
    isbuilt = true;
    Viewport3D1->rebuild();
    setcamera();
    setlight();
}

void Tlanddeformpage::setsticksize() {
    // The two check boxes can be toggled before anything is built, when there is nothing to move.
    // The second test matters because calling an empty std::function throws.
    if (!isbuilt || !displaced)
        return;
    builder.update(scene, displaced(), vectorCheck->isChecked(), linkCheck->isChecked());
    Viewport3D1->refresh();
}

void Tlanddeformpage::setcamera() {
    const double a = AziDial->value(), e = view3dtrackvalue(eleTrack), zoom = view3dtrackvalue(zoomTrack);
    // A higher zoom brings the camera nearer: 7 gives a distance of 4, and 10 gives 1.
    scene.camera = orbitcamera(a, e, 11 - zoom, false);
    Viewport3D1->setview();
}

void Tlanddeformpage::setlight() {
    // A slider value of 120 turns the light by 210 degrees about X.
    scene.lightx = view3dtrackvalue(lightelTrack) + 90;
    scene.lighty = 180;
    Viewport3D1->setview();
}

void Tlanddeformpage::copyview() { copyview3d(Viewport3D1); }

void Tlanddeformpage::savejpgButtonClick() { saveview3djpg(Viewport3D1); }

void connectcopy3d(TanalysisForm* window, QTabWidget* tabs, Tlanddeformpage* page) {
    // The null receiver and slot match every connection of this signal, including the window's
    // own. Left in place, that one would run beside the new handler and a single click would copy
    // twice. The new handler keeps bare pointers to tabs and page, so both must live as long as
    // the window can be clicked.
    QObject::disconnect(window->copyButton, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(window->copyButton, &QPushButton::clicked, window, [window, tabs, page] {
        if (tabs->currentWidget() == page)
            page->copyview();
        else
            window->copyButtonClick();
    });
}
