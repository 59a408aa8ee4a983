#include "plots/plot3d.h"

#include <algorithm>
#include <cmath>

#include "graphics/graphticks.h"
#include "platform/numberformat.h"

namespace {

constexpr int ovaltag = 1000000;
constexpr int segmenttag = 1000000;

bool plot3dmissing(double v) { return v == MISSING; }

void pushpoint(Tplot3dpoints& p, const Tmyarray& arr, int row, double x, double y, double z) {
    ++p.num;
    p.vecx.push_back(x);
    p.vecy.push_back(y);
    p.vecz.push_back(z);
    const auto r = static_cast<size_t>(row);
    p.colors.push_back(r < arr.rowcolors.size() ? arr.rowcolors[r] : 0xFF000000u);
    p.symbols.push_back(r - 1 < arr.rowsymbols.size() ? arr.rowsymbols[r - 1] : std::string("Dot"));
}

// An axis's range; one without spread is widened to v +- 10 % of |v| (+-1 for 0).
void axisrange(const TarrayD& v, int num, double& lo, double& hi) {
    lo = 2147483647.0;
    hi = -2147483647.0;
    for (int i = 1; i <= num; ++i) {
        lo = std::min(lo, v[static_cast<size_t>(i)]);
        hi = std::max(hi, v[static_cast<size_t>(i)]);
    }
    if (num == 0)
        lo = hi = 0;
    if (hi <= lo) {
        const double w = lo == 0 ? 1 : 0.1 * std::abs(lo);
        lo -= w;
        hi += w;
    }
}

T3dvector scenepoint(const Tplot3dbox& b, double x, double y, double z) {
    return {(x - b.cx) / b.R, (b.cz - z) / b.R, (y - b.cy) / b.R};
}

T3dobject& addlabel3d(T3dscene& scene, const std::string& text, const T3dvector& at, const T3dvector& angles,
                      bool centred, double s, int material) {
    T3dobject& o = scene.add(T3dkind::Text, 0, at, material);
    o.text = text;
    o.centred = centred;
    o.width = 100;
    o.height = 10;
    o.depth = 0;
    o.scale = {0.23 * s, 0.23 * s, 0.23 * s};
    o.angles = angles;
    return o;
}

void addmarker(T3dscene& scene, const std::string& symbol, int i, const T3dvector& at, int material) {
    const auto solid = [&](T3dkind kind, T3dvector angles = {}) { scene.add(kind, i, at, material).angles = angles; };
    if (symbol == "Dot" || symbol == "O")
        solid(T3dkind::Sphere);
    else if (symbol == "Oval")
        scene.add(T3dkind::Sphere, i + ovaltag, at, material);
    else if (symbol == "Square" || symbol == "Fill square")
        solid(T3dkind::Cube);
    else if (symbol == "Diamond" || symbol == "Fill diamond")
        solid(T3dkind::Cube, {45, 0, 0});
    else if (symbol == "Triangle" || symbol == "Fill triang")
        solid(T3dkind::Cone);
    else if (symbol == "Inv. triang" || symbol == "Fill inv. tri")
        solid(T3dkind::Cone, {180, 0, 0});
    else if (symbol == "Dash")
        solid(T3dkind::Cylinder, {90, 0, 0});
    else if (symbol == "Bar")
        solid(T3dkind::Cylinder);
    else if (symbol == "Plus") {
        solid(T3dkind::Cylinder);
        solid(T3dkind::Cylinder, {0, 0, 90});
    } else if (symbol == "X") {
        solid(T3dkind::Cylinder, {0, 0, -45});
        solid(T3dkind::Cylinder, {0, 0, 45});
    } else if (symbol == "Star") {
        solid(T3dkind::Cylinder);
        solid(T3dkind::Cylinder, {0, 0, 90});
        solid(T3dkind::Cylinder, {0, 0, -45});
        solid(T3dkind::Cylinder, {0, 0, 45});
    }
    // Any other symbol (a user's picture): no marker.
}

bool ismarker(const T3dobject& o) {
    switch (o.kind) {
    case T3dkind::Sphere:
    case T3dkind::Cube:
    case T3dkind::Cone:
        return o.Tag > 0;
    case T3dkind::Cylinder:
        return o.Tag > 0 && o.Tag < segmenttag;
    default:
        return false;
    }
}

// Ticks, labels and tick marks of one axis (0 = x, 1 = y, 2 = z).
void addaxisticks(T3dscene& scene, const Tplot3dbox& b, int axis, int black, int textmaterial) {
    const double s = b.def_size;
    const double min2 = axis == 0 ? b.minx2 : axis == 1 ? b.miny2 : b.minz2;
    const double max2 = axis == 0 ? b.maxx2 : axis == 1 ? b.maxy2 : b.maxz2;
    int n = tickmarks(max2 - min2, b.R);
    if (n == 1) // niceticks computes nothing for one tick
        n = 2;
    double first = 0, step = 0, last = 0;
    int failed = 0, decimals = 0;
    bool exponent = false;
    niceticks(n, first, step, last, failed, decimals, min2, max2, exponent);
    if (failed)
        return;
    if (step == 0)
        step = 1;
    const double floor = (b.cz - b.minz2) / b.R;
    const double xedge = (b.maxx2 - b.cx) / b.R, ynear = (b.miny2 - b.cy) / b.R, yfar = (b.maxy2 - b.cy) / b.R;
    for (int k = 0; k < 10000; ++k) {
        const double t = first + k * step;
        if (t > last)
            break;
        const bool drawn = axis == 2 ? (min2 + step <= t && t < max2) : (min2 < t && t < max2);
        if (!drawn)
            continue;
        const std::string text = formatg(t, 5).toStdString();
        if (axis == 0) {
            const double x = (t - b.cx) / b.R;
            addlabel3d(scene, text, {x, floor, ynear - 13 * s}, {0, 90, 90}, false, s, textmaterial);
            scene.addrod(0, {x, floor, ynear - s}, {x, floor, ynear}, 0.2 * s, black);
        } else if (axis == 1) {
            const double z = (t - b.cy) / b.R;
            addlabel3d(scene, text, {xedge + 13 * s, floor, z}, {-90, 0, 0}, false, s, textmaterial);
            scene.addrod(0, {xedge, floor, z}, {xedge + s, floor, z}, 0.2 * s, black);
        } else {
            const double y = (b.cz - t) / b.R;
            addlabel3d(scene, text, {xedge + 13 * s, y, yfar}, {}, false, s, textmaterial);
            scene.addrod(0, {xedge, y, yfar}, {xedge + s, y, yfar}, 0.2 * s, black);
        }
    }
}

} // namespace

