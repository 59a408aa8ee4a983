/*
 * Draws pies of radius 100 whose centres stand 400 units apart on one horizontal line, in a scale
 * range fitted to the shape of the picture. A selection is checked in execute() before it replaces
 * the stored one, and the list for exploding one slice is refilled from its row names. Both a
 * redraw and a change of size set the range, then update the scale, then fit the titles, in that
 * order, because the room for a title is worked out from the scale.
 */
#include "plots/piechartUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphelide.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "plots/plotcalc.h"

TAlphaColor partcolor(int k) {
    static constexpr TAlphaColor table[9] = {0xFF808080, 0xFF0000FF, 0xFFFFA500, 0xFF90EE90, 0xFFFFC0CB,
                                             0xFFA52A2A, 0xFF800080, 0xFFFFFF00, 0xFFFF0000};
    // The second modulo keeps the index in 0 .. 8 for k below 1 too, as % takes the sign of its
    // left side: k = 0 gives -1, then 8. k = 10 starts again at entry 0.
    return table[((k - 1) % 9 + 9) % 9];
}

namespace {

// A negative value has no slice: the selection is refused, naming the first row (and its column)
// that holds one. False after the message.
bool refusenegative(const Tcolumns& cs) {
    int badrow = 0; // grid row of the first negative value
    const Tcolumn* badcolumn = nullptr;
    for (const TcolumnP& c : cs.columnlist)
        for (int q = 1; q <= c->nall && q < static_cast<int>(c->vec.size()); ++q) {
            const double v = c->vec[static_cast<size_t>(q)];
            const int row = c->firstrow + q - 1;
            // Rows are compared as grid rows, counted from the column's own first row. The strict
            // comparison keeps the earlier column when two have a negative value in the same row.
            if (v != MISSING && v < 0 && (!badcolumn || row < badrow)) {
                badrow = row;
                badcolumn = c.get();
                // Later entries of this column lie further down, so its first negative value is
                // enough.
                break;
            }
        }
    if (!badcolumn)
        return true;
    const int k = badrow - cs.firstrow; // index into the row names
    const QString name = k >= 0 && k < static_cast<int>(cs.rownames.size())
                             ? QString::fromStdString(cs.rownames[static_cast<size_t>(k)])
                             : QString::number(k + 1);
    showerror(QStringLiteral("Negative value in row %1, column %2: a pie chart needs values of 0 or more")
                  .arg(name, QString::fromStdString(badcolumn->name)));
    return false;
}

} // namespace

TpiechartForm::TpiechartForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Pie chart")) {
    // The paint box fills the pane and follows the window's size; the scale range follows the
    // paint box's shape.
    buildgraph(385, 405);
    PaintBox1->onrescale = [this] {
        setpierange();
        if (grcontext* g = PaintBox1->grc) {
            updatescale(g);
            fitnames(g, titles);
        }
    };
    rowlabelsCheck = addcheck(QStringLiteral("Row labels"), false);
    doughCheck = addcheck(QStringLiteral("Doughnut"), false);
    explodeCheck = addcheck(QStringLiteral("Explode all"), false);
    explodeCombo = addcombo(QStringLiteral("Explode one"), {QStringLiteral("None")});
    legendCheck = addcheck(QStringLiteral("Legend"), true);
    resize(566, 445);
}

void TpiechartForm::execute() {
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return;
    if (fresh->numcolumns >= 6) {
        showerror(QStringLiteral("Max 5 columns"));
        return;
    }
    if (!refusenegative(*fresh))
        return;
    columns = std::move(fresh);
    {
        // Clearing and refilling the list changes its current index; with its signals blocked,
        // this starts no redraw before the list is complete.
        const QSignalBlocker quiet(explodeCombo);
        explodeCombo->clear();
        explodeCombo->addItem(QStringLiteral("None"));
        const int nall = columns->columnlist[0]->nall;
        // "None" is item 0, so the item index equals the row number counted from 1, which
        // columnsplot() relies on.
        for (int q = 0; q < nall && q < static_cast<int>(columns->rownames.size()); ++q)
            explodeCombo->addItem(QString::fromStdString(columns->rownames[static_cast<size_t>(q)]));
        explodeCombo->setCurrentIndex(0);
    }
    columnsplot();
    show();
}

