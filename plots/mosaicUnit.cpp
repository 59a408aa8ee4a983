/*
 * Turns a table of counts into coloured tiles with names round them. execute fetches a block,
 * checks its shape and stores it with its dimensions; columnsplot then sorts the counts into
 * bands, strips and levels, lets mosaictwoway or mosaicthreeway work out the geometry, and draws
 * the tiles and names. The names are recorded in fitted together with functions that give their
 * room in pixels, so that the rescale handler can fit them afresh without building the plot again.
 */
#include "plots/mosaicUnit.h"

#include <set>
#include <tuple>

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphelide.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "plots/plotgeometry.h"

TAlphaColor mosaiccolor(int k) {
    static constexpr TAlphaColor table[9] = {0xFF808080, 0xFFADD8E6, 0xFFFFA500, 0xFF90EE90, 0xFFFFC0CB,
                                             0xFFA52A2A, 0xFF800080, 0xFFFFFF00, 0xFFFF0000};
    // Adding 9 before the second remainder keeps the index in range for k below 1, as the
    // remainder of a negative number is not positive in C++: k = 0 gives -1, then 8, the last
    // colour, while k = 10 gives 0, the first.
    return table[((k - 1) % 9 + 9) % 9];
}

TmosaicForm::TmosaicForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Mosaic plot")) {
    buildgraph(404, 375);
    PaintBox1->onrescale = [this] {
        if (grcontext* g = PaintBox1->grc) {
            updatescale(g);
            fitnames(g, fitted);
        }
    };
    Label1 = addlabel(QStringLiteral("Spacing: 2"));
    spacingTrack = new QSlider(Qt::Horizontal, Panel2);
    spacingTrack->setRange(0, 5);
    spacingTrack->setValue(2);
    addoption(spacingTrack);
    connect(spacingTrack, &QSlider::valueChanged, this, [this] { redraw(); });
    const auto annotation =
        addradios(QStringLiteral("Annotation"),
                  {QStringLiteral("None"), QStringLiteral("Given values"), QStringLiteral("Percentages")}, 0,
                  Tradioredraw::Checked);
    noneRadio = annotation[0];
    givenRadio = annotation[1];
    percentRadio = annotation[2];
    hidezeroCheck = addcheck(QStringLiteral("Hide zero cells"), false);
    resize(552, 415);
}

void TmosaicForm::execute() {
    TmyarrayP fresh;
    if (!mainForm->getarray(fresh, false))
        return;
    if (fresh->numcolumns >= 3) {
        showerror(QStringLiteral("Too many columns - must be either 2, or 1 with groups"));
        return;
    }
    int newdims = 2, n[4] = {0, 0, 0, 0};
    // With two columns, each row is a level and the two columns are the strips, so 12 rows give N1
    // = 12 and N2 = 2.
    const bool table = fresh->numcolumns == 2;
    if (table) {
        n[0] = fresh->numrows;
        n[1] = 2;
    } else {
        newdims = fresh->numgroups;
        for (int k = 1; k <= 4; ++k)
            n[k - 1] = fresh->numgroupsk(k);
        if (newdims != 2 && newdims != 3) {
            showerror(QStringLiteral("Must have either 2 or 3 group columns"));
            return;
        }
        // Each combination of groups stands for one cell, and a second row for it would overwrite
        // the first count in columnsplot. A two-way table sets the third part of the key to 0, so
        // only its two groups are compared.
        std::set<std::tuple<int, int, int>> seen;
        for (int i = 1; i <= fresh->numrows; ++i) {
            const auto key =
                std::make_tuple(fresh->group1nums[static_cast<size_t>(i)], fresh->group2nums[static_cast<size_t>(i)],
                                newdims == 3 ? fresh->group3nums[static_cast<size_t>(i)] : 0);
            if (!seen.insert(key).second) {
                showerror(QStringLiteral("Duplicate group assignments - must be unique"));
                return;
            }
        }
    }
    // Nothing held changes until the checks have passed, so a refused block leaves the earlier
    // table and its dimensions in step.
    arr = std::move(fresh);
    tablemode = table;
    dims = newdims;
    N1 = n[0];
    N2 = n[1];
    N3 = n[2];
    N4 = n[3];
    const int cols = tablemode ? 2 : 1;
    // A missing count becomes 0 in the held block, so that the marker does not enter the areas or
    // the total as a number.
    for (int i = 1; i <= arr->numrows; ++i)
        for (int j = 1; j <= cols; ++j)
            if (arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)] == MISSING)
                arr->arr[static_cast<size_t>(i)][static_cast<size_t>(j)] = 0;
    replacegraph();
    columnsplot();
    show();
}

