/*
 * Loads a point pattern, computes its kernel density on a grid in a background task, and shows the
 * result as a map and a table. Loading sets the points, their hull, the gridding square and a
 * suggested radius; pressing Compute copies the settings into fields and starts the task, whose
 * completion step draws and lists the grid. The task works on those same fields, so loading and
 * computing are refused while processing is set. The flag computed tells whether the grid holds a
 * complete result that may be drawn.
 */
#include "analyses/spatial/kerneldens2dUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "analyses/spatial/spatialmap.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/geometry.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

Tkerneldens2dForm::Tkerneldens2dForm(QWidget* owner)
    : TpointtaskForm(owner, QStringLiteral("Kernel density map"), QStringLiteral("kerneldens2d.htm")) {
    buildplotandnumbers(360, 380, 8, 80);
    // No heading rows or columns: the table holds densities only, from cell (0, 0).
    TMSFMXGrid1->setfixed(0, 0);
    functionCombo =
        addcombo(QStringLiteral("Kernel function"), {QStringLiteral("Gaussian"), QStringLiteral("Paraboloid"),
                                                     QStringLiteral("Triangular"), QStringLiteral("Uniform")});
    // The kernel, radius and grid size take effect at the next Compute.
    disconnect(functionCombo, nullptr, this, nullptr);
    radiusEdit = addedit(QStringLiteral("Radius:"), QStringLiteral("0"));
    auto numberbox = [this](const QString& label) {
        addlabel(label);
        auto* box = new QSpinBox(Panel2);
        // The minimum of 10 also keeps the divisors columns - 1 and rows - 1 in kerneldens above
        // zero.
        box->setRange(10, 1000);
        box->setValue(100);
        addoption(box);
        return box;
    };
    columnNumberBox = numberbox(QStringLiteral("Columns:"));
    rowNumberBox = numberbox(QStringLiteral("Rows:"));
    addcomputebutton([this] { computeButtonClick(); });
    dataCheck = addcheck(QStringLiteral("Data points"), false);
    labelsCheck = addcheck(QStringLiteral("Labels"), false);
    convexhullCheck = addcheck(QStringLiteral("Convex hulls"), false);
    contourCheck = addcheck(QStringLiteral("Contours"), false);
    cropCheck = addcheck(QStringLiteral("Crop to points"), false);
    resize(560, 520);
}

Tkerneldens2dForm::~Tkerneldens2dForm() { stoptask(); }

void Tkerneldens2dForm::execute() {
    if (processing)
        return;
    // The points are read into a local set first, so a refused selection leaves the window's
    // present data untouched.
    Tpointset fresh;
    if (!readpoints(fresh))
        return;
    // From here the old grid no longer belongs to the points; columnsplot draws nothing until the
    // next Compute succeeds.
    computed = false;
    columns = std::move(fresh.columns);
    arrx = std::move(fresh.x);
    arry = std::move(fresh.y);
    arrrows = std::move(fresh.rows);
    arrM = fresh.n;
    PaintBox1->bitmap.fill(Qt::white);
    PaintBox1->update();
    const Tpointrect b = boundingrect(arrx, arry, arrM);
    // The suggested radius is a twentieth of the points' width: 40 wide gives 2. Points that all
    // share one x give 0, which Compute refuses until a positive radius is typed.
    radius = b.width() / 20;
    radiusEdit->setText(formatg(radius, 4));
    square = densitysquare(arrx, arry, arrM);
    convexhull(arrx, arry, convexx, convexy);
    show();
}

