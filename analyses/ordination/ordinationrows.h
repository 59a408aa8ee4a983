// What the ordination windows keep of the selected rows for their plots and tables, and the option
// controls of their tabs.
#pragma once

#include <functional>

#include <QStringList>

#include "numlib/records.h"

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QWidget;
class TresultGrid;
struct grcontext;

// The row and column attributes of a selection, as Qt strings.
struct Trowattributes {
    QStringList rownames, rowsymbols, colnames, group1names;
    TarrayCol rowcolors;
    TarrayI group1nums;
    int numgroups1 = 0;
};
Trowattributes rowattributes(const Tmyarray& arr);
QStringList qstringlist(const TStringList& list);

// A caption above a combo box with the given items, added to layout.
QComboBox* addlabelledcombo(QWidget* parent, QBoxLayout* layout, const QString& caption, const QStringList& items);
QCheckBox* addcheck(QWidget* parent, QBoxLayout* layout, const QString& caption);

// The group shapes over the points (x, y) of the rows, each when asked, in this order: 95% ellipses,
// convex hulls, group labels (group column 1), then the minimal spanning tree of all M points.
void addgroupshapes(grcontext* grc, const TarrayD& x, const TarrayD& y, const Trowattributes& rows, int M,
                    bool ellipses, bool hulls, bool grouplabels, bool mst);
// The same shapes but the tree, from the rows of a selection.
void addgroupshapes(grcontext* grc, const TarrayD& x, const TarrayD& y, const Tmyarray& rows, bool ellipses, bool hulls,
                    bool grouplabels);

// A table of scores: rows + 1 rows and count + 1 columns, the heading prefix + c over column c, the
// names in column 0 and value(i, c) in general format with digits significant digits.
void fillscoregrid(TresultGrid* grid, const QStringList& names, int rows, const QString& prefix, int count, int digits,
                   const std::function<double(int i, int c)>& value);