void TmosaicForm::columnsplot() {
    if (!arr)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = false;
        PaintBox1->grc->frame = false;
    }
    grcontext* g = PaintBox1->grc;
    updatescale(g);
    const double gap = spacingTrack->value();
    Label1->setText(QStringLiteral("Spacing: ") + formatg(gap, 2));

    // The table: bands (group column 1 of a three-way table), strips and tile levels.
    const int bands = dims == 3 ? N1 : 1, strips = dims == 3 ? N2 : N2, levels = dims == 3 ? N3 : N1;
    Tmosaictable t(bands, strips, levels);
    // present marks the cells that a row was given for, which keeps a count of 0 apart from a
    // combination that has no row.
    const auto put = [&t](int a, int s, int c, double v) {
        if (a < 1 || a > t.bands || s < 1 || s > t.strips || c < 1 || c > t.levels)
            return; // a row without a group of one of the columns
        t.count[static_cast<size_t>(a)][static_cast<size_t>(s)][static_cast<size_t>(c)] = v;
        t.present[static_cast<size_t>(a)][static_cast<size_t>(s)][static_cast<size_t>(c)] = 1;
    };
    for (int i = 1; i <= arr->numrows; ++i) {
        const TarrayD& row = arr->arr[static_cast<size_t>(i)];
        if (tablemode) {
            put(1, 1, i, row[1]);
            put(1, 2, i, row[2]);
        } else if (dims == 2) {
            put(1, arr->group2nums[static_cast<size_t>(i)], arr->group1nums[static_cast<size_t>(i)], row[1]);
        } else {
            put(arr->group1nums[static_cast<size_t>(i)], arr->group2nums[static_cast<size_t>(i)],
                arr->group3nums[static_cast<size_t>(i)], row[1]);
        }
    }
    const bool hide = hidezeroCheck->isChecked();
    const Tmosaic m = dims == 3 ? mosaicthreeway(t, gap, hide) : mosaictwoway(t, gap, hide, tablemode);

    const auto name = [](const TStringList& list, int k) {
        return k >= 1 && k <= static_cast<int>(list.size()) ? QString::fromStdString(list[static_cast<size_t>(k - 1)])
                                                            : QString();
    };
    // In a two-way table with groups, the second group column gives the strips and the first the
    // levels, matching the order passed to put above.
    const TStringList& stripnames = tablemode ? arr->colnames : arr->group2names;
    const TStringList& levelnames = tablemode ? arr->rownames : dims == 3 ? arr->group3names : arr->group1names;
    constexpr TAlphaColor black = 0xFF000000;
    for (const Tmosaictile& tile : m.tiles) {
        if (!tile.drawn)
            continue;
        addrect(g, 1, mosaiccolor(tile.level), false, tile.left, tile.top, tile.right, tile.bottom);
        QString text;
        if (givenRadio->isChecked())
            text = formatg(tile.count, 15);
        else if (percentRadio->isChecked())
            text = formatg(tile.count * 100 / m.total, 3);
        if (!text.isEmpty())
            addtext(g, 2, black, text, true, tile.left + (tile.right - tile.left) / 2 - 3,
                    tile.top - (tile.top - tile.bottom) / 2 + 1);
    }
    // Each name keeps to its own room: a strip name to its strip's width (the last one to the
    // picture's edge; both clear of the next strip's name by the 4 pixels that labels stand off
    // their anchors and the 3 that de-cluttering keeps free round an anchor), a level name turned
    // along its tile to the tile's height, a band name to its band's; a longer name ends in an
    // ellipsis.
    fitted.clear();
    for (size_t k = 0; k < m.labels.size(); ++k) {
        const Tmosaiclabel& label = m.labels[k];
        // Taken before the text is added, the size of the list is the index that the new text
        // gets.
        const size_t object = g->grobjects.size();
        if (label.kind == 0) {
            addtext(g, 1, black, name(stripnames, label.index), true, label.x, label.y);
            double next = 0;
            bool last = true;
            // Only the next strip name limits this one, so the search stops at the first; labels
            // of other kinds in between are passed over.
            for (size_t j = k + 1; j < m.labels.size() && last; ++j)
                if (m.labels[j].kind == 0) {
                    next = m.labels[j].x;
                    last = false;
                }
            const double x = label.x;
            // Positions are captured by value, as m is gone by the time of a rescale, and the
            // pixels come from the scale of the context passed in. A next name 20 units on, at 3
            // pixels a unit, leaves 20 * 3 - 12 = 48 pixels.
            fitted.push_back({object, g->grobjects.back()->text, [x, next, last](const grcontext* c) {
                                  const double W = c->bitmap->width();
                                  return last ? W - 10 - ((x - c->xscalestart) * c->scalex + plotleft(c))
                                              : (next - x) * c->scalex - 12;
                              }});
            continue;
        }
        // This limit stands for the first band's name and for a level without a labelled tile in
        // strip 1. Later bands take theirs from the nearest earlier band label, as the last match
        // in the loop wins.
        double top = m.ymax - 15;
        if (label.kind == 1) {
            addtextrot(g, 2, 0, black, name(levelnames, label.index), label.x, label.y);
            for (const Tmosaictile& tile : m.tiles)
                if (tile.labelled && tile.strip == 1 && tile.level == label.index)
                    top = tile.top + gap;
        } else {
            addtextrot(g, 1, 0, black, name(arr->group1names, label.index), label.x, label.y);
            for (size_t j = 0; j < k; ++j)
                if (m.labels[j].kind == 2)
                    top = m.labels[j].y - 1 - gap;
        }
        const double run = top - label.y;
        fitted.push_back(
            {object, g->grobjects.back()->text, [run](const grcontext* c) { return run * c->scaley - 2; }});
    }
    g->xscalestart = m.xmin;
    g->xscaleend = m.xmax;
    g->yscalestart = m.ymin;
    g->yscaleend = m.ymax;
    // The limits set just above change the scale, so it is computed again before fitnames measures
    // the names with it.
    updatescale(g);
    fitnames(g, fitted);
    PaintBox1->showplot();
}