void Tkerneldens2dForm::computeButtonClick() {
    if (processing || arrM < 2)
        return;
    const int rows = rowNumberBox->value(), cols = columnNumberBox->value();
    const auto k = static_cast<Tdensitykernel>(functionCombo->currentIndex());
    double typed = 0;
    // Written as !(typed > 0) so that a NaN is refused as well. The check comes before any field
    // is changed, so a refused radius keeps the earlier result.
    if (!parsedecimal(radiusEdit->text().trimmed(), typed) || !(typed > 0)) {
        showerror(QStringLiteral("Invalid value for radius"));
        return;
    }
    radius = typed;
    kernel = k;
    gridrows = rows;
    gridcols = cols;
    // One extra row and column, because nodes count from 1. The full size is needed before the
    // start, since kerneldens writes into the rows in place and does not resize them.
    grid.assign(static_cast<size_t>(rows) + 1, TarrayD(static_cast<size_t>(cols) + 1, 0.0));
    starttask(
        [this] {
            kerneldens(
                arrx, arry, arrM, square, radius, kernel, gridrows, gridcols, grid,
                [this](int percent) { progress(percent); }, [this] { return cancelled(); });
        },
        [this](bool ok) {
            computed = ok;
            if (!ok) {
                // An unfinished grid may be filled for some rows only, so it is dropped rather
                // than drawn.
                grid.clear();
                return;
            }
            columnsplot();
            filltable();
        });
}

void Tkerneldens2dForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setcolcount(gridcols);
    TMSFMXGrid1->setrowcount(gridrows);
    // The grid counts from 1 and the table from 0: the top left node grid[1][1] goes to cell (0,
    // 0).
    for (int r = 1; r <= gridrows; ++r)
        for (int c = 1; c <= gridcols; ++c)
            TMSFMXGrid1->setcell(c - 1, r - 1, formatg(grid[static_cast<size_t>(r)][static_cast<size_t>(c)], 15));
    TMSFMXGrid1->endupdate();
}

void Tkerneldens2dForm::columnsplot() {
    // While the task runs it is still writing the grid, so a redraw asked for in that time is
    // ignored.
    if (processing || !computed)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    grc->xlabels = false;
    addgridmap(grc, grid, cropCheck->isChecked(), contourCheck->isChecked(), convexx, convexy, square.minx, square.miny,
               square.maxx, square.maxy);
    if (dataCheck->isChecked())
        adddots(grc, arrx, arry, grc->colorscheme == 1 ? 0xFFFF0000 : 0xFF000000, false);
    // Labels, groups and colours of the rows the points came from.
    QStringList labels;
    TarrayI groups(static_cast<size_t>(arrM) + 1, 0);
    TarrayCol colours(static_cast<size_t>(arrM) + 1, 0xFF000000);
    const QStringList names = qlist(columns->rownames);
    // Rows count from 1, as do the group and colour arrays, but names counts from 0: a point from
    // row 3 takes names[2] and group1nums[3]. Each lookup is bounded, leaving an empty label,
    // group 0 or black where there is no entry. A label is appended even when empty, or the labels
    // of later points would shift.
    for (int i = 1; i <= arrM; ++i) {
        const int row = arrrows[static_cast<size_t>(i)];
        labels << (row - 1 < names.size() ? names[row - 1] : QString());
        if (row < static_cast<int>(columns->group1nums.size()))
            groups[static_cast<size_t>(i)] = columns->group1nums[static_cast<size_t>(row)];
        if (row < static_cast<int>(columns->rowcolors.size()))
            colours[static_cast<size_t>(i)] = columns->rowcolors[static_cast<size_t>(row)];
    }
    addlabels(grc, arrx, arry, grc->colorscheme == 0 ? 0xFF000000 : 0xFFFF0000, labels, labelsCheck->isChecked(),
              false);
    if (convexhullCheck->isChecked())
        addconvexhulls(grc, arrx, arry, groups, columns->numgroups1, colours, false);
    // The axes span exactly the square the density was computed on, so the map fills the plot and
    // the points lie at their true places on it.
    grc->xscalestart = square.minx;
    grc->xscaleend = square.maxx;
    grc->yscalestart = square.miny;
    grc->yscaleend = square.maxy;
    PaintBox1->showplot();
}
