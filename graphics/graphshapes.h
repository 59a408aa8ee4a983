// Rectangles, bubbles, arcs about the origin and pie sectors, with the PDF routines that draw
// circular arcs as cubic Bezier curves.
#pragma once

#include <cstdint>

#include "graphics/graphmodel.h"

class Tcanvas;

// A rectangle with corners (x1, y1) and (x2, y2) (x1 <= x2, y1 <= y2), filled with colour (an
// outline only for colour 0, unless the graph fills shapes) and outlined in black; transparent
// fills it half transparent.
void addrect(grcontext* grc, int layer, TAlphaColor colour, bool transparent, double x1, double y1, double x2,
             double y2);
// A circle at (x, y) in layer 1: radius in x-axis units, or in pixels when colormapped (its colours
// then come from the colour map at value). A fill colour of 0 leaves it unfilled.
void addbubble(grcontext* grc, TAlphaColor colour, TAlphaColor fillcolour, bool colormapped, double x, double y,
               double radius, double value);
// An arc about the origin from angle a1 to a2 (radians, counterclockwise).
void addarc(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, double a1, double a2, double radius);
// A pie slice about the origin from angle a1 to a2 (degrees), radius value (or its square root with
// takeroot), moved by (dx, dy). label adds the whole part of value as a text on the bisector.
void addsector(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, bool takeroot, bool label, double a1,
               double a2, double value, double dx, double dy);

void drawrect(grcontext* grc, int index, Tcanvas& canvas);
void drawbubble(grcontext* grc, int index, Tcanvas& canvas);
void drawarc(grcontext* grc, int index, Tcanvas& canvas);
void drawsector(grcontext* grc, int index, Tcanvas& canvas);

// One cubic Bezier segment approximating the arc of the ellipse inscribed in the box from angle
// start over sweep (degrees, counterclockwise with y growing downward as written).
void bezierarc(double left, double top, double width, double height, double start, double sweep, double& x0, double& y0,
               double& c1x, double& c1y, double& c2x, double& c2y, double& x3, double& y3);
// The PDF line stroking such an arc in the canvas stroke colour, and the one filling and stroking
// the slice from (cx, cy) over it in the canvas fill colour. Sweeps of 8 degrees or more take one
// segment per whole 8 degrees; smaller ones one segment.
void pdfarc(grcontext* grc, Tcanvas& canvas, double left, double top, double width, double height, double start,
            double sweep);
void pdfsector(grcontext* grc, Tcanvas& canvas, double cx, double cy, double left, double top, double width,
               double height, double start, double sweep);
