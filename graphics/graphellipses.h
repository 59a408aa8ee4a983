// Ellipses (plain, or confidence ellipses scaled at every draw to the graph's ellipselevel) and
// colour circles filled with the colour that the graph's colour scheme gives a value.
#pragma once

#include <cstdint>

#include "graphics/graphmodel.h"

class Tcanvas;

// An Ellipse about (x, y) with the first axis turned angle radians counterclockwise. With n <= 0,
// a and b are the semi-axes in data units; with n > 0 they are the variances along the two axes of
// a sample of size n, and the semi-axes follow the graph's ellipselevel at every draw (n = 2 draws
// nothing, n = 1 shrinks to the centre). transparent fills at 25 % opacity, nofill never fills.
void addellipse(grcontext* grc, int layer, TAlphaColor colour, TStrokeDash style, int n, bool transparent, double x,
                double y, double a, double b, double angle, bool nofill);
// A circle of radius radius (data units along both axes) about (x, y), outlined and filled in
// colormap(graph, value).
void addcolorcircle(grcontext* grc, int layer, bool transparent, double x, double y, double radius, double value);

void drawellipse(grcontext* grc, int index, Tcanvas& canvas);
void drawcolorcircle(grcontext* grc, int index, Tcanvas& canvas);

// Paints the ellipse of the unrotated box (data units) turned angle radians about its centre, with
// the canvas stroke; filled first (in the stroke colour, grey without colours, alpha 64 when
// transparent) when the graph fills shapes and nofill is false. The fill colour is left on the
// canvas.
void canvasrotellipse(grcontext* grc, Tcanvas& canvas, bool transparent, bool nofill, double left, double right,
                      double top, double bottom, double angle);

// The semi-axes an Ellipse object is drawn with at the graph's current ellipselevel; false when
// there is none to draw (a confidence ellipse of two points).
bool ellipseaxes(const grcontext* grc, const grobject& o, double& a, double& b);
