/*
 * Turns landmark polygons into links, either as pairs of landmark numbers or as objects in a
 * graph. Both routes apply drawablelink first and skip a failing polygon whole, so the coordinate
 * arrays are never read outside 1..k. Two landmarks make an open line, three or more a closed
 * outline.
 */
#include "analyses/morphometrics/landlinks.h"

#include "graphics/graphlines.h"

bool drawablelink(const Tlandmarkpolygon& polygon, int k) {
    if (polygon.size() < 2)
        return false;
    for (const landintR& l : polygon)
        if (l.landmark < 1 || l.landmark > k)
            return false;
    return true;
}

std::vector<std::pair<int, int>> linksegments(const Tlandmarkpolygons& polygons, int k) {
    std::vector<std::pair<int, int>> segments;
    for (const Tlandmarkpolygon& polygon : polygons) {
        if (!drawablelink(polygon, k))
            continue;
        const size_t p = polygon.size();
        // The closing step below would give a pair twice, as 1-2 and 2-1.
        if (p == 2) {
            segments.emplace_back(polygon[0].landmark, polygon[1].landmark);
            continue;
        }
        // The modulo joins the last landmark to the first: 1, 2, 3 gives 1-2, 2-3 and 3-1.
        for (size_t i = 0; i < p; ++i)
            segments.emplace_back(polygon[i].landmark, polygon[(i + 1) % p].landmark);
    }
    return segments;
}

void addlandmarklinks(grcontext* grc, const Tlandmarkpolygons& polygons, const TarrayD& x, const TarrayD& y, int k) {
    constexpr TAlphaColor black = 0xFF000000;
    for (const Tlandmarkpolygon& polygon : polygons) {
        if (!drawablelink(polygon, k))
            continue;
        if (polygon.size() == 2) {
            const int a = polygon[0].landmark, b = polygon[1].landmark;
            addline(grc, 1, black, TStrokeDash::Solid, x[a], y[a], x[b], y[b], -1);
            continue;
        }
        auto o = std::make_unique<grobject>();
        o->otyp = otype::Polygon;
        o->tag = 1;
        o->Color = black;
        o->style = TStrokeDash::Solid;
        // The first point is not repeated at the end, unlike linksegments, which lists the closing
        // side itself.
        for (const landintR& l : polygon) {
            o->pointlistx.push_back(x[l.landmark]);
            o->pointlisty.push_back(y[l.landmark]);
        }
        grc->grobjects.push_back(std::move(o));
    }
}
