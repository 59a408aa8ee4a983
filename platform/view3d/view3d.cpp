/*
 * Draws a T3dscene in a QQuickWidget by turning it into Qt Quick 3D nodes. A rebuild first drops
 * the old nodes, then gathers the solids that can share a material into instanced models and gives
 * a text, a mesh or a grid a model of its own. The nodes refer to scene objects by index, so a
 * change to the list of objects needs a rebuild before the next refresh or view change. A refresh
 * rewrites poses, visibility and colours from the scene; a view change rewrites the camera, the
 * scale, the lights, the background and the texts. Geometry and text pictures are fixed at the
 * rebuild.
 */
#include "platform/view3d/view3d.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include <QByteArray>
#include <QColor>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlProperty>
#include <QPainter>
#include <QQuaternion>
#include <QQuickItem>
#include <QQuickWidget>
#include <QVBoxLayout>
#include <QVector3D>
#include <QtQuick3D/QQuick3DGeometry>
#include <QtQuick3D/QQuick3DInstancing>
#include <QtQuick3D/QQuick3DObject>
#include <QtQuick3D/QQuick3DTextureData>

#include "platform/view3d/scene3d.h"

namespace {

// The half turn from the scene's frame into Qt's.
QVector3D toqt(const T3dvector& p, double scale = Tview3d::unit) {
    // Negating Y and Z together is a rotation, not a mirroring, so triangles keep their winding:
    // (1, 2, 3) at scale 1 becomes (1, -2, -3). Positions take the default scale; directions are
    // passed with scale 1.
    return QVector3D(float(p.x * scale), float(-p.y * scale), float(-p.z * scale));
}

// fromRgba keeps the alpha byte, which the QColor constructor from a plain number ignores.
QColor argbcolor(uint32_t argb) { return QColor::fromRgba(argb); }

// An object's turn in Qt's frame. A rod turns its height axis onto its direction. Angles turn about
// X, then Y, then Z (right-hand rule in the scene's frame); the half turn keeps a turn about X and
// reverses those about Y and Z.
QQuaternion turnof(const T3dobject& o) {
    // rotationTo takes the shortest turn, so the roll about the rod's own axis is left open; a
    // round rod does not show it.
    if (o.hasaxis)
        return QQuaternion::rotationTo(QVector3D(0, 1, 0), toqt(o.axis, 1));
    if (o.angles.x == 0 && o.angles.y == 0 && o.angles.z == 0)
        return {};
    const QQuaternion qx = QQuaternion::fromAxisAndAngle(1, 0, 0, float(o.angles.x));
    const QQuaternion qy = QQuaternion::fromAxisAndAngle(0, 1, 0, float(-o.angles.y));
    const QQuaternion qz = QQuaternion::fromAxisAndAngle(0, 0, 1, float(-o.angles.z));
    // A quaternion product applies its rightmost factor first, so this order gives X, then Y, then
    // Z.
    return qz * qy * qx;
}

// The kinds that build draws as instances of a shared mesh; the others get a model each.
bool issolid(T3dkind k) {
    return k == T3dkind::Sphere || k == T3dkind::Cube || k == T3dkind::Cone || k == T3dkind::Cylinder;
}

// How the light's ambient part is scaled for a lit material: ambient / diffuse (brightest channel).
double ambientratio(const T3dmaterial& m) {
    // The brightest of red, green and blue; alpha is left out.
    const auto top = [](uint32_t c) { return std::max({(c >> 16) & 0xFFu, (c >> 8) & 0xFFu, c & 0xFFu}); };
    const unsigned d = top(m.diffuse);
    // Rounding to hundredths lets nearly equal ratios share a light and makes the exact comparison
    // in groupfor workable. Diffuse FF8000 with ambient 7F4000 gives 100 * 127 / 255 = 49.8, so
    // 0.5. A black diffuse colour gives 0 instead of a division by zero.
    return d > 0 ? std::round(100.0 * top(m.ambient) / d) / 100 : 0;
}

} // namespace

// The per-instance data of one group of solids. Tview3dscene::update fills a new table and hands
// it over whole; Qt fetches it as raw bytes when it is marked dirty.
class Tsolidinstances : public QQuick3DInstancing {
public:
    // The base class keeps this calculation protected; the wrapper opens it to Tview3dscene.
    static InstanceTableEntry entry(const QVector3D& position, const QVector3D& scale, const QQuaternion& turn,
                                    const QColor& color) {
        return calculateTableEntryFromQuaternion(position, scale, turn, color);
    }
    // Holds the instances of the last update, hidden objects left out; instancecount reads its
    // size.
    std::vector<QQuick3DInstancing::InstanceTableEntry> table;
    void replace(std::vector<QQuick3DInstancing::InstanceTableEntry>&& t) {
        table = std::move(t);
        // Without this Qt would go on drawing from the buffer it fetched before.
        markDirty();
    }

protected:
    QByteArray getInstanceBuffer(int* instanceCount) override {
        if (instanceCount)
            *instanceCount = static_cast<int>(table.size());
        // This constructor copies the bytes, so a later replace cannot change a buffer Qt still
        // holds. An empty table gives a count of 0 and no bytes.
        return QByteArray(reinterpret_cast<const char*>(table.data()),
                          static_cast<qsizetype>(table.size() * sizeof(QQuick3DInstancing::InstanceTableEntry)));
    }
};

