#include "platform/view3d/scene3d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degree = std::numbers::pi / 180;

T3dvector cross3(const T3dvector& a, const T3dvector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

void T3dmesh::calcfacenormals() {
    normals.assign(vertices.size(), T3dvector{});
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
    if (rod.length > 0)
        rod.axis = {d.x / rod.length, d.y / rod.length, d.z / rod.length};
    return rod;
}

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

T3dvector lightdirection(double anglex, double angley) {
    const double ax = anglex * degree, ay = angley * degree;
    return {-std::sin(ay), std::cos(ay) * std::sin(ax), std::cos(ay) * std::cos(ax)};
}

void T3dscene::clear() {
    objects.clear();
    materials.clear();
    meshes.clear();
}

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
    const int n = static_cast<int>(std::floor(1 / step + 1e-9));
    const double sx = grid.width * grid.scale.x, sy = grid.height * grid.scale.y;
    lines.reserve(2 * static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double t = -0.5 + k * step;
        bool major = false;
        if (grid.marks > 0) {
            const double q = t / grid.marks;
            major = std::abs(q - std::round(q)) < 1e-9 * std::max(1.0, std::abs(q)) + 1e-9 / grid.marks;
        }
        lines.push_back({{t * sx, -0.5 * sy, 0}, {t * sx, 0.5 * sy, 0}, major});
        lines.push_back({{-0.5 * sx, t * sy, 0}, {0.5 * sx, t * sy, 0}, major});
    }
    return lines;
}

uint32_t halfambient(uint32_t argb) { return (argb & 0x00FFFFFFu) >> 1 & 0x007F7F7Fu; }
