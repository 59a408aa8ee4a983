// Axes with ticks, number and category labels and titles, ternary corner labels, the colour-scale
// bar; the legend and the grid.
#pragma once

#include <string>

struct grcontext;
class Tcanvas;

void drawaxes(grcontext *grc, Tcanvas &canvas);
void drawlegend(grcontext *grc, Tcanvas &canvas);
void drawgrid(grcontext *grc, Tcanvas &canvas);

// Tick label of v with the decimals and exponent flag of niceticks.
std::string ticklabel(double v, int decimals, bool exponent);
// Label of base^v on a log axis with the given decimals; a power that is not zero never reads as
// zero (it gets as many decimals as its first digit needs).
std::string powerlabel(double base, double v, int decimals);
