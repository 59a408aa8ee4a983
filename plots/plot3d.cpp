#include "plots/plot3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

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

// The frame's texts: tick labels 10 units high at 0.3 s a unit, titles at 0.33 s; each box as wide
// as its text at 6 units a character (a little more than an average letter; a text wider than its
// box is drawn smaller, never cut).
constexpr double labelscale = 0.3, titlescale = 0.33;

double textunits(const std::string& text) {
    const auto characters = std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
    return std::max(10.0, 6.0 * static_cast<double>(characters));
}

// A text facing the viewer at `at`, its box moved across by `across` of its widths.
T3dobject& addlabel3d(T3dscene& scene, const std::string& text, const T3dvector& at, double across, bool centred,
                      double size, int material) {
    T3dobject& o = scene.add(T3dkind::Text, 0, at, material);
    o.text = text;
    o.centred = centred;
    o.facing = true;
    o.across = across;
    o.width = textunits(text);
    o.height = 10;
    o.depth = 0;
    o.scale = {size, size, size};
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

// The start view, from which labels are placed and thinned and the scene is fitted.
T3dcamera startcamera() { return orbitcamera(plot3dazimuth, plot3delevation, 11 - plot3dzoom, false); }

// The least x from `from` on at which the point (x, y, z) appears no further left than `atleast` in
// the start view (square, the scene at full size).
double rightof(double from, double y, double z, double atleast) {
    const T3dcamera start = startcamera();
    const auto screenx = [&](double x) { return viewpoint(start, {x, y, z}, 1).x; };
    if (!(screenx(from) < atleast))
        return from;
    double lo = from, hi = from + 1;
    while (screenx(hi) < atleast && hi - from < 100)
        hi = from + 2 * (hi - from);
    for (int k = 0; k < 50; ++k) {
        const double mid = (lo + hi) / 2;
        if (screenx(mid) < atleast)
            lo = mid;
        else
            hi = mid;
    }
    return hi;
}

// Ticks, labels and tick marks of one axis (0 = x, 1 = y, 2 = z), the labels in order.
std::vector<Tplot3dlabel> addaxisticks(T3dscene& scene, const Tplot3dbox& b, int axis, int black, int textmaterial,
                                       double grow) {
    std::vector<Tplot3dlabel> labels;
    const double s = b.def_size;
    const double min2 = axis == 0 ? b.minx2 : axis == 1 ? b.miny2 : b.minz2;
    const double max2 = axis == 0 ? b.maxx2 : axis == 1 ? b.maxy2 : b.maxz2;
    int n = tickmarks(max2 - min2, b.R);
    if (n == 1) // niceticks computes nothing for one tick
        n = 2;
    double first = 0, step = 0, last = 0;
    int decimals = 0;
    bool exponent = false;
    // A range too narrow for niceticks' own ticks (values near -1.23e8 spread over a few units) is
    // divided by round steps of its own.
    if (!axisticks(n, min2, max2, first, step, last, decimals, exponent))
        return labels;
    if (step == 0)
        step = 1;
    const double floor = (b.cz - b.minz2) / b.R;
    const double xleft = (b.minx2 - b.cx) / b.R, xedge = (b.maxx2 - b.cx) / b.R, ynear = (b.miny2 - b.cy) / b.R;
    const double size = grow * labelscale * s, high = 10 * size;
    const auto base = static_cast<long long>(std::round(first / step));
    std::vector<std::pair<int, double>> ticks;
    for (int k = 0; k < 10000; ++k) {
        const double t = first + k * step;
        if (t > last)
            break;
        const bool drawn = axis == 2 ? (min2 + step <= t && t < max2) : (min2 < t && t < max2);
        if (drawn)
            ticks.emplace_back(k, t);
    }
    // Five significant digits, or as many more as neighbouring labels need to differ.
    std::vector<double> values;
    for (const auto& [k, t] : ticks)
        values.push_back(t);
    const std::vector<std::string> texts =
        distinctlabels(values, step, [](double v, int extra) { return formatg(v, 5 + extra).toStdString(); });
    for (size_t i = 0; i < ticks.size(); ++i) {
        const auto [k, t] = ticks[i];
        const std::string& text = texts[i];
        if (axis == 0) {
            // Below the front edge of the floor, under its tick.
            const double x = (t - b.cx) / b.R;
            addlabel3d(scene, text, {x, floor + s + high / 2, ynear - s}, 0, false, size, textmaterial);
            scene.addrod(0, {x, floor, ynear - s}, {x, floor, ynear}, 0.2 * s, black);
        } else if (axis == 1) {
            // Right of the right edge of the floor.
            const double z = (t - b.cy) / b.R;
            addlabel3d(scene, text, {xedge + 1.5 * s, floor, z}, 0.5, false, size, textmaterial);
            scene.addrod(0, {xedge, floor, z}, {xedge + s, floor, z}, 0.2 * s, black);
        } else {
            // Left of the near left upright edge, where no edge passes behind them.
            const double y = (b.cz - t) / b.R;
            addlabel3d(scene, text, {xleft - 1.5 * s, y, ynear}, -0.5, false, size, textmaterial).trailing = true;
            scene.addrod(0, {xleft - s, y, ynear}, {xleft, y, ynear}, 0.2 * s, black);
        }
        // The label was added just before its tick mark.
        labels.push_back({scene.objects.size() - 2, base + k});
    }
    return labels;
}

// Where a text lies on the screen of a camera's square view (view units): left, bottom, right, top.
std::array<double, 4> screenbox(const T3dscene& scene, const T3dobject& o, const T3dcamera& camera) {
    std::array<double, 4> r{1e300, 1e300, -1e300, -1e300};
    for (const T3dvector& c : objectcorners(scene, o, camera)) {
        const T3dvector v = viewpoint(camera, c, 1);
        r = {std::min(r[0], v.x), std::min(r[1], v.y), std::max(r[2], v.x), std::max(r[3], v.y)};
    }
    return r;
}

// Two texts on the screen overlap, or stand closer than a fifth of the lower one's height.
bool crowded(const std::array<double, 4>& a, const std::array<double, 4>& b) {
    const double gap = 0.2 * std::min(a[3] - a[1], b[3] - b[1]);
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] + gap && b[1] < a[3] + gap;
}

} // namespace

