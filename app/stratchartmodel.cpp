/*
 * Keeps the state of a stratigraphic chart: its settings, its panels and its own copy of the data
 * columns. Panels refer to columns by position in the column list, while each column remembers its
 * grid column number, which is shifted when grid columns are inserted or removed. chartwidth is
 * kept as the margins plus the panel widths, so panels are added, resized and cleared through the
 * methods here. Free functions at the end choose the grid columns a chart can use.
 */
#include "app/stratchartmodel.h"

#include <algorithm>

#include "app/document.h"
#include "app/formats/nativefile.h"

const QStringList& stratcharttypes() {
    static const QStringList types = {"Line", "Dots", "Line+dots", "Silhouette", "Bars", "Stacked", "Spindle", "Zones"};
    return types;
}

namespace {

// Makes a deep copy, so that shifting column numbers in one model leaves the other alone. A field
// added to Tcolumns must be added here too, or copies lose it.
TcolumnsP clonecolumns(const TcolumnsP& source) {
    if (!source)
        return nullptr;
    auto c = std::make_unique<Tcolumns>();
    for (const TcolumnP& column : source->columnlist)
        c->columnlist.push_back(std::make_unique<Tcolumn>(*column));
    c->rownames = source->rownames;
    c->rowsymbols = source->rowsymbols;
    c->group1names = source->group1names;
    c->group2names = source->group2names;
    c->group1nums = source->group1nums;
    c->group2nums = source->group2nums;
    c->rowcolors = source->rowcolors;
    c->firstrow = source->firstrow;
    c->firstcol = source->firstcol;
    c->numrows = source->numrows;
    c->numcolumns = source->numcolumns;
    c->numgroups = source->numgroups;
    c->numgroups1 = source->numgroups1;
    c->numgroups2 = source->numgroups2;
    return c;
}

} // namespace

Tstratchartmodel::Tstratchartmodel(const Tstratchartmodel& other) { *this = other; }

Tstratchartmodel& Tstratchartmodel::operator=(const Tstratchartmodel& other) {
    // Assigning a model to itself changes nothing and skips the cloning.
    if (this == &other)
        return *this;
    graphs = other.graphs;
    columns = clonecolumns(other.columns);
    copysettings(other);
    return *this;
}

// Returns the settings without panels or data. The copied chartwidth still includes the panels, so
// releasepanels brings it back to the margins: with margins of 50 and 20 and two panels of 100,
// 270 becomes 70.
Tstratchartmodel Tstratchartmodel::settings() const {
    Tstratchartmodel c;
    c.copysettings(*this);
    c.releasepanels();
    return c;
}

// Leaves graphs and columns alone; a new setting has to be added here to be copied.
void Tstratchartmodel::copysettings(const Tstratchartmodel& other) {
    columnnames = other.columnnames;
    chartwidth = other.chartwidth;
    chartheight = other.chartheight;
    leftmargin = other.leftmargin;
    rightmargin = other.rightmargin;
    topmargin = other.topmargin;
    botmargin = other.botmargin;
    bottomlevel = other.bottomlevel;
    toplevel = other.toplevel;
    valmin = other.valmin;
    step = other.step;
    valmax = other.valmax;
    maxdecimals = other.maxdecimals;
    fontsize = other.fontsize;
    chartscale = other.chartscale;
    colrs = other.colrs;
    heightEdit = other.heightEdit;
    bottomlevelEdit = other.bottomlevelEdit;
    toplevelEdit = other.toplevelEdit;
    depthCheck = other.depthCheck;
    fontname = other.fontname;
    fontsizepicked = other.fontsizepicked;
    leveltick = other.leveltick;
}

// Turns a position in the chart's column list into a position in filecolumns. For a column with
// number 7 and filecolumns 3, 5, 7 the result is 2, provided the name in the grid still matches.
int Tstratchartmodel::fileindex(int index, const Tdocument& doc, const std::vector<int>& filecolumns) const {
    // Without a column to look up, as with -1 for no choice, the index is passed through.
    if (!columns || index < 0 || static_cast<size_t>(index) >= columns->columnlist.size())
        return index;
    const Tcolumn& column = *columns->columnlist[static_cast<size_t>(index)];
    const QString name = QString::fromStdString(column.name);
    const auto position = [&](auto at) { return static_cast<int>(at - filecolumns.begin()); };
    const auto own = std::find(filecolumns.begin(), filecolumns.end(), column.colnum);
    if (own != filecolumns.end() && doc.cell(column.colnum, 2) == name)
        return position(own);
    const auto named = [&](int c) { return doc.cell(c, 2) == name; };
    const auto first = std::find_if(filecolumns.begin(), filecolumns.end(), named);
    // A name counts only if it occurs once; with duplicates it could point to the wrong column.
    if (first != filecolumns.end() && std::find_if(first + 1, filecolumns.end(), named) == filecolumns.end())
        return position(first);
    // Last resorts: the column number despite a different name, then the index unchanged.
    return own != filecolumns.end() ? position(own) : index;
}

