// What the one-column series windows (ARMA, simple smoothers, FIR filter) share: the plot page with
// its option panel at the right, and the check of the selection.
#pragma once

#include "app/plotpage.h"
#include "numlib/records.h"

class QString;

class QTabWidget;
class QVBoxLayout;
class TgraphPane;
struct grcontext;

// The selection read must be exactly one column ("One column must be selected") and, when
// minimum > 0, hold at least minimum values counting every position ("At least 3 values must be
// given"), and it must hold numbers (a "String" column gives "No valid data in column" and its
// name); each message in an error dialog, and false with the selection freed. On success the
// selection moves to columns and col1 is its column.
bool readseriescolumn(TcolumnsP& read, int minimum, TcolumnsP& columns, Tcolumn*& col1);

// The selection read must be exactly one column ("One column must be selected") of numbers with
// at least minimum values (toofew otherwise): present values, or every position when positions is
// set. On failure the message is shown in an error dialog, the selection freed and false returned.
bool checkonecolumn(TcolumnsP& read, int minimum, const QString& toofew, bool positions = false);

// readseriescolumn with at least 3 values, then the column's values at every position (1..ndata,
// MISSING where a cell is empty) copied into vec.
bool readseriesvalues(TcolumnsP& read, TcolumnsP& columns, Tcolumn*& col1, int& ndata, TarrayD& vec);

// A new graph on every redraw: the pane's graph is freed and made again, with axes, its scale
// brought up to date. The series are added to the graph it returns; showseriesgraph ends the plot.
grcontext* newseriesgraph(TgraphPane* pane);
// Fits the scale to the series added and shows the graph.
void showseriesgraph(TgraphPane* pane);
