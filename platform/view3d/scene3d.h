// The model of a 3D view: the objects of a scene (solids, rods, flat texts, meshes, grid planes)
// with their materials, the camera rig and the light, in plain C++ so that the windows' scene
// builders can be checked without a graphics device. Tview3d (view3d.h) mirrors a scene on screen.
//
// Frame: the scene's own axes, as the windows compute them: X to the right, Y downwards and Z away
// from the default viewer. A larger data value drawn "up" has a smaller Y. Rotation angles are in
// degrees about the scene's X, Y and Z axes; an object's size is its width (X), height (Y, the axis
// of a cylinder, a cone and a rod) and depth (Z), times its scale.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct T3dvector {
    double x = 0, y = 0, z = 0;
};

enum class T3dkind { Sphere, Cube, Cone, Cylinder, Text, Mesh, Grid };

// How a material is shaded: lit by the light (diffuse and ambient colours), a flat colour, or a
// flat texture.
enum class T3dshading { Light, Color, Texture };

// A picture used as a texture: width x height ARGB pixels, row 0 at the top.
struct T3dtexture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

struct T3dmaterial {
    T3dshading shading = T3dshading::Light;
    uint32_t diffuse = 0xFFFFFFFF; // ARGB; the colour of Color shading
    uint32_t ambient = 0;          // ARGB, Light shading: the colour a face shows without light
    double opacity = 1;
    std::shared_ptr<const T3dtexture> texture; // Texture shading, or Light shading with a texture
};

// A triangle mesh: positions, texture coordinates (u, v; v = 0 is the texture's top row) and one
// normal per vertex; three indices per triangle (from 0).
struct T3dmesh {
    std::vector<T3dvector> vertices, normals;
    std::vector<double> u, v;
    std::vector<uint32_t> indices;
    // Sets every vertex normal to the normal of the last triangle that uses it (the face normal
    // where each face has vertices of its own).
    void calcfacenormals();
};

struct T3dobject {
    T3dkind kind = T3dkind::Sphere;
    int Tag = 0;
    T3dvector position;
    // Rotation: the angles about X, Y and Z, or, for a rod (axis set), the direction its height
    // runs along, which then replaces the angles.
    T3dvector angles;
    T3dvector axis;
    bool hasaxis = false;
    double width = 1, height = 1, depth = 1;
    T3dvector scale{1, 1, 1};
    int material = -1; // index into the scene's materials
    bool visible = true;
    bool twosided = false; // meshes: faces drawn from both sides
    // Text: the text, its alignment in its box (width x height) and whether only its front shows.
    std::string text;
    bool centred = false;
    bool trailing = false; // not centred: against the box's right edge instead of its left
    // Text: turned to face the camera and upright on the screen, whatever the view (the angles are
    // not used); its box then stands moved across the screen by `across` of its widths from the
    // position (0: the box's middle at the position, 0.5: its left edge).
    bool facing = false;
    double across = 0;
    // Mesh: index into the scene's meshes. Its data's bounding box is stretched onto width, height
    // and depth (an extent of zero stays flat at the box's middle).
    int mesh = -1;
    // Grid: lines every `frequency` across the 1 x 1 plane (before width, height and scale); those
    // at a multiple of `marks` (0: none) are the major lines, drawn stronger.
    double frequency = 0.1;
    double marks = 0;
    uint32_t linecolor = 0xFF000000;
};

// A position on a rod (its two end points) or a turn of the scene frame.
struct T3drod {
    T3dvector centre, axis; // axis: unit direction from the first end to the second (0 when they meet)
    double length = 0;
};
// The rod from a to b; coincident points give a rod of length 0 with no turn.
T3drod rodbetween(const T3dvector& a, const T3dvector& b);

// The camera: where it stands, what it looks at and which way is up on screen (scene frame).
struct T3dcamera {
    T3dvector position, target, up{0, -1, 0};
    double fieldofview = 45; // degrees, vertical
};
// The orbit of the plot window: position (-d cos e cos a, -d sin e, d cos e sin a) for azimuth a
// and elevation e in degrees, looking at the origin. mirrored gives the surface windows' orbit
// (d cos e cos a, -d sin e, -d cos e sin a). Up is the scene's up (-Y) turned with the camera; at
// elevation +-90 it comes from the azimuth, so the view stays defined.
T3dcamera orbitcamera(double azimuth, double elevation, double distance, bool mirrored);

