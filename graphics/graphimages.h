// User symbol pictures: a data point marked with one of the pictures "Image 1" to "Image 8" that the
// user loads into the main window. Drawn on the bitmap only; SVG and PDF leave them out.
#pragma once

#include <cstdint>
#include <functional>

#include <QImage>

struct grcontext;
class Tcanvas;
using TAlphaColor = uint32_t;

// Gives picture number 1..8 (a null image when none is loaded). The main window installs it; it is
// asked afresh at every draw, so a picture replaced after a graph was built shows at its next
// redraw. Without a provider there are no pictures. Returns the previous provider.
using Tsymbolimageprovider = std::function<QImage(int number)>;
Tsymbolimageprovider setsymbolimageprovider(Tsymbolimageprovider provider);

// A picture symbol at (x, y); colour is kept but not used.
void addimagesymbol(grcontext* grc, int layer, int image, TAlphaColor colour, double x, double y);
// Draws the picture centred on the point at symbolsize / 3 of its size. Picture numbers outside
// 1..8 draw nothing; on log axes the point goes through the logarithm like the drawn symbols.
void drawimagesymbol(grcontext* grc, int index, Tcanvas& canvas);