class Tmeshgeometry : public QQuick3DGeometry {
public:
    // Triangles (position, normal, texture coordinate) or lines (position).
    void settriangles(const QByteArray& vertices, const QByteArray& indices, const QVector3D& lo, const QVector3D& hi) {
        // Drops the attributes of an earlier call, which addAttribute would otherwise add to.
        clear();
        // A vertex is 8 floats, 32 bytes: the position at byte 0, the normal at 12 and the texture
        // coordinate at 24. solidmesh and fillmesh must write their floats in this order.
        setStride(8 * sizeof(float));
        setPrimitiveType(PrimitiveType::Triangles);
        addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
        addAttribute(Attribute::NormalSemantic, 3 * sizeof(float), Attribute::F32Type);
        addAttribute(Attribute::TexCoord0Semantic, 6 * sizeof(float), Attribute::F32Type);
        addAttribute(Attribute::IndexSemantic, 0, Attribute::U32Type);
        setVertexData(vertices);
        setIndexData(indices);
        // Qt does not work the bounds out from the vertex data, so the caller has to supply ones
        // that enclose it.
        setBounds(lo, hi);
        update();
    }
    // There is no index data here: each two successive vertices of 12 bytes form one separate
    // line.
    void setlines(const QByteArray& vertices, const QVector3D& lo, const QVector3D& hi) {
        clear();
        setStride(3 * sizeof(float));
        setPrimitiveType(PrimitiveType::Lines);
        addAttribute(Attribute::PositionSemantic, 0, Attribute::F32Type);
        setVertexData(vertices);
        setBounds(lo, hi);
        update();
    }
};

namespace {

// The solids as meshes of their own, coarser than Qt's built-in ones (many are drawn at once), of
// the built-in size: 100 units across, axis along Y. Vertices: position, normal, texture coordinate.
void solidmesh(T3dkind kind, QByteArray& vertices, QByteArray& indices, QVector3D& lo, QVector3D& hi) {
    std::vector<float> v;
    std::vector<uint32_t> ix;
    // Appends one vertex of 8 floats and returns its index for use in the triangles.
    const auto vertex = [&v](const QVector3D& p, const QVector3D& n, float s, float t) {
        v.insert(v.end(), {p.x(), p.y(), p.z(), n.x(), n.y(), n.z(), s, t});
        return static_cast<uint32_t>(v.size() / 8 - 1);
    };
    // Splits a four-cornered face into the triangles abc and acd. The corners must run
    // counter-clockwise seen from outside, or back-face culling would hide the face.
    const auto quad = [&ix](uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        ix.insert(ix.end(), {a, b, c, a, c, d});
    };
    constexpr int sides = 16;
    constexpr float r = 50;
    // The direction at step k of 16, 22.5 degrees apart. The minus on Z makes the steps run
    // counter-clockwise seen from +Y, which the windings below rely on.
    const auto around = [](int k) {
        const double a = 2 * M_PI * k / sides;
        return QVector3D(float(std::cos(a)), 0, float(-std::sin(a)));
    };
    if (kind == T3dkind::Sphere) {
        constexpr int stacks = 10;
        for (int i = 0; i <= stacks; ++i) {
            const double th = M_PI * i / stacks;
            // The column at k = sides repeats the place of column 0 with texture coordinate 1
            // instead of 0, so a row has 17 vertices. The index calculation below uses sides + 1
            // for that reason.
            for (int k = 0; k <= sides; ++k) {
                const QVector3D h = around(k);
                const QVector3D n(float(std::sin(th)) * h.x(), float(std::cos(th)), float(std::sin(th)) * h.z());
                vertex(n * r, n, float(k) / sides, float(i) / stacks);
            }
        }
        // Stack 0 is the pole at +Y. The corners run upper, lower, next lower, next upper, which
        // is counter-clockwise from outside; at the poles one triangle of the two shrinks to
        // nothing.
        for (int i = 0; i < stacks; ++i)
            for (int k = 0; k < sides; ++k) {
                const auto at = [](int a, int b) { return static_cast<uint32_t>(a * (sides + 1) + b); };
                quad(at(i, k), at(i + 1, k), at(i + 1, k + 1), at(i, k + 1));
            }
    } else if (kind == T3dkind::Cube) {
        const QVector3D axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int a = 0; a < 3; ++a)
            for (float sign : {-1.f, 1.f}) {
                // w takes the sign along with n, so that u x w equals n on both opposite faces and
                // the same corner order faces outwards on each. For n = -X, u is Y and w is -Z.
                const QVector3D n = axes[a] * sign, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3] * sign;
                const uint32_t q = vertex((n - u - w) * r, n, 0, 0);
                vertex((n + u - w) * r, n, 1, 0);
                vertex((n + u + w) * r, n, 1, 1);
                vertex((n - u + w) * r, n, 0, 1);
                quad(q, q + 1, q + 2, q + 3);
            }
    } else {
        // A cylinder, or a cone with its apex at +Y.
        const bool cone = kind == T3dkind::Cone;
        // The side of a cone of radius 50 and height 100 runs by (-50 outwards, +100 up). A normal
        // of 1 outwards and 0.5 up is at right angles to it: -50 + 50 = 0.
        const float slope = cone ? 0.5f : 0;
        for (int k = 0; k <= sides; ++k) {
            const QVector3D h = around(k);
            const QVector3D n = (h + QVector3D(0, slope, 0)).normalized();
            vertex(h * r + QVector3D(0, -r, 0), n, float(k) / sides, 0);
            // The apex is repeated for each step so that each copy carries the normal of its own
            // direction; a single apex vertex could hold just one.
            vertex(cone ? QVector3D(0, r, 0) : h * r + QVector3D(0, r, 0), n, float(k) / sides, 1);
        }
        // Even indices are the bottom ring and odd ones the top. For a cone the two top corners
        // coincide, so the second triangle of the quad has no area.
        for (int k = 0; k < sides; ++k)
            quad(uint32_t(2 * k), uint32_t(2 * k + 2), uint32_t(2 * k + 3), uint32_t(2 * k + 1));
        // The end discs have vertices of their own, because their normals run along Y while the
        // side's point outwards. A cone has a disc at the bottom alone.
        for (float y : cone ? std::vector<float>{-1} : std::vector<float>{-1, 1}) {
            const QVector3D n(0, y, 0);
            const uint32_t c = vertex(n * r, n, 0.5f, 0.5f);
            for (int k = 0; k <= sides; ++k)
                vertex(around(k) * r + n * r, n, 0, 0);
            for (int k = 0; k < sides; ++k) {
                const uint32_t a = c + 1 + uint32_t(k), b = a + 1;
                // The ring runs counter-clockwise seen from above, so the lower disc takes its
                // corners in reverse to face downwards.
                if (y < 0)
                    ix.insert(ix.end(), {c, b, a});
                else
                    ix.insert(ix.end(), {c, a, b});
            }
        }
    }
    vertices = QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * sizeof(float)));
    indices =
        QByteArray(reinterpret_cast<const char*>(ix.data()), static_cast<qsizetype>(ix.size() * sizeof(uint32_t)));
    lo = QVector3D(-r, -r, -r);
    hi = QVector3D(r, r, r);
}

