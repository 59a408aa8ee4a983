// Where the legend's entries stand.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

// One entry: the swatch's left end at x, the row's top at y (the swatch runs along y + 6, the name
// starts at x + 15), and the name as drawn.
struct Tlegendentry {
    double x = 0, y = 0;
    QString name;
};

// The legend of a W x H graph. Where every name fits it is the usual layout: columns of four rows in
// the top margin, the first at x = 60 and the others (W - 180) / (n div 4) apart. Where names would
// run into the next column or out of the picture, the columns of four are as wide as their widest
// entry; where even then they do not fit across the top margin, the legend stands beside the plot
// area, right of it, in as many rows as the picture's height holds and as many columns as it takes,
// and `side` is the room it takes there (the plot area narrows by as much); where its columns do
// not fit in `room`, the names are shortened to end in "…". A single column too wide for the
// picture shortens its names in the top margin. With a colour-scale bar right of the plot area,
// the legend stands right of the bar's labels.
struct Tlegendlayout {
    std::vector<Tlegendentry> entries;
    int side = 0;
};
Tlegendlayout legendlayout(const QStringList& names, double W, double H,
                           const std::function<double(const QString&)>& width, int room, bool colourbar = false);
// The least x at which a legend beside the plot area that takes `side` of the picture's width
// starts (its first swatch), W wide, right of a colour-scale bar's labels or not.
double besidelegendleft(double W, int side, bool colourbar);
// How far texts right of the plot area stay clear of a legend beside it.
constexpr double legendclear = 5;