bool plot3dpoints(const Tmyarray& arr, Tplot3dpoints& points) {
    const int cols = arr.numcolumns;
    if (arr.numrows <= 1 || !(cols % 3 == 0 || cols == 4) || cols == 0)
        return false;
    Tplot3dpoints p;
    p.hasbubble = cols == 4;
    p.vecx.push_back(0);
    p.vecy.push_back(0);
    p.vecz.push_back(0);
    p.vecbub.push_back(0);
    p.colors.push_back(0);
    for (int i = 1; i <= arr.numrows; ++i) {
        const TarrayD& row = arr.arr[static_cast<size_t>(i)];
        if (p.hasbubble) {
            if (plot3dmissing(row[1]) || plot3dmissing(row[2]) || plot3dmissing(row[3]) || plot3dmissing(row[4]))
                continue;
            pushpoint(p, arr, i, row[1], row[2], row[3]);
            p.vecbub.push_back(row[4]);
        } else {
            for (int j = 1; j + 2 <= cols; j += 3) {
                const auto c = static_cast<size_t>(j);
                if (plot3dmissing(row[c]) || plot3dmissing(row[c + 1]) || plot3dmissing(row[c + 2]))
                    continue;
                pushpoint(p, arr, i, row[c], row[c + 1], row[c + 2]);
            }
        }
    }
    const auto title = [&](size_t k) { return k < arr.colnames.size() ? arr.colnames[k] : std::string(); };
    p.xtitle = title(0);
    p.ytitle = title(1);
    p.ztitle = title(2);
    points = std::move(p);
    return true;
}

