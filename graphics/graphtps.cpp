/*
 * Draws a rectangle's regular grid as a thin-plate spline bends it, one polygon per cell. The
 * first overload solves the spline from landmarks and hands over to the second, which maps the
 * nodes, sets the graph's colour scale and then appends the cells. The colour scale belongs to the
 * whole graph, so each grid added replaces the setting of the one before.
 */
#include "graphics/graphtps.h"

#include <algorithm>
#include <vector>

// Landmarks count from index 1, so an array of size s holds at most s - 1 of them; n is cut to the
// shortest array.
void addtpsgrid(grcontext* grc, const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n,
                bool strain, double& xmin, double& ymin, double& xmax, double& ymax, int g) {
    // Landmarks beyond the arrays given do not exist.
    for (const TarrayD* a : {&xs, &ys, &xt, &yt})
        n = std::min(n, static_cast<int>(a->size()) - 1);
    if (g < 2 || n < 1)
        return;
    Tthinplate spline;
    if (!tpssolve(xs, ys, xt, yt, n, spline))
        return;
    addtpsgrid(grc, spline, strain, xmin, ymin, xmax, ymax, g);
}

void addtpsgrid(grcontext* grc, const Tthinplate& spline, bool strain, double xmin, double ymin, double xmax,
                double ymax, int g) {
    if (g < 2)
        return;
    const size_t G = static_cast<size_t>(g);
    std::vector<double> X(G * G), Y(G * G), D(G * G, 0.0);
    double dmin = 2147483647, dmax = -2147483647;
    // Half a cell: the area change is sampled at cell centres, not at nodes. With g = 3 over 0 ..
    // 4 the nodes are 0, 2, 4 and the samples 1, 3, 5; the last lies outside the rectangle and
    // colours no cell, but counts for dmin and dmax.
    const double hx = (xmax - xmin) / (2.0 * g - 2), hy = (ymax - ymin) / (2.0 * g - 2);
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            const double u = xmin + (xmax - xmin) * i / (g - 1);
            const double v = ymin + (ymax - ymin) * j / (g - 1);
            const size_t at = static_cast<size_t>(i) * G + static_cast<size_t>(j);
            tpsmap(spline, u, v, X[at], Y[at]);
            if (strain) {
                D[at] = tpsexpansion(spline, u + hx, v + hy);
                dmin = std::min(dmin, D[at]);
                dmax = std::max(dmax, D[at]);
            }
        }
    if (strain) {
        grc->colorscale = true;
        grc->colorscalemin = dmin;
        grc->colorscalemax = dmax;
    } else {
        grc->colorscale = false;
    }
    for (size_t i = 0; i + 1 < G; ++i)
        for (size_t j = 0; j + 1 < G; ++j) {
            // The corners go round the cell, since a crosswise order would draw a bow tie. For g =
            // 3 the first cell takes nodes 0, 3, 4, 1.
            const size_t a = i * G + j, b = (i + 1) * G + j, c = (i + 1) * G + j + 1, d = i * G + j + 1;
            auto o = std::make_unique<grobject>();
            o->otyp = otype::Polygon;
            o->tag = 0;
            o->Color = 0xFF0000FF;
            o->style = TStrokeDash::Solid;
            o->colormapped = true;
            // The sample stored at the lower left node is the one at this cell's centre.
            o->fillValue = D[a];
            o->fillColor = strain ? 0xFF808080 : 0;
            o->force_nofill = !strain;
            o->pointlistx = {X[a], X[b], X[c], X[d]};
            o->pointlisty = {Y[a], Y[b], Y[c], Y[d]};
            grc->grobjects.push_back(std::move(o));
        }
}
