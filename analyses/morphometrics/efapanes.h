// What the elliptic Fourier windows share on screen: the outline drawn as one blue polygon with
// equal scales on both axes, and the selection checks of outline data.
#pragma once

#include <QString>

#include "numlib/records.h"
#include "numlib/types.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class TgraphPane;
class TresultGrid;

// Draws the closed outline x[1..n], y[1..n] in pane (axes off, polygons filled): one Polygon in
// layer 0, opaque blue, solid, without a fill colour of its own; both axes then span equal ranges.
void drawefaoutline(TgraphPane* pane, const TarrayD& x, const TarrayD& y, int n);

// The checks of outline data, in order: fewer than 20 columns, an odd number of columns, fewer
// than two rows (with tworows), more than 10,000 columns (with maxcolumns), a missing cell (named
// by its row). The message of the first that fails, empty when the data pass.
QString efadataproblem(const Tmyarray& data, bool tworows, bool maxcolumns);

// The "Summary" page of the outline analyses: the eigenvalue table with, at its right, a column
// (side) starting with "Modes:" (4 to 40, 20) and "Invariant to rotation+start" (off).
TresultGrid* addefasummarypage(QTabWidget* tabs, QVBoxLayout*& side, QSpinBox*& modesSpin, QCheckBox*& rotCheck);
// The controls of a deformation page: "Component:", "Score" (-10 to 10 by 0.01, 0.1) and
// "Eigenvalue scale" (off).
void addefadeformcontrols(QVBoxLayout* side, QComboBox*& shapeCombo, QDoubleSpinBox*& scoreSpin,
                          QCheckBox*& eigenvalCheck);
