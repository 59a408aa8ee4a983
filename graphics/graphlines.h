// Lines, error-bar lines, polylines and polygons.
#pragma once

#include <cstdint>

#include "graphics/graphmodel.h"

class Tcanvas;

// One segment; nothing is added when a coordinate is missing or not a number. width -1 follows
// the graph's penwidth.
void addline(grcontext *grc, int layer, TAlphaColor colour, TStrokeDash style, double x1, double y1, double x2,
             double y2, double width);
// A horizontal error bar from x1 to x2 at y, and a vertical one from y1 to y2 at x.
void addhorizbarline(grcontext *grc, int layer, TAlphaColor colour, TStrokeDash style, double x1, double x2, double y);
void addvertbarline(grcontext *grc, int layer, TAlphaColor colour, TStrokeDash style, double y1, double y2, double x);

void drawline(grcontext *grc, int index, Tcanvas &canvas);
void drawhorizbarline(grcontext *grc, int index, Tcanvas &canvas);
void drawvertbarline(grcontext *grc, int index, Tcanvas &canvas);
void drawpolyline(grcontext *grc, int index, Tcanvas &canvas);
void drawpolygon(grcontext *grc, int index, Tcanvas &canvas);

// The canvas dash of an object's style.
Qt::PenStyle canvasdash(TStrokeDash style);