// The object names are the contract with the Tview3d constructor, which looks up the camera, the
// environment and the world node by them. The camera stands beside the world node, not below it,
// so the scene's scale does not move it.
const char* scenesource = R"(
import QtQuick
import QtQuick3D
Item {
    View3D {
        objectName: "view"
        anchors.fill: parent
        environment: SceneEnvironment {
            objectName: "environment"
            backgroundMode: SceneEnvironment.Color
            clearColor: "white"
            antialiasingMode: SceneEnvironment.MSAA
            antialiasingQuality: SceneEnvironment.Medium
        }
        PerspectiveCamera { objectName: "camera"; fieldOfView: 45 }
        Node { objectName: "world" }
    }
}
)";

// A node with its own copy of the light, which lights only what lies below it: the light's
// ambient part differs between such groups.
const char* groupsource = R"(
import QtQuick3D
Node { property alias light: lamp; DirectionalLight { id: lamp; scope: parent; brightness: 1 } }
)";
// The alias lets the C++ code reach the material through the model's "material" property. Without
// specular reflection a lit face shows no highlights.
const char* modelsource = R"(
import QtQuick3D
Model { property alias material: mat; materials: [ DefaultMaterial { id: mat; specularAmount: 0 } ] }
)";
const char* texturesource = R"(
import QtQuick3D
Texture { }
)";

} // namespace

// Holds the Qt nodes made for a scene and brings them up to date. Tview3d checks ready() before
// calling build, update or setview, so make can count on compiled components and an existing world
// node.
class Tview3dscene {
public:
    explicit Tview3dscene(QQuickWidget* w) : quick(w) {}
    QQuickWidget* quick;
    // Not owned: the scene must stay alive while build, update or setview may be called, as they
    // read it afresh each time.
    const T3dscene* scene = nullptr;
    QObject* root = nullptr;
    QQuick3DObject* world = nullptr;
    QObject* camera = nullptr;
    QObject* environment = nullptr;
    // Compiled once by the Tview3d constructor and used by make for each new node.
    std::unique_ptr<QQmlComponent> groupcomponent, modelcomponent, texturecomponent;

    // There is one group per distinct ambient ratio; the group of ratio 0 also holds the meshes
    // and grids.
    struct Tgroup {
        QObject* node = nullptr; // group node with its light
        double ambient = 0;
    };
    // One instanced model. Kind, shading, ambient ratio and opacity are what its members have in
    // common; the diffuse colour may differ, since it goes with the instance.
    struct Tsolids {
        T3dkind kind;
        T3dshading shading;
        double ambient, opacity;
        QObject* model = nullptr;
        Tsolidinstances* instances = nullptr;
        // Indexes into the scene's objects, hidden ones included; update decides which get a table
        // entry.
        std::vector<int> objects;
    };
    struct Tsingle {
        int object = -1;
        QObject* node = nullptr;
        QQuick3DGeometry* geometry = nullptr; // meshes and grids
    };
    std::vector<Tgroup> groups;
    std::vector<Tsolids> solids;
    std::vector<Tsingle> singles;
    // What clear deletes. An entry must have the world node as its QObject parent: solid, mesh and
    // grid models are left out because they are deleted with their group, and listing them too
    // would delete them twice.
    std::vector<QObject*> created;
    // Keyed by the picture's address, so pixels changed in place show after the next rebuild, not
    // after a refresh.
    std::map<const T3dtexture*, QObject*> textures;
    std::map<QString, QObject*> texts;
    std::map<int, QQuick3DGeometry*> solidmeshes;

