// What the spectral windows share: the "Plot" tab with the graph and its side panel, the "Numbers"
// tab with a read-only grid, and caption/value label pairs in the side panel.
#pragma once

#include <QString>

#include "app/plotpage.h"
#include "numlib/records.h"

class QLabel;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TresultGrid;

// A caption and, beside it, a value label showing "-" until the first result; returns the value
// label.
QLabel* addvaluelabel(QWidget* owner, QVBoxLayout* panel, const QString& caption);
// The "Numbers" tab: a grid of cols columns of the given width with one fixed row of headers.
TresultGrid* addnumberstab(QTabWidget* tabs, int cols, int width);

// The selection read (and then freed) must be one column of numbers: gives its present values in
// row order, gaps closed up (values[1..n]). Refuses, with the message shown, anything but one
// column ("One column must be selected") and a column of texts.
bool readpresentseries(TcolumnsP& read, TarrayD& values);

// The selection read (and then freed) must be one column of numbers with at least minimum
// positions, missing values counted ("At least <minimum> values must be given"): gives the values
// of its positions 1..N in vec[1..N], the missing ones filled by linear interpolation and the
// least-squares line on the positions removed. Refusals as checkonecolumn, shown, and "The series has
// no variance after detrending" for a constant or a straight line (flatseries).
bool readfilledseries(TcolumnsP& read, int minimum, TarrayD& vec, int& N);
