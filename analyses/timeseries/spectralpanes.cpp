/*
 * Builds the panel labels and the number grid that the spectral windows have in common, and turns
 * a selection into a series ready for a spectrum. One reader closes the gaps up, the other fills
 * them and removes the trend, which keeps the positions evenly spaced. Both hand over their array
 * only when nothing was refused, so the caller's earlier array otherwise stays as it was.
 */
#include "analyses/timeseries/spectralpanes.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/lomb.h"
#include "analyses/timeseries/seriespanes.h"
#include "numlib/fft.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

QLabel* addvaluelabel(QWidget* owner, QVBoxLayout* panel, const QString& caption) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(caption, owner));
    auto* value = new QLabel(QStringLiteral("-"), owner);
    value->setMinimumWidth(70);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(value, 1);
    panel->addLayout(row);
    return value;
}

TresultGrid* addnumberstab(QTabWidget* tabs, int cols, int width) {
    auto* grid = new TresultGrid(tabs);
    grid->setfixed(0, 1);
    grid->setcolcount(cols);
    grid->setrowcount(1);
    // The default size serves columns added later, as when the short-time Fourier window widens
    // its grid to one per position; the loop sets those present now.
    grid->horizontalHeader()->setDefaultSectionSize(width);
    for (int c = 0; c < cols; ++c)
        grid->setcolwidth(c, width);
    tabs->addTab(grid, QStringLiteral("Numbers"));
    return grid;
}

bool readpresentseries(TcolumnsP& read, TarrayD& values) {
    TcolumnsP columns;
    Tcolumn* col = nullptr;
    if (!readseriescolumn(read, 0, columns, col))
        return false;
    values = presentvalues(*col);
    return true;
}

bool readfilledseries(TcolumnsP& read, int minimum, TarrayD& vec, int& N) {
    if (!checkonecolumn(read, minimum, QStringLiteral("At least %1 values must be given").arg(minimum), true))
        return false;
    const Tcolumn& col = *read->columnlist[0];
    N = col.nall;
    // Slot 0 is copied along to keep the count from 1. The copy must precede freecolumns, because
    // col refers into read.
    TarrayD v(col.vec.begin(), col.vec.begin() + N + 1);
    freecolumns(read);
    interpolatemissing(v);
    TarrayD positions(v.size());
    // The gaps are filled by now, so no missing marker enters the scale or the fit. For 2, 4, 6
    // the scale is 6 and the line leaves only zeros or rounding.
    double scale = 0;
    for (size_t i = 1; i < positions.size(); ++i) {
        positions[i] = static_cast<double>(i);
        scale = std::max(scale, std::abs(v[i]));
    }
    detrend(positions, v, N);
    // A constant or a straight line leaves zeros or rounding, whose powers would be noise.
    if (flatseries(v, N, scale)) {
        showerror(QStringLiteral("The series has no variance after detrending"));
        return false;
    }
    vec = std::move(v);
    return true;
}
