/*
 * Converts the attributes of a selection to Qt strings and provides building blocks for plots and
 * tables: option controls, group shapes and the score table. A Tmyarray passes through
 * rowattributes once, and the Trowattributes it gives can then feed the plots without the
 * selection. Both addgroupshapes overloads end in the template groupshapes, so that ellipses,
 * hulls and labels are added in the same order for either kind of rows.
 */
#include "analyses/ordination/ordinationrows.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

// Converts through fromStdString, which reads the bytes as UTF-8; order and count are kept, so
// position i means the same in both lists.
QStringList qstringlist(const TStringList& list) {
    QStringList s;
    s.reserve(static_cast<qsizetype>(list.size()));
    for (const std::string& t : list)
        s << QString::fromStdString(t);
    return s;
}

Trowattributes rowattributes(const Tmyarray& arr) {
    Trowattributes r;
    r.rownames = qstringlist(arr.rownames);
    r.rowsymbols = qstringlist(arr.rowsymbols);
    r.colnames = qstringlist(arr.colnames);
    r.group1names = qstringlist(arr.group1names);
    r.rowcolors = arr.rowcolors;
    r.group1nums = arr.group1nums;
    r.numgroups1 = arr.numgroups1;
    return r;
}

// The label and the combo box are children of parent, which deletes them; the returned pointer is
// for access only.
QComboBox* addlabelledcombo(QWidget* parent, QBoxLayout* layout, const QString& caption, const QStringList& items) {
    layout->addWidget(new QLabel(caption, parent));
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    layout->addWidget(combo);
    return combo;
}

QCheckBox* addcheck(QWidget* parent, QBoxLayout* layout, const QString& caption) {
    auto* check = new QCheckBox(caption, parent);
    layout->addWidget(check);
    return check;
}

namespace {

// Overloads that let groupshapes take either kind of rows: Trowattributes already holds Qt
// strings, while a Tmyarray is converted at each call.
QStringList groupnames(const Trowattributes& rows) { return rows.group1names; }
QStringList groupnames(const Tmyarray& rows) { return qstringlist(rows.group1names); }

// The ellipses, hulls and labels of the groups of rows (Trowattributes or Tmyarray).
template <class Trows>
void groupshapes(grcontext* grc, const TarrayD& x, const TarrayD& y, const Trows& rows, bool ellipses, bool hulls,
                 bool grouplabels) {
    if (ellipses)
        addgroupellipses(grc, x, y, rows.group1nums, rows.rowcolors, false);
    if (hulls)
        addconvexhulls(grc, x, y, rows.group1nums, rows.numgroups1, rows.rowcolors, false);
    if (grouplabels)
        addgrouplabels(grc, x, y, rows.group1nums, groupnames(rows), false);
}

} // namespace

void addgroupshapes(grcontext* grc, const TarrayD& x, const TarrayD& y, const Trowattributes& rows, int M,
                    bool ellipses, bool hulls, bool grouplabels, bool mst) {
    groupshapes(grc, x, y, rows, ellipses, hulls, grouplabels);
    // The tree ignores the groups, so it takes the number of points M instead of group numbers.
    if (mst)
        addmst(grc, x, y, M, false);
}

void addgroupshapes(grcontext* grc, const TarrayD& x, const TarrayD& y, const Tmyarray& rows, bool ellipses, bool hulls,
                    bool grouplabels) {
    groupshapes(grc, x, y, rows, ellipses, hulls, grouplabels);
}

void fillscoregrid(TresultGrid* grid, const QStringList& names, int rows, const QString& prefix, int count, int digits,
                   const std::function<double(int i, int c)>& value) {
    grid->beginupdate();
    grid->clear();
    // The extra row and column hold the headings. setcell takes the column first, then the row:
    // with rows = 3 and count = 2 the grid is 4 rows by 3 columns, and value(2, 1) lands in column
    // 1, row 2.
    grid->setrowcount(rows + 1);
    grid->setcolcount(count + 1);
    for (int c = 1; c <= count; ++c)
        grid->setcell(c, 0, prefix + QString::number(c));
    for (int i = 1; i <= rows; ++i) {
        // names counts from 0 and rows from 1. QStringList::value gives an empty string beyond the
        // end, so a short list leaves blank names instead of failing.
        grid->setcell(0, i, names.value(i - 1));
        for (int c = 1; c <= count; ++c)
            grid->setcell(c, i, formatg(value(i, c), digits, 2));
    }
    grid->endupdate();
}
