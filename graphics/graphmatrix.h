// Matrix images: a matrix shown as a raster image in the colours of the graph's colour scheme,
// stretched over a rectangle of the data plane, optionally clipped to an ellipse or a triangle; on
// the canvas, as an embedded PNG picture in SVG and as an image object in PDF.
#pragma once

#include "graphics/graphmodel.h"
#include "numlib/types.h"

class Tcanvas;

// Copies matrix[1..m][1..n] (m = rows - 1, n = length of row 0 - 1) into a new Matrix object
// covering x1..x2 by y1..y2, row 1 at the top. clip: 0 none, 1 ellipse, 2 triangle; interpolate
// scales the image smoothly. A rectangle without extent (x2 <= x1 or y2 <= y1) or a matrix
// without elements draws nothing; one that misses the scale range draws and writes nothing.
void addmatrix(grcontext* grc, const TarrayDD& matrix, int layer, int clip, bool interpolate, double x1, double y1,
               double x2, double y2);
void drawmatrix(grcontext* grc, int index, Tcanvas& canvas);

// Render-pass hooks: whether a Matrix object gets a PDF image object (it overlaps the scale
// range), and the writer of that object with the given object number. Pixels of the crop beyond
// the matrix are white in the stream.
bool pdfhasimage(const grcontext* grc, const grobject& matrix);
void pdfimageobject(grcontext* grc, const grobject& matrix, int number, long long& offset);