void thinplot3dlabels(T3dscene& scene, const Tplot3dbox& box, const T3dcamera& camera) {
    std::vector<std::array<double, 4>> kept;
    for (size_t t : box.titles)
        if (t < scene.objects.size())
            kept.push_back(screenbox(scene, scene.objects[t], camera));
    // Axes with fewer labels first: a short axis keeps its few where they crowd a long axis's.
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) { return box.labels[a].size() < box.labels[b].size(); });
    for (int axis : order) {
        const std::vector<Tplot3dlabel>& labels = box.labels[axis];
        if (std::any_of(labels.begin(), labels.end(),
                        [&](const Tplot3dlabel& l) { return l.object >= scene.objects.size(); }))
            continue;
        std::vector<std::array<double, 4>> boxes;
        for (const Tplot3dlabel& l : labels)
            boxes.push_back(screenbox(scene, scene.objects[l.object], camera));
        const auto shown = [&](size_t i, long long k) { return (labels[i].tick % k + k) % k == 0; };
        long long k = 1;
        const auto neighbourscrowd = [&] {
            const std::array<double, 4>* previous = nullptr;
            for (size_t i = 0; i < labels.size(); ++i) {
                if (!shown(i, k))
                    continue;
                if (previous && crowded(*previous, boxes[i]))
                    return true;
                previous = &boxes[i];
            }
            return false;
        };
        while (k < (1LL << 40) && neighbourscrowd())
            k *= 2;
        for (size_t i = 0; i < labels.size(); ++i) {
            bool visible = shown(i, k);
            for (const auto& other : kept)
                visible = visible && !crowded(other, boxes[i]);
            scene.objects[labels[i].object].visible = visible;
        }
        for (size_t i = 0; i < labels.size(); ++i)
            if (scene.objects[labels[i].object].visible)
                kept.push_back(boxes[i]);
    }
}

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

