// Axes with ticks, number and category labels and titles, ternary corner labels, the colour-scale
// bar; the legend and the grid.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QRectF>
#include <QString>

struct grcontext;
class Tcanvas;

// One tick of a numeric axis: the value its label shows, its pixel column (horizontal axis) or row
// (vertical axis), the label and the box in which the canvas draws it. A horizontal label that
// would run into its neighbour is not shown, nor a label of centred axes that would run into a
// label of the data or of the other axis; its tick mark stays.
struct Taxistick {
    double value = 0;
    double pixel = 0;
    QString label;
    QRectF box;
    bool shown = true;
};

// Where drawaxes puts the numeric ticks and the two titles of a graph, in bitmap pixels. Where
// nothing collides this is the fixed layout round the plot area. Where horizontal labels overlap,
// every other one is dropped (then every fourth, ...) until they stand apart. A title that would
// run into the tick labels of its axis moves clear of the widest one: the horizontal title down,
// the vertical one towards the left edge; where even there it would touch them, the vertical title
// stands level above the axis instead of reading upwards beside it (ytitlelevel).
//
// Category names stand in the same form, as ticks without marks: pixel is their position along the
// axis, box the room the (turned) name takes, and label the name as drawn, cut to 20 characters
// (and a turned name that would not fit below the plot area even after its margin grew, shortened
// further to end in an ellipsis). Where neighbours run into each other every other name is left out
// (then every fourth, ...), the first staying.
struct Taxeslayout {
    bool horizontal = false, vertical = false; // the numeric axes that are drawn
    std::vector<Taxistick> xticks, yticks;
    std::vector<Taxistick> xcategories, ycategories;
    QString xtitle, ytitle;
    QRectF xtitlebox, ytitlebox;
    bool ytitlelevel = false;
};
// The layout of the graph's axes at its bitmap's size, measured in its font.
Taxeslayout axeslayout(grcontext* grc);
// The boxes of the tick labels of centred axes on a W x H picture as they stand before they are
// kept apart from the data's labels (none where the axes are not centred), which the
// de-cluttering moves those labels off.
std::vector<QRectF> centredticklabelboxes(grcontext* grc, double W, double H,
                                          const std::function<QSizeF(const QString&)>& measure);

// Pixels by which the plot area's edges move further in than usual, so that every label stays
// inside the picture: the left one for vertical tick labels (of an axis on the plot area's edge) or
// category names wider than the room left of the plot area, the right one for colour-scale labels
// wider than the room right of the bar or labels (Txt) in the plot area's right half that would run
// past the picture's right edge from their usual place (4 pixels right of their points; names of
// data points only where they fit left of their points neither, and then for their first four
// characters and an ellipsis), the bottom one for turned category names longer than the room
// below, the top one for top labels (the leaves of a tree) reaching past the picture's top edge.
// Each is 0 where the labels fit, otherwise just enough for them to end 2 pixels from the
// picture's edge; the plot area keeps at least half its usual width and height.
//
// A legend that does not fit in the top margin stands right of the plot area (legendlayout): the
// right margin grows by the room it takes there (legend, part of right), as far as the plot area
// keeps a third of its usual width.
struct Tplotmargins {
    int left = 0, right = 0, bottom = 0, top = 0;
    int legend = 0;
};
// The margins at the graph's bitmap's size, measured in its font (all 0 without bitmap or axes).
Tplotmargins plotmargins(grcontext* grc);

void drawaxes(grcontext* grc, Tcanvas& canvas);
void drawlegend(grcontext* grc, Tcanvas& canvas);
void drawgrid(grcontext* grc, Tcanvas& canvas);

// Tick label of v with the decimals and exponent flag of niceticks.
std::string ticklabel(double v, int decimals, bool exponent);
// Label of base^v on a log axis with the given decimals; a power that is not zero never reads as
// zero (it gets as many decimals as its first digit needs).
std::string powerlabel(double base, double v, int decimals);