    QObject* make(QQmlComponent& c, QQuick3DObject* parent) {
        // Creation is split in two so that the node has its parents before it is completed. A null
        // result means that creation failed.
        QObject* o = c.beginCreate(quick->engine()->rootContext());
        if (!o)
            return nullptr;
        // The parent item decides where the node is drawn; the QObject parent set below decides
        // what deletes it. The two are independent, so both are needed.
        if (auto* n = qobject_cast<QQuick3DObject*>(o))
            n->setParentItem(parent);
        o->setParent(parent);
        c.completeCreate();
        return o;
    }

    // Returns the group for an ambient ratio, making it at first use. The exact comparison of
    // doubles works because the ratios come rounded from ambientratio or are plain 0.
    QQuick3DObject* groupfor(double ambient) {
        for (const Tgroup& g : groups)
            if (g.ambient == ambient)
                return qobject_cast<QQuick3DObject*>(g.node);
        QObject* node = make(*groupcomponent, world);
        auto* light = node->property("light").value<QObject*>();
        light->setProperty("ambientColor", QColor::fromRgbF(float(ambient), float(ambient), float(ambient)));
        groups.push_back({node, ambient});
        created.push_back(node);
        placelight(light);
        return qobject_cast<QQuick3DObject*>(node);
    }

    // Qt's directional light shines along its own -Z, so the rotation takes -Z to the wanted
    // direction. Turns of 210 about X and 180 about Y give (0, 0.5, 0.87) in the scene and (0,
    // -0.5, -0.87) in Qt's frame: downwards and away from the default viewer.
    void placelight(QObject* light) {
        const QVector3D d = toqt(lightdirection(scene->lightx, scene->lighty), 1).normalized();
        light->setProperty("rotation", QQuaternion::rotationTo(QVector3D(0, 0, -1), d));
    }

    void setmaterial(QObject* model, const T3dmaterial& m, bool instanced) {
        auto* mat = model->property("material").value<QObject*>();
        if (!mat)
            return;
        const bool lit = m.shading == T3dshading::Light;
        mat->setProperty("lighting", lit ? 1 : 0); // FragmentLighting, NoLighting
        // Instances bring their own colour, which is multiplied with the material's, so the
        // material stays white.
        QColor c = instanced ? QColor(Qt::white) : argbcolor(m.diffuse);
        // With a flat texture the picture must show its own colours, so the diffuse colour is not
        // allowed to tint it.
        if (m.shading == T3dshading::Texture)
            c = Qt::white;
        // Transparency is given by the opacity below, so the alpha of the diffuse colour is
        // dropped.
        c.setAlpha(255);
        mat->setProperty("diffuseColor", c);
        mat->setProperty("opacity", m.opacity);
        QObject* texture = nullptr;
        if (m.texture && m.shading != T3dshading::Color)
            texture = maketexture(*m.texture, model);
        // Written even when there is no texture: update calls this again on models in use, and
        // null removes an earlier picture.
        QQmlProperty::write(mat, QStringLiteral("diffuseMap"), QVariant::fromValue(texture));
        // For instances the ambient part comes from the light of their group instead.
        if (instanced)
            return;
        // A model of its own lies below the group whose light has no ambient part: its material's
        // ambient colour (times its picture) is its emissive part, which the light adds to.
        const QColor a = argbcolor(lit ? m.ambient | 0xFF000000u : 0xFF000000u);
        // An ambient colour of 402000 gives factors of about (0.25, 0.13, 0); an unlit material
        // gets black, so that nothing is added to its flat colour.
        mat->setProperty("emissiveFactor", QVector3D(float(a.redF()), float(a.greenF()), float(a.blueF())));
        QQmlProperty::write(mat, QStringLiteral("emissiveMap"), QVariant::fromValue(lit ? texture : nullptr));
    }

    QObject* maketexture(const T3dtexture& t, QObject*) {
        // Each refresh comes through here by way of setmaterial; the lookup keeps it from making a
        // new texture every time.
        if (auto it = textures.find(&t); it != textures.end())
            return it->second;
        QImage image(t.width, t.height, QImage::Format_ARGB32);
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                image.setPixel(x, y, t.pixels[static_cast<size_t>(y * t.width + x)]);
        // Nearest: a colour map keeps its bands.
        QObject* texture = imagetexture(image, false);
        textures.emplace(&t, texture);
        return texture;
    }

    // A texture of a picture (row 0 at the top, where texture coordinate v is 1).
    QObject* imagetexture(const QImage& image, bool smooth) {
        auto* data = new QQuick3DTextureData(world);
        data->setParent(world);
        // Qt Quick 3D expects the bottom row first, hence the flip. RGBA8888 has its bytes in the
        // order of the RGBA8 format, and at 4 bytes a pixel its rows need no padding, so the bits
        // can be handed over as one block.
        const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
        data->setSize(rgba.size());
        data->setFormat(QQuick3DTextureData::RGBA8);
        data->setHasTransparency(rgba.hasAlphaChannel());
        data->setTextureData(QByteArray(reinterpret_cast<const char*>(rgba.constBits()), rgba.sizeInBytes()));
        QObject* texture = make(*texturecomponent, world);
        texture->setProperty("textureData", QVariant::fromValue(data));
        texture->setProperty("minFilter", smooth ? 2 : 1); // Linear or Nearest
        texture->setProperty("magFilter", smooth ? 2 : 1);
        if (smooth) {
            // Drawn smaller than its picture (texts), it stays legible through its mipmaps; its
            // edges do not wrap round (a text against one edge would show at the other).
            texture->setProperty("generateMipmaps", true);
            texture->setProperty("mipFilter", 2);
            texture->setProperty("tilingModeHorizontal", 1); // ClampToEdge
            texture->setProperty("tilingModeVertical", 1);
        }
        // The texture is listed before its data, so clear deletes the user before what it uses.
        created.push_back(texture);
        created.push_back(data);
        return texture;
    }