int tickmarks(double range, double R) {
    const int n = R > 0 && std::isfinite(range / R) ? static_cast<int>(6 * range / R) : 0;
    return n == 0 ? 1 : n;
}

double plot3dbasesize(const Tplot3dpoints& points, const Tplot3dbox& box, int i, double percent) {
    if (!points.hasbubble)
        return 0.04 * percent / 100;
    // Equal bubble values take the middle size.
    const double f =
        box.maxw > box.minw ? (points.vecbub[static_cast<size_t>(i)] - box.minw) / (box.maxw - box.minw) : 0.5;
    return (f + 0.2) * 0.1 * percent / 100;
}

void setspheresize(T3dscene& scene, const Tplot3dpoints& points, const Tplot3dbox& box, double percent) {
    for (T3dobject& o : scene.objects) {
        if (!ismarker(o))
            continue;
        const bool oval = o.Tag >= ovaltag;
        const int i = oval ? o.Tag - ovaltag : o.Tag;
        if (i < 1 || i > points.num)
            continue;
        const double b = plot3dbasesize(points, box, i, percent);
        if (oval) {
            o.width = o.depth = 0.7 * b;
            o.height = 1.2 * b;
        } else if (o.kind == T3dkind::Cylinder) {
            o.width = o.depth = 0.5 * b;
            o.height = 1.1 * b;
        } else {
            o.width = o.height = o.depth = b;
        }
    }
}

void setsticksize(T3dscene& scene, const Tplot3dpoints& points, const Tplot3dbox& box, double percent,
                  Tplot3dtype type) {
    for (T3dobject& o : scene.objects) {
        if (o.kind != T3dkind::Cylinder || o.Tag >= 0)
            continue;
        const int i = -o.Tag;
        const double w =
            type == Tplot3dtype::Bars && i <= points.num ? plot3dbasesize(points, box, i, percent) : 0.2 * box.def_size;
        o.width = o.depth = w;
    }
}

void setplot3dtype(T3dscene& scene, Tplot3dtype type) {
    for (T3dobject& o : scene.objects) {
        if (o.kind == T3dkind::Cylinder && o.Tag < 0)
            o.visible = type != Tplot3dtype::Bubbles;
        else if (ismarker(o))
            o.visible = type != Tplot3dtype::Bars;
    }
}

void setplot3dlines(T3dscene& scene, bool lines) {
    for (T3dobject& o : scene.objects)
        if (o.kind == T3dkind::Cylinder && o.Tag == segmenttag)
            o.visible = lines;
}

