// Point series and labels: named symbols, dots, index lines, polylines, silhouettes and row labels,
// and the de-cluttering of overlapping labels that the render pass runs before every drawing.
//
// A series is used from index 1 (a series of length L holds rows 1 .. L - 1); where x and y are
// given, the rows are those both hold. A value is present when it is neither the missing value nor
// NaN or infinite; a routine that takes x and y uses a row only when both are present. Names and
// labels are string lists whose entry i - 1 belongs to row i, colours a list whose entry i belongs
// to row i; rows beyond the end of a list add nothing. flip adds every point (a, b) as (b, a).
#pragma once

#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "graphics/graphmodel.h"
#include "numlib/types.h"

class Tcanvas;

// A present value of a series: neither the missing value nor NaN or infinite.
inline bool ispresent(double v) { return v != MISSING && std::isfinite(v); }

// One point with the symbol of that name ("Dot" ... "Fill diamond", "Image 1" ... "Image 8"; compared
// exactly); any other name adds nothing.
void addsymbol(grcontext* grc, int layer, const QString& name, TAlphaColor colour, double x, double y);
void addsymbolpoints(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, const QStringList& names,
                     const TarrayCol& colours, bool flip);
// Dots in layer 2.
void adddots(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, bool flip);
// Row i at start + i - 1 on the index axis; dots, or named symbols, in layer 2.
void addindexdots(grcontext* grc, const TarrayD& y, int start, TAlphaColor colour, bool flip);
void addindexsymbols(grcontext* grc, const TarrayD& y, const QStringList& names, int start, TAlphaColor colour,
                     bool flip);
// Lines in layer 1 joining the present values in row order (bridging missing ones).
void addindexline(grcontext* grc, const TarrayD& y, int start, TAlphaColor colour, TStrokeDash style, bool flip);
// One Polyline through the present pairs (added even when there is none).
void addpolyline(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, TAlphaColor colour, TStrokeDash style,
                 bool flip);
// One Polygon filling the area between the curve and the zero line at 25 % opacity without outline;
// nothing without a present pair. The index form takes the points (i, y[i]).
void addsilhouette(grcontext* grc, const TarrayD& x, const TarrayD& y, int layer, TAlphaColor colour, bool flip);
void addindexsilhouette(grcontext* grc, const TarrayD& y, int layer, TAlphaColor colour, bool flip);
// Txt labels in layer 2, row i taking labels[i - 1] (or labels[i + offset - 1]).
void addlabels(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QStringList& labels,
               bool visible, bool flip);
void addlabelsoffset(grcontext* grc, const TarrayD& x, const TarrayD& y, TAlphaColor colour, const QStringList& labels,
                     int offset, bool visible, bool flip);

// Moves overlapping visible Txt labels apart, starting again from their anchors at every call
// (more than 200 labels in range are left where they are). On log axes the anchors go through the
// logarithm and the positions found come back through its inverse. No label is moved onto a
// right-aligned or centred text, which stays where it is, nor onto a tick label of centred axes;
// labels end before a legend beside the plot area. A label too long to stand whole beside its
// anchor on either side that finds no place whole is placed as the text routine will shorten it
// (running to the picture's edge, at least its first four characters). texts holds the indices of the
// graph's Txt objects in list order (the render pass finds them in its one pass over the objects).
void declutterlabels(grcontext* grc, Tcanvas& canvas, const std::vector<int>& texts);