void TpiechartForm::setpierange() {
    grcontext* g = PaintBox1->grc;
    if (!g || !columns)
        return;
    // The pies' own range: x from -180 to 400n - 220, y from -180 to 180.
    const int n = columns->numcolumns;
    // Each pie has 180 units on either side of its centre: two pies, centred at 0 and 400, give
    // -180 to 580.
    g->xscalestart = -180;
    g->xscaleend = 400.0 * n - 220;
    g->yscalestart = -180;
    g->yscaleend = 180;
    const double w = g->bitmap->width() - 120, h = g->bitmap->height() - 140;
    // A picture this small keeps the pies' own range, and the divisions below never meet a zero
    // width or height.
    if (w <= 0 || h <= 0)
        return;
    const double xw = g->xscaleend - g->xscalestart, yw = g->yscaleend - g->yscalestart;
    // The direction with fewer pixels per unit limits the size, and the other range grows to match
    // it. One pie with w = 200 and h = 300 has 360 units each way; half becomes 270, and 540 units
    // over 300 pixels equal 360 over 200.
    if (w / xw <= h / yw) {
        // Narrow: the pies span the width, the vertical range grows about 0.
        const double half = h * xw / w / 2;
        g->yscalestart = -half;
        g->yscaleend = half;
    } else {
        // Wide: the pies span the height, the horizontal range grows about their middle.
        const double middle = (g->xscalestart + g->xscaleend) / 2, half = w * yw / h / 2;
        // Two pies with w = 900 and h = 300 have their middle at 200 and half = 540, so x runs
        // from -340 to 740.
        g->xscalestart = middle - half;
        g->xscaleend = middle + half;
    }
}

void TpiechartForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->frame = false;
    }
    grcontext* g = PaintBox1->grc;
    const int n = columns->numcolumns;
    setpierange();
    updatescale(g);
    g->legend = legendCheck->isChecked();
    if (g->legend) {
        g->legendstringlist = std::make_unique<QStringList>(qlist(columns->rownames));
        // Legend colours are used from index 1, hence the extra entry.
        g->legendcolors.assign(static_cast<size_t>(columns->numrows) + 1, 0);
        for (int q = 1; q <= columns->numrows; ++q)
            g->legendcolors[static_cast<size_t>(q)] = partcolor(q);
    }
    constexpr TAlphaColor black = 0xFF000000;
    // The entries hold object positions from the previous drawing, so they are dropped before new
    // ones are made.
    titles.clear();
    const int exploded = explodeCombo->currentIndex(); // 0: none, otherwise the row
    for (int r = 1; r <= n; ++r) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(r - 1)];
        const double centre = 400.0 * (r - 1);
        // The object count is taken just before the title's text is added, to mark that text's
        // place in the graph; nothing may be added between the two steps.
        if (n > 1) {
            // A title no wider than its pie's room and within the picture; a longer one ends in "…".
            titles.push_back({g->grobjects.size(), QString::fromStdString(col.name), [centre](const grcontext* c) {
                                  // The pixel position is computed anew on each call, as the scale
                                  // changes with the window; the centre is captured by value
                                  // because the function outlives this loop. With x = 100 in a
                                  // picture 300 wide and scalex = 0.5, the limit is the smaller of
                                  // 190 and 196.
                                  const double x = (centre - c->xscalestart) * c->scalex + plotleft(c);
                                  const double edge = std::min(x, c->bitmap->width() - x) - 2;
                                  return std::min(400 * c->scalex - 10, 2 * edge);
                              }});
            addtextcenter(g, 1, black, titles.back().name, true, centre, 165);
        }
        const TarrayD v = columnvalues(col);
        for (const Tslice& s : pieslices(v, col.nall)) {
            // Slice rows count from 1, so the 0 of "None" matches no slice.
            const bool out = explodeCheck->isChecked() || s.row == exploded;
            // An exploded slice moves 15 units outwards along its middle angle; its label and
            // leader line start from the moved centre and go with it.
            const double dx = out ? 15 * std::cos(s.mid) : 0, dy = out ? 15 * std::sin(s.mid) : 0;
            const double cx = centre + dx;
            addsector(g, 1, partcolor(s.row), TStrokeDash::Solid, false, false, s.a1, s.a2, 100, cx, dy);
            if (rowlabelsCheck->isChecked()) {
                const QString name = s.row - 1 < static_cast<int>(columns->rownames.size())
                                         ? QString::fromStdString(columns->rownames[static_cast<size_t>(s.row - 1)])
                                         : QString();
                const double tx = cx + 120 * std::cos(s.mid), ty = dy + 120 * std::sin(s.mid);
                // Labels in the right half start at their point and those in the left half end
                // there, so both run away from the pie.
                if (s.mid < M_PI / 2 || s.mid > 3 * M_PI / 2)
                    addtext(g, 1, black, QStringLiteral(" ") + name, true, tx, ty);
                else
                    addtextright(g, 1, black, name + QStringLiteral("  "), true, tx, ty);
                addline(g, 1, black, TStrokeDash::Solid, cx + 105 * std::cos(s.mid), dy + 105 * std::sin(s.mid), tx, ty,
                        -1);
            }
        }
        // The white disc is added after the slices so that it covers their inner parts; it stays
        // at the pie's own centre even when slices are exploded.
        if (doughCheck->isChecked())
            addbubble(g, black, 0xFFFFFFFF, false, centre, 0, 50, 0);
    }
    fitnames(g, titles);
    PaintBox1->showplot();
}