// Inserting 2 columns at 4 turns column 4 into 6 and leaves 3 as it is.
void Tstratchartmodel::columnsinserted(int pos, int n) {
    if (columns)
        for (const TcolumnP& c : columns->columnlist)
            if (c->colnum >= pos)
                c->colnum += n;
}

// Removing 2 columns at 4 turns 6 into 4, while 4 and 5 become 0 so that they do not point to the
// columns that move into their place.
void Tstratchartmodel::columnsremoved(int pos, int n) {
    if (columns)
        for (const TcolumnP& c : columns->columnlist)
            if (c->colnum >= pos + n)
                c->colnum -= n;
            else if (c->colnum >= pos)
                c->colnum = 0;
}

void Tstratchartmodel::addgraph() {
    Tspanel p;
    p.index = static_cast<int>(graphs.size());
    p.columnitems = columnnames;
    // With no columns the choices are -1, which bracketlevels skips.
    const int first = columnnames.isEmpty() ? -1 : 0;
    p.depthCombo = p.dataCombo = p.data2combo = first;
    p.typecombo = 0;
    p.graphwidth = p.widthEdit.toInt();
    chartwidth += p.graphwidth;
    graphs.push_back(std::move(p));
}

void Tstratchartmodel::releasepanels() {
    graphs.clear();
    chartwidth = leftmargin + rightmargin;
}

// Only the difference goes into the total: from 100 to 150 adds 50. The panel must be one already
// counted in chartwidth.
void Tstratchartmodel::setgraphwidth(Tspanel& panel, int32_t width) {
    chartwidth += width - panel.graphwidth;
    panel.graphwidth = width;
}

void Tstratchartmodel::setfontsize(double size) {
    fontsizepicked = size;
    // The cast cuts off the fraction: 9.75 is kept as picked, but fontsize becomes 9.
    fontsize = static_cast<int32_t>(size);
}

// Finds the lowest and highest level in the panels' level columns. For depths the bottom is the
// largest number: levels 2, 5 and 9 give bottom 9 and top 2, otherwise bottom 2 and top 9. The
// start values lie at the opposite extremes, so the first level found replaces both.
void Tstratchartmodel::bracketlevels(double& bottoml, double& topl) const {
    if (depthCheck) {
        bottoml = -2147483647.0;
        topl = 2147483647.0;
    } else {
        bottoml = 2147483647.0;
        topl = -2147483647.0;
    }
    if (!columns)
        return;
    for (const Tspanel& p : graphs) {
        if (p.depthCombo < 0 || p.depthCombo >= static_cast<int>(columns->columnlist.size()))
            continue;
        const Tcolumn& c = *columns->columnlist[static_cast<size_t>(p.depthCombo)];
        // Values start at index 1; the second test guards against a vector shorter than nall.
        for (int i = 1; i <= c.nall && i < static_cast<int>(c.vec.size()); ++i) {
            const double level = c.vec[static_cast<size_t>(i)];
            if (level == MISSING)
                continue;
            if (depthCheck) {
                bottoml = std::max(bottoml, level);
                topl = std::min(topl, level);
            } else {
                bottoml = std::min(bottoml, level);
                topl = std::max(topl, level);
            }
        }
    }
}

// Widens the range to take in the data but does not narrow it: depths from 2 to 15 change a range
// of 10 to 0 into 15 to 0. If no level is found, the start values from bracketlevels fail both
// tests and the range stays.
void Tstratchartmodel::extendlevels() {
    double lo = 0, hi = 0;
    bracketlevels(lo, hi);
    if (depthCheck) {
        if (lo > bottomlevel)
            bottomlevel = lo;
        if (hi < toplevel)
            toplevel = hi;
    } else {
        if (lo < bottomlevel)
            bottomlevel = lo;
        if (hi > toplevel)
            toplevel = hi;
    }
    bottomlevelEdit = floattostr(bottomlevel);
    toplevelEdit = floattostr(toplevel);
}

std::vector<int> chartcolumns(const Tdocument& doc) {
    std::vector<int> columns;
    for (int c = FIXEDCOLS; c < doc.colcount(); ++c) {
        bool any = false;
        // The search down the column ends at the first cell that is not empty.
        for (int r = FIXEDROWS; r < doc.rowcount() && !any; ++r)
            any = !doc.cellempty(c, r);
        if (any && doc.cell(c, 1) != QLatin1String("Group"))
            columns.push_back(c);
    }
    return columns;
}

QStringList chartcolumnnames(const Tdocument& doc) { return chartcolumnnames(doc, chartcolumns(doc)); }

QStringList chartcolumnnames(const Tdocument& doc, const std::vector<int>& datacols) {
    QStringList names;
    // For a list from chartcolumns this test drops nothing, so names and columns keep the same
    // positions.
    for (const int c : datacols)
        if (doc.cell(c, 1) != QLatin1String("Group"))
            names.append(doc.cell(c, 2));
    return names;
}
