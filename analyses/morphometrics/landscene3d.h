// The deformation scene of the 3D landmark windows: a reference shape and a displaced shape of k
// landmarks drawn as spheres at the displaced landmarks, an arrow (shaft and cone) per landmark
// from its reference to its displaced position, the landmark links as rods between displaced
// landmarks and three rods along edges of the reference shape's box widened by 10 %. Plain C++ on
// the scene model (platform/view3d/scene3d.h), so it can be checked without a graphics device.
//
// Data (x, y, z) lie in the scene at X = (x - cx)/R, Y = (cz - z)/R, Z = (y - cy)/R: the data's z
// points up on screen and its y into the depth. Each rod lies along the scene image of its
// vector; a rod of length 0 keeps the upright orientation. The scene keeps, for every arrow and
// link, the landmarks it joins, so an update never decodes them from a tag.
#pragma once

#include <utility>
#include <vector>

#include "app/landint.h"
#include "numlib/types.h"
#include "platform/view3d/scene3d.h"

namespace landscene {

// x, y, z of landmarks 1..k.
struct Tshape3 {
    TarrayD x, y, z;
    int count() const { return x.empty() ? 0 : static_cast<int>(x.size()) - 1; }
};
// Landmark l of a coordinate vector v[1..n] (x, y, z of landmark l at 3l - 2, 3l - 1, 3l), for
// l = 1..k; v0 + e·dv where dv is given.
Tshape3 shapefrom(const TarrayD& v, int k);
Tshape3 shapefrom(const TarrayD& v, const TarrayD& dv, double e, int k);

// How the scene scale R follows from the reference box (centre c, half-ranges h, widened 1.1 h):
enum class Tscalerule {
    // R starts as the widened x distance; each later widened bound (max x, min y, max y, min z,
    // max z) that lies farther from its centre makes R the unwidened distance of that bound. A
    // shape without extent gets R = 1.
    unwidenedbound,
    // R := the largest widened distance; a shape without extent is first widened on each axis by
    // 10 % of |v| about its value v (1 for 0).
    largestwidened,
};

struct Tsceneoptions {
    Tscalerule scale = Tscalerule::unwidenedbound;
    // Spheres: lit grey, or the arrows' blue.
    bool greyspheres = true;
};

// The segments (a, b) of the link polygons among k landmarks: one for a polygon of two landmarks,
// p for one of p >= 3 (each to the next, the last back to the first); a segment touching a
// landmark outside 1..k is left out.
std::vector<std::pair<int, int>> linksegments3d(const Tlandmarkpolygons& polygons, int k);

// Tags of the scene objects: sphere i, arrow -i (shaft and cone), link 100000 + 10000 a + b, axis
// rods 0.
int linktag(int a, int b);

class Tlandscene {
public:
    // Replaces everything in scene by the objects of reference and displaced (same k).
    void build(T3dscene& scene, const Tshape3& reference, const Tshape3& displaced, const Tlandmarkpolygons& polygons,
               bool vectors, bool links, const Tsceneoptions& options);
    // Moves spheres, arrows and links to a new displaced shape and applies the two visibilities;
    // sizes, the axis rods and the scale stay.
    void update(T3dscene& scene, const Tshape3& displaced, bool vectors, bool links) const;

    // The scene position of a data point.
    T3dvector scenepoint(double x, double y, double z) const;

    double cx = 0, cy = 0, cz = 0;
    double minx2 = 0, maxx2 = 0, miny2 = 0, maxy2 = 0, minz2 = 0, maxz2 = 0;
    double R = 1;
    double def_size = 0.04;

private:
    Tshape3 ref;
    int k = 0;
    int firstsphere = 0, firstshaft = 0, firstcone = 0, firstlink = 0;
    std::vector<std::pair<int, int>> segments;
    void place(T3dobject& rod, const T3dvector& a, const T3dvector& b, bool setheight) const;
};

} // namespace landscene