    // A text drawn into a picture of its box, 4 pixels per unit; a text wider than its box is drawn
    // smaller, so that it is never cut.
    QObject* texttexture(const T3dobject& o, uint32_t color) {
        const QString text = QString::fromStdString(o.text);
        // The key holds what the picture depends on: text, alignment, colour and box size. Equal
        // labels share one texture. The scale is not part of it, as it stretches the model and not
        // the picture.
        const QString key = text +
                            QChar(o.centred    ? 'c'
                                  : o.trailing ? 'r'
                                               : 'l') +
                            QString::number(color) + QChar(' ') + QString::number(o.width) + QChar('x') +
                            QString::number(o.height);
        if (auto it = texts.find(key); it != texts.end())
            return it->second;
        constexpr double fine = 4;
        // At least one pixel each way, since a picture of size 0 could not be painted on. A box of
        // 30 x 5 gives 120 x 20 pixels.
        QImage image(std::max(1, int(o.width * fine)), std::max(1, int(o.height * fine)), QImage::Format_ARGB32);
        // A new QImage has undefined contents, so the background must be cleared before drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QFont font = painter.font();
        const int size = std::max(1, int(o.height * fine * 0.9));
        font.setPixelSize(size);
        const double wide = QFontMetricsF(font).horizontalAdvance(text);
        // In that 120 x 20 picture the font starts at 18 pixels; a text 160 wide then gets 18 *
        // 120 / 160 = 13.5, cut to 13, which errs on the narrow side.
        if (wide > image.width())
            font.setPixelSize(std::max(1, int(size * image.width() / wide)));
        painter.setFont(font);
        painter.setPen(argbcolor(color));
        const Qt::Alignment across = o.centred ? Qt::AlignHCenter : o.trailing ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(image.rect(), across | Qt::AlignVCenter, text);
        // Painting has to be finished before the picture is read for the texture.
        painter.end();
        QObject* texture = imagetexture(image, true);
        texts.emplace(key, texture);
        return texture;
    }

    // Deleting a group also deletes the models and instance tables below it. The lists and caches
    // must be emptied with it, since their pointers are no longer valid.
    void clear() {
        for (QObject* o : created)
            delete o;
        created.clear();
        textures.clear();
        texts.clear();
        solidmeshes.clear();
        groups.clear();
        solids.clear();
        singles.clear();
    }

    void build() {
        // Comes before the test for a scene, so a rebuild with a null scene leaves an empty view.
        clear();
        if (!scene || !world)
            return;
        // Maps a group's properties to its index in solids. An index stays right when the vector
        // grows and moves its elements; a pointer would not.
        std::map<std::tuple<int, int, double, double>, size_t> bykey;
        for (size_t i = 0; i < scene->objects.size(); ++i) {
            const T3dobject& o = scene->objects[i];
            const T3dmaterial* m = materialof(o);
            if (issolid(o.kind)) {
                // A solid without a valid material is drawn with the default one, lit and white.
                const T3dmaterial mm = m ? *m : T3dmaterial{};
                const double amb = mm.shading == T3dshading::Light ? ambientratio(mm) : 0;
                // Diffuse colour is not in the key: a red and a blue cube whose ambient is half
                // their diffuse colour share one model. As the grouping is done here, a change of
                // shading, ambient ratio or opacity needs a rebuild, while a refresh picks up a
                // new diffuse colour.
                const auto key = std::make_tuple(int(o.kind), int(mm.shading), amb, mm.opacity);
                auto it = bykey.find(key);
                if (it == bykey.end()) {
                    Tsolids s{o.kind, mm.shading, amb, mm.opacity, nullptr, nullptr, {}};
                    s.model = make(*modelcomponent, groupfor(amb));
                    s.model->setProperty("geometry", QVariant::fromValue(solidgeometry(o.kind)));
                    T3dmaterial white = mm;
                    // The picture is not part of the key, so a shared model must not take the one
                    // of whichever object came first.
                    white.texture.reset();
                    setmaterial(s.model, white, true);
                    s.instances = new Tsolidinstances;
                    s.instances->setParent(s.model);
                    s.model->setProperty("instancing",
                                         QVariant::fromValue(static_cast<QQuick3DInstancing*>(s.instances)));
                    // The index is taken before the push_back below, when the size is still the
                    // position the new entry will have.
                    it = bykey.emplace(key, solids.size()).first;
                    solids.push_back(std::move(s));
                }
                solids[it->second].objects.push_back(static_cast<int>(i));
            } else {
                Tsingle s{static_cast<int>(i), nullptr};
                if (o.kind == T3dkind::Text) {
                    // A flat box with the text as its picture, seen from the front only.
                    s.node = make(*modelcomponent, world);
                    created.push_back(s.node);
                    s.node->setProperty("source", QUrl(QStringLiteral("#Rectangle")));
                    auto* mat = s.node->property("material").value<QObject*>();
                    mat->setProperty("lighting", 0);
                    // The picture already holds the text's colour, so white leaves it as drawn.
                    mat->setProperty("diffuseColor", QColor(Qt::white));
                    QQmlProperty::write(mat, QStringLiteral("diffuseMap"),
                                        QVariant::fromValue(texttexture(o, m ? m->diffuse : 0xFF000000)));
                } else {
                    auto* g = new Tmeshgeometry;
                    g->setParent(world);
                    created.push_back(g);
                    if (o.kind == T3dkind::Mesh)
                        fillmesh(*g, o);
                    else
                        fillgrid(*g, o);
                    s.geometry = g;
                    makeshape(s, o);
                }
                singles.push_back(s);
            }
        }
        // Poses, visibility and the materials of meshes and grids have not been set so far; this
        // first update does it.
        update();
    }

