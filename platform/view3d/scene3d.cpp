/*
 * Geometry for a 3D scene whose up is negative y: it fills a scene with objects, places the camera
 * and light, and works out where objects land in the picture. Objects refer to meshes by index,
 * and their sizes, turns and positions stay unscaled until objectcorners applies scene.scale to
 * the finished points. Fitting is a chain: fitscene tries scales, viewreach takes the outermost
 * corner from objectcorners, and viewpoint projects it through cameraframe. Angles are in degrees
 * throughout.
 */
#include "platform/view3d/scene3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double degree = std::numbers::pi / 180;

T3dvector cross3(const T3dvector& a, const T3dvector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double dot3(const T3dvector& a, const T3dvector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
T3dvector plus3(const T3dvector& a, const T3dvector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
T3dvector times3(const T3dvector& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
// A zero vector stays zero instead of being divided by its length.
T3dvector unit3(const T3dvector& a) {
    const double n = std::sqrt(dot3(a, a));
    return n > 0 ? times3(a, 1 / n) : T3dvector{};
}

// An object's turn by its angles: about X, then Y, then Z (right-hand rule in the scene's frame).
T3dvector turned(const T3dobject& o, T3dvector p) {
    const auto about = [&p](double angle, int axis) {
        if (angle == 0)
            return;
        const double c = std::cos(angle * degree), s = std::sin(angle * degree);
        if (axis == 0)
            p = {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
        else if (axis == 1)
            p = {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
        else
            p = {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
    };
    // The order matters: with angles (90, 90, 0) the point (0, 1, 0) goes to (0, 0, 1) and then to
    // (1, 0, 0); Y before X would end at (0, 0, 1).
    about(o.angles.x, 0);
    about(o.angles.y, 1);
    about(o.angles.z, 2);
    return p;
}

} // namespace

// Gives all three corners of a triangle the normal (b - a) x (c - a), so the order of the indices
// decides which way it points. A vertex used by several triangles keeps the normal of the last
// one; flat faces need vertices of their own. Every index must lie within vertices.
void T3dmesh::calcfacenormals() {
    normals.assign(vertices.size(), T3dvector{});
    // Written as t + 2 < size because the size is unsigned: size - 2 would wrap round for an empty
    // list. Leftover indices that make no full triangle are ignored.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const T3dvector& a = vertices[indices[t]];
        const T3dvector& b = vertices[indices[t + 1]];
        const T3dvector& c = vertices[indices[t + 2]];
        T3dvector n = cross3({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
        const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        if (len > 0)
            n = {n.x / len, n.y / len, n.z / len};
        for (int k = 0; k < 3; ++k)
            normals[indices[t + static_cast<size_t>(k)]] = n;
    }
}

T3drod rodbetween(const T3dvector& a, const T3dvector& b) {
    T3drod rod;
    rod.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
    const T3dvector d{b.x - a.x, b.y - a.y, b.z - a.z};
    rod.length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // When both ends coincide the axis keeps its default, and addrod then leaves hasaxis false.
    if (rod.length > 0)
        rod.axis = {d.x / rod.length, d.y / rod.length, d.z / rod.length};
    return rod;
}

// At azimuth 0, elevation 0 and distance 10 the camera stands at (-10, 0, 0), or at (10, 0, 0)
// when mirrored; elevation 90 puts it at y = -10, above the target. Mirroring changes the side,
// not the height.
T3dcamera orbitcamera(double azimuth, double elevation, double distance, bool mirrored) {
    const double a = azimuth * degree, e = elevation * degree;
    // h: the horizontal direction from the target to the camera.
    const T3dvector h = mirrored ? T3dvector{std::cos(a), 0, -std::sin(a)} : T3dvector{-std::cos(a), 0, std::sin(a)};
    const double ce = std::cos(e), se = std::sin(e);
    T3dcamera c;
    c.position = {distance * ce * h.x, -distance * se, distance * ce * h.z};
    c.target = {0, 0, 0};
    // Perpendicular to the line of sight in its vertical plane: the scene's up at elevation 0,
    // towards the target's side at +90 and away from it at -90.
    c.up = {-se * h.x, -ce, -se * h.z};
    return c;
}

// Both angles 0 give (0, 0, 1); anglex 90 gives (0, 1, 0), straight down, and angley 90 gives (-1,
// 0, 0). The result has length 1.
T3dvector lightdirection(double anglex, double angley) {
    const double ax = anglex * degree, ay = angley * degree;
    return {-std::sin(ay), std::cos(ay) * std::sin(ax), std::cos(ay) * std::cos(ax)};
}

void T3dscene::clear() {
    objects.clear();
    materials.clear();
    meshes.clear();
}

// The index returned holds until clear().
int T3dscene::addmaterial(const T3dmaterial& m) {
    materials.push_back(m);
    return static_cast<int>(materials.size()) - 1;
}

T3dobject& T3dscene::add(T3dkind kind, int Tag, const T3dvector& position, int material) {
    T3dobject& o = objects.emplace_back();
    o.kind = kind;
    o.Tag = Tag;
    o.position = position;
    o.material = material;
    return o;
}

T3dobject& T3dscene::addrod(int Tag, const T3dvector& a, const T3dvector& b, double thickness, int material) {
    const T3drod rod = rodbetween(a, b);
    T3dobject& o = add(T3dkind::Cylinder, Tag, rod.centre, material);
    o.width = o.depth = thickness;
    o.height = rod.length;
    o.axis = rod.axis;
    o.hasaxis = rod.length > 0;
    return o;
}

// The pointers lead into the scene's own objects and must not be used after clear().
std::vector<const T3dobject*> T3dscene::find(T3dkind kind, int Tag) const {
    std::vector<const T3dobject*> found;
    for (const T3dobject& o : objects)
        if (o.kind == kind && o.Tag == Tag)
            found.push_back(&o);
    return found;
}

double T3dscene::radius() const {
    double r = 0;
    for (const T3dobject& o : objects) {
        const double p =
            std::sqrt(o.position.x * o.position.x + o.position.y * o.position.y + o.position.z * o.position.z);
        // The full largest edge, not half of it: a box's half diagonal is at most 0.87 of that
        // edge, so the box stays inside the radius however it is turned.
        double size =
            std::max({o.width * std::abs(o.scale.x), o.height * std::abs(o.scale.y), o.depth * std::abs(o.scale.z)});
        r = std::max(r, p + size);
    }
    return r;
}

void meshbounds(const T3dmesh& mesh, T3dvector& lo, T3dvector& hi) {
    lo = hi = T3dvector{};
    if (mesh.vertices.empty())
        return;
    lo = hi = mesh.vertices.front();
    for (const T3dvector& p : mesh.vertices) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
}

// Stretches the mesh's bounds to the object's size, centred on 0: with bounds 2 to 6 and size 10,
// the value 3 becomes (0.25 - 0.5) * 10 = -2.5. A direction in which the mesh is flat gives 0
// instead of a division by zero.
T3dvector meshpoint(const T3dobject& object, const T3dvector& lo, const T3dvector& hi, const T3dvector& p) {
    const auto fit = [](double v, double a, double b, double size) {
        return b > a ? ((v - a) / (b - a) - 0.5) * size : 0.0;
    };
    return {fit(p.x, lo.x, hi.x, object.width) * object.scale.x, fit(p.y, lo.y, hi.y, object.height) * object.scale.y,
            fit(p.z, lo.z, hi.z, object.depth) * object.scale.z};
}

std::vector<T3dgridline> gridlines(const T3dobject& grid) {
    std::vector<T3dgridline> lines;
    const double step = grid.frequency > 0 ? grid.frequency : 1;
    // The small addition keeps the last line when 1 / step comes out just under a whole number.
    const int n = static_cast<int>(std::floor(1 / step + 1e-9));
    const double sx = grid.width * grid.scale.x, sy = grid.height * grid.scale.y;
    lines.reserve(2 * static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double t = -0.5 + k * step;
        bool major = false;
        if (grid.marks > 0) {
            const double q = t / grid.marks;
            // A line is major when its position, counted from the grid's middle, is a multiple of
            // marks: frequency 0.25 and marks 0.5 make the lines at -0.5, 0 and 0.5 major. The
            // tolerance grows as marks shrinks, since the division enlarges the rounding error of
            // t.
            major = std::abs(q - std::round(q)) < 1e-9 * std::max(1.0, std::abs(q)) + 1e-9 / grid.marks;
        }
        lines.push_back({{t * sx, -0.5 * sy, 0}, {t * sx, 0.5 * sy, 0}, major});
        lines.push_back({{-0.5 * sx, t * sy, 0}, {0.5 * sx, t * sy, 0}, major});
    }
    return lines;
}

// The mask removes the bit each channel would pass down to its neighbour: 0xFF01FF shifts to
// 0x7F80FF and becomes 0x7F007F. The alpha byte ends as 0.
uint32_t halfambient(uint32_t argb) { return (argb & 0x00FFFFFFu) >> 1 & 0x007F7F7Fu; }

void cameraframe(const T3dcamera& camera, T3dvector& right, T3dvector& up, T3dvector& forward) {
    forward = unit3({camera.target.x - camera.position.x, camera.target.y - camera.position.y,
                     camera.target.z - camera.position.z});
    // Up square to the line of sight; right completes the frame as the screen shows it.
    up = unit3(plus3(camera.up, times3(forward, -dot3(camera.up, forward))));
    right = cross3(forward, up);
}

// x and y run from -1 to 1 across the picture and z is the distance along the line of sight. With
// a field of view of 90, a point 5 up at depth 10 gives y = 0.5. Callers must check z before using
// x and y, which mean nothing at or behind the camera.
T3dvector viewpoint(const T3dcamera& camera, const T3dvector& p, double aspect) {
    T3dvector right, up, forward;
    cameraframe(camera, right, up, forward);
    const T3dvector d{p.x - camera.position.x, p.y - camera.position.y, p.z - camera.position.z};
    const double z = dot3(d, forward);
    const double t = std::tan(camera.fieldofview / 2 * degree);
    return {dot3(d, right) / (z * t * aspect), dot3(d, up) / (z * t), z};
}

std::vector<T3dvector> objectcorners(const T3dscene& scene, const T3dobject& o, const T3dcamera& camera) {
    std::vector<T3dvector> corners;
    const double W = o.width * o.scale.x, H = o.height * o.scale.y, D = o.depth * o.scale.z;
    const auto box = [&](double w, double h, double d) {
        for (double x : {-w / 2, w / 2})
            for (double y : {-h / 2, h / 2})
                for (double z : {-d / 2, d / 2})
                    corners.push_back(plus3(o.position, turned(o, {x, y, z})));
    };
    switch (o.kind) {
    case T3dkind::Mesh:
        if (o.mesh >= 0 && o.mesh < static_cast<int>(scene.meshes.size())) {
            const T3dmesh& mesh = scene.meshes[static_cast<size_t>(o.mesh)];
            T3dvector lo, hi;
            meshbounds(mesh, lo, hi);
            for (const T3dvector& v : mesh.vertices)
                corners.push_back(plus3(o.position, turned(o, meshpoint(o, lo, hi, v))));
        }
        break;
    case T3dkind::Grid:
        box(W, H, 0);
        break;
    case T3dkind::Text:
        if (o.facing) {
            T3dvector right, up, forward;
            cameraframe(camera, right, up, forward);
            // Text that faces the camera ignores its angles; across shifts it sideways in
            // multiples of its own width.
            const T3dvector middle = plus3(o.position, times3(right, o.across * W));
            for (double x : {-W / 2, W / 2})
                for (double y : {-H / 2, H / 2})
                    corners.push_back(plus3(middle, plus3(times3(right, x), times3(up, y))));
        } else {
            box(W, H, 0);
        }
        break;
    default:
        if (o.hasaxis) {
            // A rod: its two ends, widened by its thickness every way.
            const double r = std::max(W, D) / 2;
            for (double end : {-H / 2, H / 2})
                for (double x : {-r, r})
                    for (double y : {-r, r})
                        for (double z : {-r, r})
                            corners.push_back(plus3(plus3(o.position, times3(o.axis, end)), {x, y, z}));
        } else {
            box(W, H, D);
        }
    }
    // Scaling about the origin moves positions as well as sizes, so the whole scene shrinks
    // towards it.
    for (T3dvector& c : corners)
        c = times3(c, scene.scale);
    return corners;
}

double viewreach(const T3dscene& scene, const T3dcamera& camera, double aspect,
                 const std::function<bool(const T3dobject&)>& which) {
    double reach = 0;
    for (const T3dobject& o : scene.objects) {
        if (!o.visible || (which && !which(o)))
            continue;
        for (const T3dvector& c : objectcorners(scene, o, camera)) {
            const T3dvector v = viewpoint(camera, c, aspect);
            // Written as a negation so that a NaN depth counts as out of view too.
            if (!(v.z > 0))
                return std::numeric_limits<double>::infinity();
            reach = std::max({reach, std::abs(v.x), std::abs(v.y)});
        }
    }
    return reach;
}

// Only ever shrinks: a scene that fits at scale 1 keeps it. The trial scales are stored in the
// scene because objectcorners reads them there.
void fitscene(T3dscene& scene, const T3dcamera& camera, double aspect, double reach,
              const std::function<bool(const T3dobject&)>& which) {
    scene.scale = 1;
    if (viewreach(scene, camera, aspect, which) <= reach)
        return;
    // The reach grows with the scale.
    double lo = 0, hi = 1;
    // Halving keeps lo at a scale that fitted, or 0, and hi at one that did not; ten rounds bring
    // the gap to 1/1024.
    while (hi - lo > 1e-3) {
        scene.scale = (lo + hi) / 2;
        if (viewreach(scene, camera, aspect, which) <= reach)
            lo = scene.scale;
        else
            hi = scene.scale;
    }
    // The last scale tried may have been too large, so the one that fitted is put back.
    scene.scale = lo;
}
