// What the regression windows share: the coefficient table cells, the number texts, the plot page
// with its option panel, and the x-y pairs of the two-column fitting windows.
#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "analyses/model/regression.h"
#include "app/plotpage.h"
#include "numlib/records.h"

class QCheckBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TgraphPane;
class TresultGrid;

// A number in the general format with the given significant digits; "NA" when it is not a number
// or infinite.
QString regnumber(double v, int digits);

// The coefficient statistics of one dependent variable in rows firstrow.. of the grid: coefficient,
// standard error, t, p and R^2 from column firstcol on (general format, 5 digits; R^2 empty for
// the constant's row).
void fillcoefficients(TresultGrid* grid, int firstrow, int firstcol, const std::vector<Tcoeffrow>& rows);

// Adds the check boxes "Labels" and "Flip axes" to the panel, each calling redraw when toggled, and
// ends the panel with a stretch.
void addplotchecks(const Tplotpage& page, QWidget* owner, QCheckBox*& labels, QCheckBox*& flip,
                   const std::function<void()>& redraw);

// The complete pairs of two selected columns, in row order, with the attributes of their rows.
struct Txypairs {
    int N = 0;
    TarrayD x, y; // 1..N
    QString xname, yname;
    QStringList names, symbols; // entry i - 1 for pair i
    TarrayCol colours;          // 1..N
    double minx = 0, maxx = 0;  // range of x
};
// Checks the selection of the x-y fitting windows ("Two columns not selected", "Column counts must
// be equal", "At least 3 value pairs must be given", "All x values are identical", each in an
// error dialog) and collects its pairs; minpairs sets the least number of complete pairs.
bool readxypairs(const Tcolumns& columns, Txypairs& pairs, int minpairs = 3);

// The residual table of the x-y fitting windows: a heading row, then per pair x and y (in the
// general format with xydigits), the fitted value f(x) and the residual y - f(x) (6 digits).
void fillresidualgrid(TresultGrid* grid, const Txypairs& pairs, const QStringList& headings, int xydigits,
                      const std::function<double(double)>& f);

// Reads the selected columns and their pairs as readxypairs does; pairs change only on success.
bool readxyselection(Txypairs& pairs, int minpairs = 3);

// Begins the plot of the x-y fitting windows on pane: axes titled with the column names (exchanged
// when flip is set), the points with their rows' symbols and colours, and the row names as blue
// labels, visible when labels is set. The window adds its curve and ends with endxyplot.
void startxyplot(TgraphPane* pane, const Txypairs& pairs, bool flip, bool labels);
// Scales both axes to the objects and shows the plot.
void endxyplot(TgraphPane* pane);