    // One shared mesh per kind of solid.
    QQuick3DGeometry* solidgeometry(T3dkind kind) {
        // A reference to the map's slot, null at the first request, so the assignment below also
        // stores the mesh for later groups of the same kind.
        QQuick3DGeometry*& g = solidmeshes[static_cast<int>(kind)];
        if (!g) {
            auto* m = new Tmeshgeometry;
            m->setParent(world);
            QByteArray vertices, indices;
            QVector3D lo, hi;
            solidmesh(kind, vertices, indices, lo, hi);
            m->settriangles(vertices, indices, lo, hi);
            created.push_back(m);
            g = m;
        }
        return g;
    }

    // The model of a mesh or grid (see setmaterial for its ambient colour).
    void makeshape(Tsingle& s, const T3dobject& o) {
        // The ratio is 0 because setmaterial puts the ambient colour into the material; an ambient
        // part in the light would count it twice.
        s.node = make(*modelcomponent, groupfor(0));
        s.node->setProperty("geometry", QVariant::fromValue(static_cast<QQuick3DGeometry*>(s.geometry)));
        // 3 is NoCulling and 1 BackFaceCulling: a grid shows from both sides, a mesh just when it
        // is marked twosided.
        if (auto* mat = s.node->property("material").value<QObject*>())
            mat->setProperty("cullMode", o.twosided || o.kind == T3dkind::Grid ? 3 : 1);
    }

    // Null for the index -1 and for one out of range; the callers then use a default or leave the
    // model's material as it is. The pointer leads into the scene's vector and is meant for
    // immediate use.
    const T3dmaterial* materialof(const T3dobject& o) const {
        if (o.material < 0 || o.material >= static_cast<int>(scene->materials.size()))
            return nullptr;
        return &scene->materials[static_cast<size_t>(o.material)];
    }

