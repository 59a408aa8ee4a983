// A 3D view: mirrors a scene model (scene3d.h) into Qt Quick 3D inside a QQuickWidget. The
// solids (spheres, cubes, cones, cylinders and rods) are drawn through instancing, one model per
// kind and kind of material; texts, meshes and grid planes are nodes of their own.
//
// Frames: the scene's Y points down and its Z away from the default viewer; Qt Quick 3D's Y points
// up and its Z towards the viewer. A scene point (X, Y, Z) is drawn at (X, -Y, -Z) times `unit`, a
// half turn about X, so nothing is mirrored. The solids are meshes of Qt's built-in size, 100 units
// across (coarser than the built-in ones), and `unit` is 100: a solid of width w is its mesh scaled
// by w. The scene's scale scales the node that holds every object. Clip planes follow the camera's
// distance and the scene's extent. Facing texts turn with the camera.
//
// Light: one white directional light along lightdirection (scene3d.h). A lit material's ambient
// colour shows where the light does not reach: for solids through a copy of the light, scoped to
// their group, whose ambient part is ambient / diffuse; for meshes as their emissive part.
#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

struct T3dscene;
class QQuickWidget;
class Tview3dscene;

class Tview3d : public QWidget {
    Q_OBJECT
public:
    explicit Tview3d(QWidget* parent = nullptr);
    ~Tview3d() override;

    static constexpr double unit = 100;

    // The scene shown (owned by the caller, which keeps it alive while the view shows it).
    void setscene(const T3dscene* scene);
    // After objects, materials or meshes were added or removed: builds the view anew.
    void rebuild();
    // After sizes, positions, visibility or materials of existing objects changed.
    void refresh();
    // After the scene's camera or light changed (and which texts are visible with it).
    void setview();

    // What the view shows, at its size; a null image when it cannot render (not shown, no GL).
    QImage snapshot();
    // Writes the snapshot to fileName in the format its extension names; false when that fails.
    bool savesnapshot(const QString& fileName);

    // Qt Quick 3D models made for the scene (solids count once per group) and the solids drawn
    // through them (tests).
    int modelcount() const;
    int instancecount() const;
    // The QML scene loaded without errors.
    bool ready() const;

    QQuickWidget* quickwidget() const { return quick; }

private:
    QQuickWidget* quick = nullptr;
    std::unique_ptr<Tview3dscene> d;
};