// The direction in which a directional light travels (scene frame) when it is turned by angles
// about X and Y (degrees): the light first shines along +Z, is turned about Y and then about X,
// each turn clockwise when looking along the axis's positive direction:
//     direction = (-sin ay, cos ay sin ax, cos ay cos ax).
// So a light turned 180 about Y and 210 about X (the plot window's default) shines away from the
// default viewer and 30 degrees downwards, onto the faces that viewer sees; a larger turn about X
// tilts it further down.
T3dvector lightdirection(double anglex, double angley);

struct T3dscene {
    std::vector<T3dobject> objects;
    std::vector<T3dmaterial> materials;
    std::vector<T3dmesh> meshes;
    uint32_t background = 0xFFFFFFFF;
    T3dcamera camera;
    // The light's turn about X and Y (see lightdirection); white, directional.
    double lightx = 0, lighty = 0;
    // The objects are drawn scaled by this about the origin (the camera keeps its place).
    double scale = 1;

    void clear();
    int addmaterial(const T3dmaterial& m);
    // Adds an object of that kind and returns it (valid until the next add).
    T3dobject& add(T3dkind kind, int Tag, const T3dvector& position, int material);
    // A cylinder of thickness `thickness` joining a and b.
    T3dobject& addrod(int Tag, const T3dvector& a, const T3dvector& b, double thickness, int material);
    // The objects of a kind and Tag (in order).
    std::vector<const T3dobject*> find(T3dkind kind, int Tag) const;
    // The largest distance of any object's extent from the origin (for clip planes).
    double radius() const;
};

// The extent of a mesh's data (min and max per axis).
void meshbounds(const T3dmesh& mesh, T3dvector& lo, T3dvector& hi);
// Where a mesh object draws vertex p of its mesh (scene frame, before the object's own turn and
// position): the data's bounding box stretched onto width x height x depth, times the scale.
T3dvector meshpoint(const T3dobject& object, const T3dvector& lo, const T3dvector& hi, const T3dvector& p);

// The lines of a grid object in its own plane (z = 0, before its turn and position): every
// `frequency` from -0.5 to 0.5 in both directions, stretched by width x height and the scale; a
// line at a multiple of `marks` is major.
struct T3dgridline {
    T3dvector a, b;
    bool major = false;
};
std::vector<T3dgridline> gridlines(const T3dobject& grid);

// The ARGB colour with each of red, green and blue halved and alpha 0 (a lit material's ambient
// colour from its diffuse colour).
uint32_t halfambient(uint32_t argb);

// The camera's frame in the scene: the unit directions of the screen's right and up and of the line
// of sight.
void cameraframe(const T3dcamera& camera, T3dvector& right, T3dvector& up, T3dvector& forward);
// Where a scene point appears in a view whose width is aspect times its height (the field of view is
// the vertical one): x from -1 (left edge) to 1 (right edge), y from -1 (bottom) to 1 (top), z the
// point's distance in front of the camera along the line of sight.
T3dvector viewpoint(const T3dcamera& camera, const T3dvector& p, double aspect);
// The corners of what an object draws, in the scene's frame at the scene's scale: a solid's or a
// text's box, turned; a rod's ends widened by its thickness; a mesh's vertices; a grid's plane. A
// facing text is turned to the given camera.
std::vector<T3dvector> objectcorners(const T3dscene& scene, const T3dobject& object, const T3dcamera& camera);
// How far the visible objects that `which` accepts (all when empty) reach towards the edges of a view
// of that aspect from the camera: the largest |x| and |y| of their corners (viewpoint), so that 1 or
// less means wholly in view; infinity when a corner lies at or behind the camera.
double viewreach(const T3dscene& scene, const T3dcamera& camera, double aspect,
                 const std::function<bool(const T3dobject&)>& which = {});
// Sets the scene's scale to the largest, up to 1, at which the visible objects that `which` accepts
// reach no further than `reach` (viewreach) in a view of that aspect from the camera; to a
// thousandth.
void fitscene(T3dscene& scene, const T3dcamera& camera, double aspect, double reach,
              const std::function<bool(const T3dobject&)>& which = {});
