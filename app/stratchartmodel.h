// The stratigraphic chart's state: its settings and its column panels with the values of their
// controls. The chart window holds one of these; the native data file saves and restores it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

#include "numlib/records.h"

class Tdocument;

// The plot types of a panel's type list, by item index.
const QStringList& stratcharttypes();

// One column panel of the chart: its place and width, and the values of its controls.
struct Tspanel {
    int index = 0;        // position in the chart's graphs, from 0
    int graphwidth = 100; // width of the chart column in pixels
    double xstart = 0, xend = 0;
    QString widthEdit = QStringLiteral("100");
    QString titleEdit;
    QString xstartEdit = QStringLiteral("100");
    // The items of the three column lists (the chart's column names when the panel was made).
    QStringList columnitems;
    // Item indexes of the lists ("Level:", "Data start:", "Data end:", "Type:"); -1 for none.
    int depthCombo = 0, dataCombo = 0, data2combo = 0, typecombo = 0;
    bool levelsCheck = false, levelsrCheck = false;
};

class Tstratchartmodel {
public:
    Tstratchartmodel() = default;
    Tstratchartmodel(const Tstratchartmodel& other);
    Tstratchartmodel& operator=(const Tstratchartmodel& other);
    Tstratchartmodel(Tstratchartmodel&&) = default;
    Tstratchartmodel& operator=(Tstratchartmodel&&) = default;

    std::vector<Tspanel> graphs; // the column panels, left to right
    TcolumnsP columns;           // the selection taken by the last execute
    QStringList columnnames;     // names of the chart's columns, in selection order
    int32_t chartwidth = 60, chartheight = 375;
    int32_t leftmargin = 50, rightmargin = 10, topmargin = 40, botmargin = 40;
    double bottomlevel = 0, toplevel = 0;
    double valmin = 0, step = 0, valmax = 0;
    int32_t maxdecimals = 0;
    int32_t fontsize = 9; // integer part of the chosen font size
    double chartscale = 1.0;
    std::array<uint32_t, 9> colrs = {0xFF808080u, 0xFF0000FFu, 0xFFFFA500u, 0xFF90EE90u, 0xFFFFC0CBu,
                                     0xFFA52A2Au, 0xFF800080u, 0xFFFFFF00u, 0xFFFF0000u};

    // Values of the window's controls.
    QString heightEdit = QStringLiteral("375");
    QString bottomlevelEdit = QStringLiteral("0");
    QString toplevelEdit = QStringLiteral("0");
    bool depthCheck = false;                       // "Levels are depths"
    QString fontname = QStringLiteral("Segoe UI"); // FontNamePicker1
    double fontsizepicked = 9;                     // FontSizePicker1
    int32_t leveltick = 11;                        // leveltickSpinBox, 1 to 25

    // A chart with these settings and control values but without panels and without the data of
    // its columns.
    Tstratchartmodel settings() const;
    // Appends a panel with the default control values; its column lists hold columnnames.
    void addgraph();
    // Removes every panel.
    void releasepanels();
    // Sets a panel's width in pixels and keeps chartwidth the sum of the panels and margins.
    void setgraphwidth(Tspanel& panel, int32_t width);
    // Sets the chosen font size and its integer part.
    void setfontsize(double size);
    // The level range of all panels' level columns in the sense of the depth switch.
    void bracketlevels(double& bottoml, double& topl) const;
    // Widens bottomlevel and toplevel to the panels' level range and writes both into their boxes.
    void extendlevels();
    // Where entry index of the chart's columns stands among filecolumns (the grid columns of doc that
    // a native file's reader takes as the chart's columns, chartcolumns of the saved grid): the
    // index that a panel line stores. The entry's grid column where it still has the entry's name;
    // else the one column of that name (Undo of a removal brings the columns back under other
    // numbers); else its grid column; the index itself where the chart has no such entry or none
    // of these is among filecolumns.
    int fileindex(int index, const Tdocument& doc, const std::vector<int>& filecolumns) const;
    // Keeps the grid columns of the chart's columns in step with n columns inserted before grid
    // column pos, or removed from pos on (a removed one is known no more: column 0).
    void columnsinserted(int pos, int n);
    void columnsremoved(int pos, int n);

private:
    // Everything but the panels and the columns' data.
    void copysettings(const Tstratchartmodel& other);
};

// The columns that the whole cell area of doc offers as chart columns: every data column with a
// non-empty cell from row 3 on that is not a "Group" column, left to right.
std::vector<int> chartcolumns(const Tdocument& doc);
// Their names.
QStringList chartcolumnnames(const Tdocument& doc);
// The same for the columns known to hold such a cell (datacols, ascending).
QStringList chartcolumnnames(const Tdocument& doc, const std::vector<int>& datacols);
