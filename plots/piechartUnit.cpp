#include "plots/piechartUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>

#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphshapes.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "plots/plotcalc.h"

TAlphaColor partcolor(int k) {
    static constexpr TAlphaColor table[9] = {0xFF808080, 0xFF0000FF, 0xFFFFA500, 0xFF90EE90, 0xFFFFC0CB,
                                             0xFFA52A2A, 0xFF800080, 0xFFFFFF00, 0xFFFF0000};
    return table[((k - 1) % 9 + 9) % 9];
}

TpiechartForm::TpiechartForm(QWidget* owner) : TplotForm(owner, QStringLiteral("Pie chart")) {
    // The paint box at the top, as high as the window sets it.
    auto* row = static_cast<QHBoxLayout*>(Layout1->layout());
    auto* left = new QWidget(Layout1);
    auto* column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    PaintBox1 = addgraphpane(column, 385, 405);
    PaintBox1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    PaintBox1->setFixedHeight(405);
    column->addStretch(1);
    row->addWidget(left, 1);
    buildpanel(row);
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
    columns = std::move(fresh);
    {
        const QSignalBlocker quiet(explodeCombo);
        explodeCombo->clear();
        explodeCombo->addItem(QStringLiteral("None"));
        const int nall = columns->columnlist[0]->nall;
        for (int q = 0; q < nall && q < static_cast<int>(columns->rownames.size()); ++q)
            explodeCombo->addItem(QString::fromStdString(columns->rownames[static_cast<size_t>(q)]));
        explodeCombo->setCurrentIndex(0);
    }
    columnsplot();
    show();
    // The paint box's width is known once the window is laid out.
    FormResize();
}

void TpiechartForm::resizeEvent(QResizeEvent* event) {
    TplotForm::resizeEvent(event);
    FormResize();
}

void TpiechartForm::FormResize() {
    if (!columns)
        return;
    const int n = columns->numcolumns;
    if (n < 1 || n > 5)
        return;
    static constexpr int c[6] = {0, 20, 81, 103, 111, 115};
    const int w = PaintBox1->width();
    PaintBox1->setFixedHeight(w * 360 / (400 * n - 40) + c[n]);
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
    g->xscalestart = -180;
    g->xscaleend = 400.0 * n - 220;
    g->yscalestart = -180;
    g->yscaleend = 180;
    updatescale(g);
    g->legend = legendCheck->isChecked();
    if (g->legend) {
        g->legendstringlist = std::make_unique<QStringList>(qlist(columns->rownames));
        g->legendcolors.assign(static_cast<size_t>(columns->numrows) + 1, 0);
        for (int q = 1; q <= columns->numrows; ++q)
            g->legendcolors[static_cast<size_t>(q)] = partcolor(q);
    }
    constexpr TAlphaColor black = 0xFF000000;
    const int exploded = explodeCombo->currentIndex(); // 0: none, otherwise the row
    for (int r = 1; r <= n; ++r) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(r - 1)];
        const double centre = 400.0 * (r - 1);
        if (n > 1)
            addtextcenter(g, 1, black, QString::fromStdString(col.name), true, centre, 165);
        const TarrayD v = columnvalues(col);
        for (const Tslice& s : pieslices(v, col.nall)) {
            const bool out = explodeCheck->isChecked() || s.row == exploded;
            const double dx = out ? 15 * std::cos(s.mid) : 0, dy = out ? 15 * std::sin(s.mid) : 0;
            const double cx = centre + dx;
            addsector(g, 1, partcolor(s.row), TStrokeDash::Solid, false, false, s.a1, s.a2, 100, cx, dy);
            if (rowlabelsCheck->isChecked()) {
                const QString name = s.row - 1 < static_cast<int>(columns->rownames.size())
                                         ? QString::fromStdString(columns->rownames[static_cast<size_t>(s.row - 1)])
                                         : QString();
                const double tx = cx + 120 * std::cos(s.mid), ty = dy + 120 * std::sin(s.mid);
                if (s.mid < M_PI / 2 || s.mid > 3 * M_PI / 2)
                    addtext(g, 1, black, QStringLiteral(" ") + name, true, tx, ty);
                else
                    addtextright(g, 1, black, name + QStringLiteral("  "), true, tx, ty);
                addline(g, 1, black, TStrokeDash::Solid, cx + 105 * std::cos(s.mid), dy + 105 * std::sin(s.mid), tx, ty,
                        -1);
            }
        }
        if (doughCheck->isChecked())
            addbubble(g, black, 0xFFFFFFFF, false, centre, 0, 50, 0);
    }
    PaintBox1->showplot();
}