    void fillmesh(Tmeshgeometry& g, const T3dobject& o) {
        // An index without a mesh leaves the geometry empty, so the model exists but draws
        // nothing.
        if (o.mesh < 0 || o.mesh >= static_cast<int>(scene->meshes.size()))
            return;
        const T3dmesh& mesh = scene->meshes[static_cast<size_t>(o.mesh)];
        T3dvector lo, hi;
        meshbounds(mesh, lo, hi);
        QByteArray vertices(static_cast<qsizetype>(mesh.vertices.size() * 8 * sizeof(float)), Qt::Uninitialized);
        auto* f = reinterpret_cast<float*>(vertices.data());
        // Starts with the limits reversed, so that the first vertex sets both.
        QVector3D blo(1e30f, 1e30f, 1e30f), bhi(-1e30f, -1e30f, -1e30f);
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            // The object's size and scale go into the vertices here, and update sets just position
            // and rotation. A mesh whose width or scale changes therefore needs a rebuild.
            const QVector3D p = toqt(meshpoint(o, lo, hi, mesh.vertices[i]));
            // A vertex without a normal gets the scene's up direction, -Y.
            const T3dvector n = i < mesh.normals.size() ? mesh.normals[i] : T3dvector{0, -1, 0};
            // The stretch scales the normals inversely (a flattened surface keeps its faces' tilt).
            const auto inv = [](double size, double a, double b, double s) {
                // Data from 0 to 10 drawn 2 wide is shrunk by 5, so the normal's x grows by 5
                // before it is normalized. An axis without extent or size keeps a factor of 1,
                // which avoids dividing by zero.
                return b > a && size * s != 0 ? (b - a) / (size * s) : 1.0;
            };
            const QVector3D nq =
                toqt({n.x * inv(o.width, lo.x, hi.x, o.scale.x), n.y * inv(o.height, lo.y, hi.y, o.scale.y),
                      n.z * inv(o.depth, lo.z, hi.z, o.scale.z)},
                     1)
                    .normalized();
            *f++ = p.x();
            *f++ = p.y();
            *f++ = p.z();
            *f++ = nq.x();
            *f++ = nq.y();
            *f++ = nq.z();
            *f++ = i < mesh.u.size() ? float(mesh.u[i]) : 0.f;
            // Qt's texture coordinates count v from the picture's bottom row.
            *f++ = i < mesh.v.size() ? float(1 - mesh.v[i]) : 0.f;
            blo = QVector3D(std::min(blo.x(), p.x()), std::min(blo.y(), p.y()), std::min(blo.z(), p.z()));
            bhi = QVector3D(std::max(bhi.x(), p.x()), std::max(bhi.y(), p.y()), std::max(bhi.z(), p.z()));
        }
        QByteArray indices(static_cast<qsizetype>(mesh.indices.size() * sizeof(uint32_t)), Qt::Uninitialized);
        // Indices are copied unchanged: the half turn into Qt's frame does not reverse the
        // winding.
        std::copy(mesh.indices.begin(), mesh.indices.end(), reinterpret_cast<uint32_t*>(indices.data()));
        g.settriangles(vertices, indices, blo, bhi);
    }

    void fillgrid(Tmeshgeometry& g, const T3dobject& o) {
        std::vector<float> v;
        // A major line is drawn twice: over itself at the grid's opacity it shows stronger (0.75
        // at opacity 0.5; transparent lines do not hide each other in depth).
        for (const T3dgridline& line : gridlines(o))
            for (int copy = 0; copy < (line.major ? 2 : 1); ++copy)
                for (const T3dvector& p : {line.a, line.b}) {
                    const QVector3D q = toqt(p);
                    v.insert(v.end(), {q.x(), q.y(), q.z()});
                }
        QByteArray bytes(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size() * sizeof(float)));
        // Half the size to each side of the origin. The absolute value keeps the lower bound below
        // the upper one for a negative scale, and the half unit in Z gives the flat plane a box
        // with some depth.
        const float hx = float(0.5 * o.width * std::abs(o.scale.x) * Tview3d::unit);
        const float hy = float(0.5 * o.height * std::abs(o.scale.y) * Tview3d::unit);
        g.setlines(bytes, QVector3D(-hx, -hy, -0.5f), QVector3D(hx, hy, 0.5f));
    }

    // Brings the nodes made by build in line with the scene's present values. It makes no models
    // and does not touch the camera, so objects may move, hide or change colour at the cost of a
    // refresh.
    void update() {
        if (!scene)
            return;
        for (Tsolids& s : solids) {
            std::vector<QQuick3DInstancing::InstanceTableEntry> table;
            table.reserve(s.objects.size());
            for (int i : s.objects) {
                const T3dobject& o = scene->objects[static_cast<size_t>(i)];
                // Hidden solids are left out of the table, so a table row does not correspond to a
                // position in s.objects.
                if (!o.visible)
                    continue;
                const T3dmaterial* m = materialof(o);
                QColor c = argbcolor(m ? m->diffuse : 0xFFFFFFFF);
                // The group's opacity replaces the alpha of the diffuse colour.
                c.setAlphaF(float(s.opacity));
                // Sizes are not multiplied by Tview3d::unit as positions are, because the shared
                // meshes are already 100 units across: width 2 gives 200 units.
                const QVector3D size(float(o.width * o.scale.x), float(o.height * o.scale.y),
                                     float(o.depth * o.scale.z));
                table.push_back(Tsolidinstances::entry(toqt(o.position), size, turnof(o), c));
            }
            s.instances->replace(std::move(table));
        }
        for (Tsingle& s : singles) {
            const T3dobject& o = scene->objects[static_cast<size_t>(s.object)];
            s.node->setProperty("visible", o.visible);
            s.node->setProperty("position", toqt(o.position));
            s.node->setProperty("rotation", turnof(o));
            if (o.kind == T3dkind::Text) {
                // The built-in rectangle is also 100 units across, so the size again goes in
                // without the unit.
                s.node->setProperty("scale", QVector3D(float(o.width * o.scale.x), float(o.height * o.scale.y), 1));
                // Overwrites the position and rotation just set, so it has to come after them.
                if (o.facing)
                    placefacing(s.node, o);
            } else if (const T3dmaterial* m = materialof(o)) {
                setmaterial(s.node, *m, false);
            }
        }
    }

    // The camera's turn in Qt's frame: its -Z along the line of sight, its Y up on the screen.
    QQuaternion cameraturn() const {
        const T3dcamera& c = scene->camera;
        // Points from the target back to the camera, since Qt's camera looks along its -Z. When
        // the two coincide, +Z stands in, and the view looks along the scene's +Z like the default
        // viewer.
        QVector3D back = toqt(c.position) - toqt(c.target);
        if (back.length() > 0)
            back.normalize();
        else
            back = QVector3D(0, 0, 1);
        return QQuaternion::fromDirection(back, toqt(c.up, 1));
    }

    // A facing text turns with the camera, so that its front faces it upright; its box is moved
    // across the screen by `across` of its widths.
    void placefacing(QObject* node, const T3dobject& o) const {
        const QQuaternion turn = cameraturn();
        // The screen's right in world terms. A text 40 wide with across 0.5 and scale 1 moves 20
        // scene units to the right, which puts its left edge at the position.
        const QVector3D right = turn.rotatedVector(QVector3D(1, 0, 0));
        node->setProperty("rotation", turn);
        node->setProperty("position", toqt(o.position) + right * float(o.across * o.width * o.scale.x * Tview3d::unit));
    }

    // Applies the camera and what depends on it. Solids, meshes and grids keep the visibility of
    // the last update; just the texts are looked at again here.
    void setview() {
        if (!scene || !camera)
            return;
        const T3dcamera& c = scene->camera;
        const QVector3D pos = toqt(c.position), target = toqt(c.target);
        const float dist = (pos - target).length();
        camera->setProperty("position", pos);
        camera->setProperty("rotation", cameraturn());
        camera->setProperty("fieldOfView", c.fieldofview);
        const float sc = float(scene->scale);
        world->setProperty("scale", QVector3D(sc, sc, sc));
        // Texts turn with the camera, and which are shown may change with it.
        for (const Tsingle& s : singles) {
            const T3dobject& o = scene->objects[static_cast<size_t>(s.object)];
            if (o.kind != T3dkind::Text)
                continue;
            s.node->setProperty("visible", o.visible);
            if (o.facing)
                placefacing(s.node, o);
        }
        // The scene's reach from the origin in Qt units, after the overall scale.
        const double r = scene->radius() * scene->scale * Tview3d::unit;
        // With a distance of 500 and a reach of 100 the far plane lies at 700. The minimum of 10
        // keeps it ahead of the camera when the scene is empty and the distance 0.
        const double farplane = std::max(dist + 2 * r, 10.0);
        camera->setProperty("clipFar", farplane);
        // Half the gap between the camera and the scene's sphere: (500 - 100) / 2 = 200. When the
        // camera is inside that sphere the gap is not positive, and 1/10000 of the far distance is
        // used: a perspective needs a near plane above 0, and this ratio limits the loss of depth
        // precision.
        camera->setProperty("clipNear",
                            std::max(farplane / 10000, 0.5 * (dist - r) > 0 ? 0.5 * (dist - r) : farplane / 10000));
        // Each group has a light of its own, so a new light direction has to be given to all of
        // them.
        for (const Tgroup& g : groups)
            placelight(g.node->property("light").value<QObject*>());
        if (environment)
            environment->setProperty("clearColor", argbcolor(scene->background));
    }
};

