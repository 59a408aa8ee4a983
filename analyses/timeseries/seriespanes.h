// What the one-column series windows (ARMA, simple smoothers, FIR filter) share: the plot page with
// its option panel at the right, and the check of the selection.
#pragma once

#include "numlib/records.h"

class QTabWidget;
class QVBoxLayout;

// A tab "Plot": a place for the graph pane (the window adds it with addgraphpane(graph, …)) and an
// option panel at its right, filled top to bottom by the window.
struct Tseriesplotpage {
    QVBoxLayout* graph;
    QVBoxLayout* panel;
};
Tseriesplotpage addseriesplotpage(QTabWidget* tabs);

// The selection must be exactly one column ("One column must be selected") and, when minimum > 0,
// hold at least minimum values counting every position ("At least 3 values must be given"); each
// message in an error dialog. Returns that column, or null (the selection freed).
Tcolumn* readseriescolumn(TcolumnsP& columns, int minimum);
