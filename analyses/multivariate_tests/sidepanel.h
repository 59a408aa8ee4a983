// The layout of the windows whose result pane has an option panel at its right.
#pragma once

#include <QStringList>

#include "numlib/distanceindex.h"

class QComboBox;
class QTabWidget;
class TresultGrid;
class QLabel;
class QVBoxLayout;
class QWidget;

struct Tsidepanel {
    QWidget* body;      // the window sets it as its pane
    QVBoxLayout* panel; // the option panel, top to bottom
};

// A body holding pane (which takes the spare width) and an empty option panel at its right.
Tsidepanel sidepanel(QWidget* window, QWidget* pane);
// Adds a label with caption (also given in label when asked for) and below it a combo box with the
// items.
QComboBox* addcombo(const Tsidepanel& side, const QString& caption, const QStringList& items, QLabel** label = nullptr);
// The names of an index list as combo items.
QStringList indexitems(Tindexlist list);

// The "Pairwise" page of a window's tab control: the combo of the four display modes (the fourth
// showing statname) above the pair grid.
struct Tpairtab {
    QWidget* page;
    QComboBox* combo;
    TresultGrid* grid;
};
Tpairtab addpairtab(QTabWidget* tabs, const QString& statname);
