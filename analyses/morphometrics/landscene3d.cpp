/*
 * Turns landmark shapes into a 3D scene of spheres, displacement arrows, link rods and three axis
 * rods. build() derives centre and scale from the reference shape, creates the objects in a fixed
 * order and remembers where each group starts. update() then finds them by those indices and moves
 * them to a displaced shape, so a new score or a visibility switch needs no rebuild. build() must
 * come first, and the scene's object order must not change between the two.
 */
#include "analyses/morphometrics/landscene3d.h"

#include <algorithm>
#include <cmath>

namespace landscene {

namespace {

constexpr uint32_t landsceneblue = 0xFF0000FF;

// Lowest and highest of v[1..k].
void landscenerange(const TarrayD& v, int k, double& lo, double& hi) {
    // The starting values lie outside the usual coordinates so that the first landmark replaces
    // both; with no landmark they would remain, hence the reset to 0 below.
    lo = 2147483647.0;
    hi = -2147483647.0;
    for (int i = 1; i <= k; ++i) {
        lo = std::min(lo, v[static_cast<size_t>(i)]);
        hi = std::max(hi, v[static_cast<size_t>(i)]);
    }
    if (k == 0)
        lo = hi = 0;
}

} // namespace

// v holds triples from index 1, so it needs at least 3k + 1 elements; landmark 2 takes elements 4,
// 5 and 6. Element 0 of each axis is padding.
Tshape3 shapefrom(const TarrayD& v, int k) {
    Tshape3 s;
    s.x.assign(static_cast<size_t>(k) + 1, 0.0);
    s.y = s.z = s.x;
    for (int l = 1; l <= k; ++l) {
        s.x[l] = v[static_cast<size_t>(3 * l - 2)];
        s.y[l] = v[static_cast<size_t>(3 * l - 1)];
        s.z[l] = v[static_cast<size_t>(3 * l)];
    }
    return s;
}

// Moves each coordinate by e times its entry in dv, which has the same layout as v: 2 with dv =
// 0.5 and e = 4 becomes 4.
Tshape3 shapefrom(const TarrayD& v, const TarrayD& dv, double e, int k) {
    Tshape3 s = shapefrom(v, k);
    for (int l = 1; l <= k; ++l) {
        s.x[l] += e * dv[static_cast<size_t>(3 * l - 2)];
        s.y[l] += e * dv[static_cast<size_t>(3 * l - 1)];
        s.z[l] += e * dv[static_cast<size_t>(3 * l)];
    }
    return s;
}

// Landmarks are checked segment by segment, so a polygon loses only the segments that touch a
// number outside 1..k. With k = 5 the polygon 1, 2, 9 keeps (1, 2) and drops (2, 9) and (9, 1).
std::vector<std::pair<int, int>> linksegments3d(const Tlandmarkpolygons& polygons, int k) {
    std::vector<std::pair<int, int>> segments;
    const auto keep = [&](int a, int b) {
        if (a >= 1 && a <= k && b >= 1 && b <= k)
            segments.emplace_back(a, b);
    };
    for (const Tlandmarkpolygon& polygon : polygons) {
        const size_t p = polygon.size();
        if (p < 2)
            continue;
        // Two landmarks are handled apart because the closing step of the loop below would add the
        // same line again in reverse.
        if (p == 2) {
            keep(polygon[0].landmark, polygon[1].landmark);
            continue;
        }
        for (size_t i = 0; i < p; ++i)
            keep(polygon[i].landmark, polygon[(i + 1) % p].landmark);
    }
    return segments;
}

// Landmarks 3 and 7 give 130007. Different pairs have different tags as long as b stays below
// 10000, and the smallest tag, 110001, lies above the sphere tags 1..k of any smaller k.
int linktag(int a, int b) { return 100000 + 10000 * a + b; }

// Centres the point and divides by R, then swaps axes: data z runs along the scene's second axis
// with its sign reversed, and data y along the third. R must not be 0, which build() ensures.
T3dvector Tlandscene::scenepoint(double x, double y, double z) const {
    return {(x - cx) / R, (cz - z) / R, (y - cy) / R};
}

// Lays an object along the line from a to b, centred between them. Shafts and links take the
// distance as their height; a cone passes setheight false and keeps its fixed size.
void Tlandscene::place(T3dobject& rod, const T3dvector& a, const T3dvector& b, bool setheight) const {
    const T3drod r = rodbetween(a, b);
    rod.position = r.centre;
    rod.axis = r.axis;
    // A rod of length 0 has no direction: it keeps the upright orientation.
    rod.hasaxis = r.length > 0;
    rod.angles = {};
    if (setheight)
        rod.height = r.length;
}

void Tlandscene::build(T3dscene& scene, const Tshape3& reference, const Tshape3& displaced,
                       const Tlandmarkpolygons& polygons, bool vectors, bool links, const Tsceneoptions& options) {
    ref = reference;
    k = reference.count();
    double lo[3], hi[3];
    landscenerange(ref.x, k, lo[0], hi[0]);
    landscenerange(ref.y, k, lo[1], hi[1]);
    landscenerange(ref.z, k, lo[2], hi[2]);
    const bool noextent = hi[0] <= lo[0] && hi[1] <= lo[1] && hi[2] <= lo[2];
    // A shape whose landmarks all coincide would give a box of size 0. Each axis is opened by a
    // tenth of its value, or by 1 at zero: 5 becomes 4.5 to 5.5, and 0 becomes -1 to 1.
    if (noextent && options.scale == Tscalerule::largestwidened)
        for (int a = 0; a < 3; ++a) {
            const double w = lo[a] == 0 ? 1 : 0.1 * std::abs(lo[a]);
            lo[a] -= w;
            hi[a] += w;
        }
    // The box is widened by a tenth about its centre: 0 to 10 becomes -0.5 to 10.5.
    double c[3], lo2[3], hi2[3];
    for (int a = 0; a < 3; ++a) {
        c[a] = (lo[a] + hi[a]) / 2;
        lo2[a] = c[a] - 1.1 * (hi[a] - lo[a]) / 2;
        hi2[a] = c[a] + 1.1 * (hi[a] - lo[a]) / 2;
    }
    cx = c[0];
    cy = c[1];
    cz = c[2];
    minx2 = lo2[0];
    maxx2 = hi2[0];
    miny2 = lo2[1];
    maxy2 = hi2[1];
    minz2 = lo2[2];
    maxz2 = hi2[2];
    // R is the largest half-width of the widened box, so the whole box falls within -1..1 on each
    // scene axis.
    if (options.scale == Tscalerule::largestwidened) {
        R = 0;
        for (int a = 0; a < 3; ++a)
            R = std::max({R, std::abs(lo2[a] - c[a]), std::abs(hi2[a] - c[a])});
    } else {
        R = std::abs(lo2[0] - c[0]);
        // max x, min y, max y, min z, max z: widened bound against R, unwidened bound taken.
        const double widened[5] = {hi2[0], lo2[1], hi2[1], lo2[2], hi2[2]};
        const double plain[5] = {hi[0], lo[1], hi[1], lo[2], hi[2]};
        const double centre[5] = {c[0], c[1], c[1], c[2], c[2]};
        // Half-widths of 5 in x, 10 in y and 4 in z start R at 5.5; the y bounds, widened to 11,
        // exceed it and set R to 10, and z at 4.4 changes nothing. R is compared anew at each
        // step, so the order of the five bounds is part of the rule.
        for (int b = 0; b < 5; ++b)
            if (std::abs(widened[b] - centre[b]) > R)
                R = std::abs(plain[b] - centre[b]);
    }
    // scenepoint() divides by R; written this way the test also catches a value that is not a
    // number.
    if (!(R > 0))
        R = 1;
    def_size = 0.04;

    scene.clear();
    T3dmaterial sphere, arrow, link, axis;
    sphere.ambient = 0xFF000000;
    sphere.diffuse = 0xFF808080;
    arrow.ambient = 0x0000007F;
    arrow.diffuse = landsceneblue;
    link.ambient = 0x007F0000;
    link.diffuse = 0xFFFF0000;
    // Black rods: the lit black material with an opaque colour.
    axis.ambient = 0x00000000;
    axis.diffuse = 0xFF000000;
    const int arrowmat = scene.addmaterial(arrow);
    // Without grey spheres the spheres share the arrows' material.
    const int spheremat = options.greyspheres ? scene.addmaterial(sphere) : arrowmat;
    const int linkmat = scene.addmaterial(link);
    const int axismat = scene.addmaterial(axis);

    // Each group's start is read from the scene's size just before its objects are added. The
    // objects get no position here, as update() places them at the end.
    firstsphere = static_cast<int>(scene.objects.size());
    for (int i = 1; i <= k; ++i) {
        T3dobject& o = scene.add(T3dkind::Sphere, i, {}, spheremat);
        o.width = o.height = o.depth = 0.05;
    }
    firstshaft = static_cast<int>(scene.objects.size());
    // Shaft and cone are added in pairs, and update() relies on it: landmark i has its shaft at
    // firstshaft + 2(i - 1) and its cone right after. Both carry the tag -i, against i for the
    // sphere. The shaft's height is left to place().
    for (int i = 1; i <= k; ++i) {
        T3dobject& shaft = scene.add(T3dkind::Cylinder, -i, {}, arrowmat);
        shaft.width = shaft.depth = 0.3 * def_size;
        T3dobject& cone = scene.add(T3dkind::Cone, -i, {}, arrowmat);
        cone.width = cone.height = cone.depth = 1.5 * def_size;
    }
    // The list is stored because update() matches segment s to object firstlink + s.
    segments = linksegments3d(polygons, k);
    firstlink = static_cast<int>(scene.objects.size());
    for (const auto& [a, b] : segments) {
        T3dobject& o = scene.add(T3dkind::Cylinder, linktag(a, b), {}, linkmat);
        o.width = o.depth = 0.3 * def_size;
    }
    // The axis rods along the edges of the widened box that meet at (minx2, maxy2, minz2).
    const T3dvector corner = scenepoint(minx2, maxy2, minz2);
    // The axis rods come last and belong to the box, not the shape, so update() leaves them alone.
    const double t = 0.2 * def_size;
    scene.addrod(0, corner, scenepoint(maxx2, maxy2, minz2), t, axismat);
    scene.addrod(0, corner, scenepoint(minx2, miny2, minz2), t, axismat);
    scene.addrod(0, corner, scenepoint(minx2, maxy2, maxz2), t, axismat);
    update(scene, displaced, vectors, links);
}

void Tlandscene::update(T3dscene& scene, const Tshape3& displaced, bool vectors, bool links) const {
    // Does nothing when the displaced shape has too few landmarks or the scene is shorter than the
    // remembered indices require, as after it has been cleared; indexing would otherwise run past
    // the end.
    if (displaced.count() < k || firstlink + static_cast<int>(segments.size()) > static_cast<int>(scene.objects.size()))
        return;
    std::vector<T3dvector> p(static_cast<size_t>(k) + 1);
    for (int i = 1; i <= k; ++i)
        p[i] = scenepoint(displaced.x[i], displaced.y[i], displaced.z[i]);
    for (int i = 1; i <= k; ++i) {
        scene.objects[static_cast<size_t>(firstsphere + i - 1)].position = p[i];
        // Arrows run from the reference landmark to the displaced one, where the sphere sits. The
        // switch for vectors hides shaft and cone but still places them.
        const T3dvector q = scenepoint(ref.x[i], ref.y[i], ref.z[i]);
        T3dobject& shaft = scene.objects[static_cast<size_t>(firstshaft + 2 * (i - 1))];
        T3dobject& cone = scene.objects[static_cast<size_t>(firstshaft + 2 * (i - 1) + 1)];
        place(shaft, q, p[i], true);
        place(cone, q, p[i], false);
        shaft.visible = cone.visible = vectors;
    }
    for (size_t s = 0; s < segments.size(); ++s) {
        T3dobject& o = scene.objects[static_cast<size_t>(firstlink) + s];
        // Links join the displaced landmarks, so their lengths change with the score and the
        // height is set anew.
        place(o, p[static_cast<size_t>(segments[s].first)], p[static_cast<size_t>(segments[s].second)], true);
        o.visible = links;
    }
}

} // namespace landscene