Tview3d::Tview3d(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    quick = new QQuickWidget(this);
    // The root item follows the widget's size, so no resize handling is needed here.
    quick->setResizeMode(QQuickWidget::SizeRootObjectToView);
    quick->setClearColor(Qt::white);
    layout->addWidget(quick);
    d = std::make_unique<Tview3dscene>(quick);
    QQmlComponent scene(quick->engine());
    scene.setData(scenesource, QUrl(QStringLiteral("view3d.qml")));
    QObject* root = scene.create();
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        quick->setContent(QUrl(QStringLiteral("view3d.qml")), nullptr, item);
        d->root = item;
        d->world = qobject_cast<QQuick3DObject*>(item->findChild<QObject*>(QStringLiteral("world")));
        d->camera = item->findChild<QObject*>(QStringLiteral("camera"));
        d->environment = item->findChild<QObject*>(QStringLiteral("environment"));
    } else {
        // Reached when the QML did not give an item. The world pointer then stays null and ready()
        // returns false.
        delete root;
    }
    // The names given as URLs identify the sources in QML's messages; the text comes from the
    // strings above.
    const auto compile = [this](const char* source, const char* name) {
        auto c = std::make_unique<QQmlComponent>(quick->engine());
        c->setData(source, QUrl(QString::fromLatin1(name)));
        return c;
    };
    d->groupcomponent = compile(groupsource, "group.qml");
    d->modelcomponent = compile(modelsource, "model.qml");
    d->texturecomponent = compile(texturesource, "texture.qml");
}

// The scene's nodes go with the widget's own scene, which releases their graphics resources while
// its context still exists.
Tview3d::~Tview3d() = default;

// Stores the pointer and draws nothing. The nodes still hold indexes into the previous scene, so
// rebuild must follow before refresh or setview. The caller keeps ownership.
void Tview3d::setscene(const T3dscene* scene) { d->scene = scene; }

// False when a QML component failed to load, for instance. The drawing calls then do nothing
// instead of working on null nodes. The environment is not required, as setview tests it itself.
bool Tview3d::ready() const {
    return d->world && d->camera && d->groupcomponent->isReady() && d->modelcomponent->isReady() &&
           d->texturecomponent->isReady();
}

void Tview3d::rebuild() {
    if (!ready())
        return;
    // The nodes come first, because setview goes through the groups and texts that build makes.
    d->build();
    d->setview();
}

// For changed objects in an unchanged list; a new camera, light or background needs setview.
void Tview3d::refresh() {
    if (ready())
        d->update();
}

void Tview3d::setview() {
    if (ready())
        d->setview();
}

QImage Tview3d::snapshot() {
    // Gives a null image when there is nothing on screen to grab; savesnapshot turns that into
    // false.
    if (!ready() || !quick->isVisible())
        return {};
    return quick->grabFramebuffer();
}

bool Tview3d::savesnapshot(const QString& fileName) {
    const QImage image = snapshot();
    return !image.isNull() && image.save(fileName);
}

// A group of instanced solids counts once, as does each text, mesh or grid, hidden or not. Three
// like spheres and a text make 2 models.
int Tview3d::modelcount() const { return static_cast<int>(d->solids.size() + d->singles.size()); }

// Counts the solids that were visible at the last update; texts, meshes and grids are not
// instances.
int Tview3d::instancecount() const {
    int n = 0;
    for (const auto& s : d->solids)
        n += static_cast<int>(s.instances->table.size());
    return n;
}