namespace {

// The box's edges, its ticks with their labels and the three titles, the texts at grow times their
// usual size.
void addframe(T3dscene& scene, Tplot3dbox& b, const Tplot3dpoints& points, int black, int textmaterial, double grow) {
    const double s = b.def_size;
    const double floor = (b.cz - b.minz2) / b.R;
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
        b.labels[axis] = addaxisticks(scene, b, axis, black, textmaterial, grow);
    // The y title stands right of the y labels and of the near right upright edge on the screen of
    // the start view, 2 s clear.
    const T3dcamera start = startcamera();
    double after = std::max(viewpoint(start, {x1, floor, z0}, 1).x, viewpoint(start, {x1, top, z0}, 1).x);
    for (const Tplot3dlabel& l : b.labels[1])
        after = std::max(after, screenbox(scene, scene.objects[l.object], start)[2]);
    after += viewpoint(start, {x1 + 2 * s, floor, 0}, 1).x - viewpoint(start, {x1, floor, 0}, 1).x;
    const double label = 10 * grow * labelscale * s, size = grow * titlescale * s, title = 10 * size;
    // x: centred below its labels; y: beyond its labels, halfway along the axis; z: above the top
    // of its upright edge.
    const auto addtitle = [&](const std::string& text, const T3dvector& at, double across) {
        addlabel3d(scene, text, at, across, true, size, textmaterial);
        b.titles.push_back(scene.objects.size() - 1);
    };
    addtitle(points.xtitle, {0, floor + 3 * s + label + title / 2, z0 - s}, 0);
    addtitle(points.ytitle, {rightof(x1 + 3.5 * s, floor, 0, after), floor, 0}, 0.5);
    addtitle(points.ztitle, {x0, top - s - title / 2, z0}, 0);
}

} // namespace

void plotpoints(const Tplot3dpoints& points, T3dscene& scene, Tplot3dbox& box, double percent, Tplot3dtype type,
                bool lines) {
    scene.clear();
    scene.scale = 1;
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

    // Long tick labels (values near -1.23e8) make the fitted scene smaller, and its texts with it.
    // They are drawn larger by as much (up to twice) as long as the scene keeps 60 % of its size and
    // each axis as many of its labels as it shows at their usual size (two where it shows more), so
    // that they read about as large as those of a scene that needs no shrinking.
    const size_t frame = scene.objects.size();
    const T3dcamera start = startcamera();
    std::array<long, 3> shown{};
    const auto layout = [&](double grow) {
        scene.objects.erase(scene.objects.begin() + static_cast<std::ptrdiff_t>(frame), scene.objects.end());
        b.titles.clear();
        scene.scale = 1;
        addframe(scene, b, points, black, textmaterial, grow);
        // Thinned at full size, fitted, and thinned again at the size drawn (perspective moves
        // texts a little against each other as the scene shrinks).
        thinplot3dlabels(scene, b, start);
        fitscene(scene, start, 1, plot3dreach, [](const T3dobject& o) { return o.Tag == 0; });
        thinplot3dlabels(scene, b, start);
        for (int axis = 0; axis < 3; ++axis)
            shown[static_cast<size_t>(axis)] =
                std::count_if(b.labels[axis].begin(), b.labels[axis].end(),
                              [&](const Tplot3dlabel& l) { return scene.objects[l.object].visible; });
        return grow * scene.scale;
    };
    if (layout(1) < 0.99) {
        const std::array<long, 3> usual = shown;
        const auto fits = [&](double grow) {
            if (layout(grow) > 1 || scene.scale < 0.6)
                return false;
            for (size_t axis = 0; axis < 3; ++axis)
                if (shown[axis] < std::min(2L, usual[axis]))
                    return false;
            return true;
        };
        double lo = 1, hi = 2;
        if (fits(hi))
            lo = hi;
        while (hi - lo > 0.01) {
            const double mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        layout(lo);
    }

    setplot3dtype(scene, type);
    setplot3dlines(scene, lines);
    box = std::move(b);
}