void plotpoints(const Tplot3dpoints& points, T3dscene& scene, Tplot3dbox& box, double percent, Tplot3dtype type,
                bool lines) {
    scene.clear();
    Tplot3dbox b;
    double minx, maxx, miny, maxy, minz, maxz;
    axisrange(points.vecx, points.num, minx, maxx);
    axisrange(points.vecy, points.num, miny, maxy);
    axisrange(points.vecz, points.num, minz, maxz);
    b.cx = (minx + maxx) / 2;
    b.cy = (miny + maxy) / 2;
    b.cz = (minz + maxz) / 2;
    b.minx2 = b.cx - 1.1 * (maxx - minx) / 2;
    b.maxx2 = b.cx + 1.1 * (maxx - minx) / 2;
    b.miny2 = b.cy - 1.1 * (maxy - miny) / 2;
    b.maxy2 = b.cy + 1.1 * (maxy - miny) / 2;
    b.minz2 = b.cz - 1.1 * (maxz - minz) / 2;
    b.maxz2 = b.cz + 1.1 * (maxz - minz) / 2;
    b.R = std::max({std::abs(b.minx2 - b.cx), std::abs(b.maxx2 - b.cx), std::abs(b.miny2 - b.cy),
                    std::abs(b.maxy2 - b.cy), std::abs(b.minz2 - b.cz), std::abs(b.maxz2 - b.cz)});
    b.def_size = 0.04;
    b.minw = 2147483647.0;
    b.maxw = -2147483647.0;
    if (points.hasbubble)
        for (int i = 1; i <= points.num; ++i) {
            b.minw = std::min(b.minw, points.vecbub[static_cast<size_t>(i)]);
            b.maxw = std::max(b.maxw, points.vecbub[static_cast<size_t>(i)]);
        }
    const double s = b.def_size;
    const double floor = (b.cz - b.minz2) / b.R;

    scene.objects.reserve(static_cast<size_t>(points.num) * 3 + 100);
    scene.materials.reserve(static_cast<size_t>(points.num) + 2);
    T3dvector previous;
    for (int i = 1; i <= points.num; ++i) {
        const auto k = static_cast<size_t>(i);
        T3dmaterial m;
        m.diffuse = points.colors[k];
        m.ambient = halfambient(points.colors[k]);
        const int material = scene.addmaterial(m);
        const T3dvector at = scenepoint(b, points.vecx[k], points.vecy[k], points.vecz[k]);
        addmarker(scene, points.symbols[k - 1], i, at, material);
        T3dobject& stick = scene.addrod(-i, at, {at.x, floor, at.z}, 0.2 * s, material);
        stick.visible = false;
        // The segment from the previous point, in this point's colour; coincident points give a
        // segment of length 0 with no turn.
        if (i > 1)
            scene.addrod(segmenttag, previous, at, 0.2 * s, material).visible = false;
        previous = at;
    }
    setspheresize(scene, points, b, percent);
    setsticksize(scene, points, b, percent, type);

    T3dmaterial blackm;
    blackm.diffuse = 0xFF000000;
    blackm.ambient = 0;
    const int black = scene.addmaterial(blackm);
    T3dmaterial textm;
    textm.shading = T3dshading::Color;
    textm.diffuse = 0xFF000000;
    const int textmaterial = scene.addmaterial(textm);

    const double x0 = (b.minx2 - b.cx) / b.R, x1 = (b.maxx2 - b.cx) / b.R;
    const double z0 = (b.miny2 - b.cy) / b.R, z1 = (b.maxy2 - b.cy) / b.R;
    const double top = (b.cz - b.maxz2) / b.R;
    for (double z : {z0, z1})
        scene.addrod(0, {x0, floor, z}, {x1, floor, z}, 0.2 * s, black);
    for (double x : {x0, x1})
        scene.addrod(0, {x, floor, z0}, {x, floor, z1}, 0.2 * s, black);
    for (double x : {x0, x1})
        for (double z : {z0, z1})
            scene.addrod(0, {x, floor, z}, {x, top, z}, 0.2 * s, black);

    for (int axis = 0; axis < 3; ++axis)
        addaxisticks(scene, b, axis, black, textmaterial);
    addlabel3d(scene, points.xtitle, {0, floor, z0 - 10 * s}, {-90, 0, 0}, true, s, textmaterial);
    addlabel3d(scene, points.ytitle, {x1 + 9 * s, floor, 0}, {0, 90, 90}, true, s, textmaterial);
    addlabel3d(scene, points.ztitle, {x1 + 9 * s, 0, z1}, {0, 0, 90}, true, s, textmaterial);

    setplot3dtype(scene, type);
    setplot3dlines(scene, lines);
    box = b;
}
