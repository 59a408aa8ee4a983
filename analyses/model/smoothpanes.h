// What the smoothing and change-point windows share: a percentage bar in the button panel and the
// attributes of the selection's rows.
#pragma once

#include <QString>
#include <QStringList>

#include "numlib/records.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;
class TgraphPane;
class TresultGrid;
struct grcontext;

// Controls of an option panel, added top to bottom: a check box; a caption above an edit; a button.
QCheckBox* addpanelcheck(QWidget* owner, QVBoxLayout* panel, const QString& caption, bool checked);
QLineEdit* addpaneledit(QWidget* owner, QVBoxLayout* panel, const QString& caption, const QString& text);
QPushButton* addpanelbutton(QWidget* owner, QVBoxLayout* panel, const QString& caption);
// A result table as a new tab with the given number of fixed columns and one fixed row.
TresultGrid* addgridtab(QTabWidget* tabs, const QString& caption, int fixedcols);

// The x-y plot of a smoothing window. startxyplot begins it: the graph (with axes when new), its
// axis titles swapped when flip is set, its scale brought up to date. addxypoints adds the points
// (when points is set, as their symbols and colours) and their labels (shown when labels is set).
// showxyplot fits the scale along the dependent axis and shows the graph.
grcontext* startxyplot(TgraphPane* pane, bool flip, const QString& xname, const QString& yname);
void addxypoints(grcontext* grc, const TarrayD& x, const TarrayD& y, bool points, const QStringList& symbols,
                 const TarrayCol& colours, const QStringList& names, bool labels, bool flip);
void showxyplot(TgraphPane* pane, bool flip);

// Shows the bar at the given percentage and lets pending events run.
void showpercent(QProgressBar* bar, int percent);

// The names, symbols and colours of the rows of a column selection, by 1-based position in the
// column column (its vec index), for the listed positions: entry k - 1 for position rows[k - 1];
// colours from index 1.
struct Tcolumnrowattributes {
    QStringList names, symbols;
    TarrayCol colours;
};
Tcolumnrowattributes columnrowattributes(const Tcolumns& columns, const Tcolumn& column, const std::vector<int>& rows);
