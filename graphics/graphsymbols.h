// Point symbols: a dot or one of fifteen marker shapes at a data point, drawn on the bitmap and
// written as one SVG element or one line of PDF operators.
#pragma once

#include <cstdint>

#include <QString>

struct grcontext;
class Tcanvas;
using TAlphaColor = uint32_t;

// The name of symbol index 0..15 ("Dot" ... "Fill diamond"); empty for any other index.
QString symbolname(int index);
// The index of a symbol name (exact, case-sensitive); 0 ("Dot") for any other text.
int symbolindex(const QString &name);

// Constructors: one symbol object at (x, y) in the given layer and colour.
void adddot(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addcross(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addsquare(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addcrossx(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addtriangle(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addcircle(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void adddiamond(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addlinesymbol(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addbarsymbol(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addfilledsquare(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addstar(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addoval(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addfilledtriangle(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addinvtriangle(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addfilledinvtriangle(grcontext *grc, int layer, TAlphaColor colour, double x, double y);
void addfilleddiamond(grcontext *grc, int layer, TAlphaColor colour, double x, double y);

// Renderers, called by the render pass with the object's index in grobjects.
void drawdot(grcontext *grc, int index, Tcanvas &canvas);
void drawcross(grcontext *grc, int index, Tcanvas &canvas);
void drawsquare(grcontext *grc, int index, Tcanvas &canvas);
void drawcrossx(grcontext *grc, int index, Tcanvas &canvas);
void drawtriangle(grcontext *grc, int index, Tcanvas &canvas);
void drawcircle(grcontext *grc, int index, Tcanvas &canvas);
void drawdiamond(grcontext *grc, int index, Tcanvas &canvas);
void drawlinesymbol(grcontext *grc, int index, Tcanvas &canvas);
void drawbarsymbol(grcontext *grc, int index, Tcanvas &canvas);
void drawfilledsquare(grcontext *grc, int index, Tcanvas &canvas);
void drawstar(grcontext *grc, int index, Tcanvas &canvas);
void drawoval(grcontext *grc, int index, Tcanvas &canvas);
void drawfilledtriangle(grcontext *grc, int index, Tcanvas &canvas);
void drawinvtriangle(grcontext *grc, int index, Tcanvas &canvas);
void drawfilledinvtriangle(grcontext *grc, int index, Tcanvas &canvas);
void drawfilleddiamond(grcontext *grc, int index, Tcanvas &canvas);
