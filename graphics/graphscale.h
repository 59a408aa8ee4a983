// Scaling, coordinates and clipping: the plot area of a W x H bitmap runs from x = 60 to W - 60
// and from y = 70 to H - 70, each edge moved further in by the graph's extra margin where labels
// beside it need the room; the scale range maps linearly onto it.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "graphics/graphmodel.h"

// Recomputes the extra margins (plotmargins), width, height, scalex and scaley from the bitmap
// size, the labels and the range, and shows the range in the preferences window.
void updatescale(grcontext* grc);
// The render pass's check before drawing: where the labels now need other margins than those the
// scale was computed with (the font changed, say), the margins and the scale are computed anew
// from the same range.
void fitplotarea(grcontext* grc);
// The plot area's left and right edge, its top and its bottom in pixels, on a bitmap W wide and H
// high.
inline double plotleft(const grcontext* grc) { return 60 + grc->extraleft; }
inline double plotright(const grcontext* grc, double W) { return W - 60 - grc->extraright; }
inline double plottop(const grcontext* grc) { return 70 + grc->extratop; }
inline double plotbottom(const grcontext* grc, double H) { return H - 70 - grc->extrabottom; }
// The plot area's width and height in pixels on such a bitmap.
inline double plotwidth(const grcontext* grc, double W) { return plotright(grc, W) - plotleft(grc); }
inline double plotheight(const grcontext* grc, double H) { return plotbottom(grc, H) - plottop(grc); }
// Sets the range from the objects' extent (rounded outward on the axes asked for), then
// updatescale. Does nothing when the graph has no objects.
void autoscale(grcontext* grc, bool doX, bool doY);
// Equal ranges on both axes: the shorter of the two widens about its middle to the longer one's
// length (equal lengths stay). Call updatescale afterwards.
void equalaspect(grcontext* grc);
// Data point (already in log units on log axes) to pixel, in place.
inline void topixel(const grcontext* grc, double& x, double& y) {
    x = (x - grc->xscalestart) * grc->scalex + plotleft(grc);
    y = grc->height - (y - grc->yscalestart) * grc->scaley + plottop(grc);
}
// log10(x) for x > 0, otherwise -10.
inline double safelog10(double x) { return x > 0 ? std::log10(x) : -10; }
// value = p * 10^e with 1 <= |p| < 10 (p = 0, e = 0 for 0; an infinite or NaN value is returned
// as it is with e = 0).
void mantexp(double value, double& p, int& e);
// True when the point lies outside the scale range (the limits count as inside).
inline bool outofrange(const grcontext* grc, double x, double y) {
    return x < grc->xscalestart || x > grc->xscaleend || y < grc->yscalestart || y > grc->yscaleend;
}
// True when both ends lie strictly beyond the same side of the range.
inline bool lineoutofrange(const grcontext* grc, double x1, double y1, double x2, double y2) {
    return (x1 < grc->xscalestart && x2 < grc->xscalestart) || (x1 > grc->xscaleend && x2 > grc->xscaleend) ||
           (y1 < grc->yscalestart && y2 < grc->yscalestart) || (y1 > grc->yscaleend && y2 > grc->yscaleend);
}

// Clip bounds in the order ymax, ymin, xmax, xmin.
struct Tclipbounds {
    double ymax, ymin, xmax, xmin;
};
// Outcode of a point: 8 above, 4 below, plus 2 right or 1 left.
inline uint8_t cliplinecode(const Tclipbounds& bounds, double x, double y) {
    uint8_t code = 0;
    if (y > bounds.ymax)
        code = 8;
    else if (y < bounds.ymin)
        code = 4;
    if (x > bounds.xmax)
        code += 2;
    else if (x < bounds.xmin)
        code += 1;
    return code;
}
// Cohen-Sutherland clipping of the segment to the rectangle; moves its ends.
void clipline(double& x1, double& y1, double& x2, double& y2, double xmin, double xmax, double ymin, double ymax);

// A data point in the units of the axes: x through safelog10 on a log x axis, y likewise.
inline void logpoint(const grcontext* grc, double& x, double& y) {
    if (grc->logx)
        x = safelog10(x);
    if (grc->logy)
        y = safelog10(y);
}
// The pixel at which a renderer draws a data point: the point goes through safelog10 on log axes
// (when uselog), then topixel. False, and nothing to draw, when a coordinate is not a finite number,
// the point lies outside the scale range or its pixel is not finite.
bool pointpixel(const grcontext* grc, double& x, double& y, bool uselog = true);

// True when every value is a finite number: renderers draw and write nothing for an object with a
// NaN or infinite coordinate.
inline bool allfinite(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}
