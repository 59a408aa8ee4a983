/*
 * Computes the autocorrelation of one or more columns, each up to half its own length, and shows
 * the curves together with a confidence band and a table. execute reads a selection and hands it
 * to compute, which checks all columns before it replaces any stored result, then fills the
 * matrices and calls columnsplot and filltable. Both matrices are padded to the longest column, so
 * clengths tells where the real values of a column end.
 */
#include "analyses/timeseries/autocorrUnit.h"

#include <algorithm>

#include <QCheckBox>

#include "analyses/timeseries/correlograms.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TautocorrForm::TautocorrForm(QWidget* owner)
    : TcorrelogramForm(owner, QStringLiteral("Autocorrelation"), QStringLiteral("autocorr.htm"),
                       QStringLiteral("95% confidence")) {
    panel->addStretch(1);
}

void TautocorrForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (compute(c))
        show();
}

bool TautocorrForm::compute(TcolumnsP& selection) {
    err = false;
    const int k = static_cast<int>(selection->columnlist.size());
    // Lengths are gathered in locals, so a column that fails halfway through the loop leaves
    // clengths and cmax as they were.
    TarrayI lengths(static_cast<size_t>(k) + 1, 0);
    int most = 0;
    for (int i = 1; i <= k; ++i) {
        const Tcolumn& col = *selection->columnlist[static_cast<size_t>(i - 1)];
        // A "String" column holds no numbers: no variance either.
        if (col.vec.size() <= static_cast<size_t>(col.nall) || vecvar(col.vec) == 0) {
            showerror(QStringLiteral("Zero variance in column"));
            err = true;
            return false;
        }
        lengths[static_cast<size_t>(i)] = col.nall / 2;
        most = std::max(most, col.nall / 2);
    }
    // Ownership passes here, after the last check; selection must not be used below this line.
    columns = std::move(selection);
    clengths = std::move(lengths);
    cmax = most;
    // Columns of 20 and 9 values give lengths 10 and 4 and cmax = 10. The second column then keeps
    // 0 in rows 5 to 10, and the table shows those zeros.
    cvec2.assign(static_cast<size_t>(cmax) + 1, TarrayD(static_cast<size_t>(k) + 1, 0.0));
    confvec2 = cvec2;
    TarrayD r;
    for (int i = 1; i <= k; ++i) {
        const Tcolumn& col = *columns->columnlist[static_cast<size_t>(i - 1)];
        const int L = clengths[static_cast<size_t>(i)];
        autocorr(col.vec, col.nall, r, L);
        for (int j = 1; j <= L; ++j) {
            cvec2[static_cast<size_t>(j)][static_cast<size_t>(i)] = r[static_cast<size_t>(j)];
            confvec2[static_cast<size_t>(j)][static_cast<size_t>(i)] = autocorrband(L, j - 1);
        }
    }
    columnsplot();
    filltable();
    return true;
}

void TautocorrForm::columnsplot() {
    if (!columns)
        return;
    TAlphaColor colours[24];
    defaultcolors(colours);
    grcontext* grc = startcorrelogram(QStringLiteral("Correlation"));
    const int k = static_cast<int>(columns->columnlist.size());
    grc->legend = k > 1;
    grc->legendstringlist = std::make_unique<QStringList>();
    // The colours count from 1 with entry 0 unused, while the names in the string list count from
    // 0. Column 25 gets the first colour again, since 24 % 24 is 0.
    grc->legendcolors.assign(static_cast<size_t>(k) + 1, 0);
    for (int i = 1; i <= k; ++i) {
        grc->legendstringlist->append(QString::fromStdString(columns->columnlist[static_cast<size_t>(i - 1)]->name));
        grc->legendcolors[static_cast<size_t>(i)] = colours[(i - 1) % 24];
    }
    // Copies one matrix column into a vector cut to that column's own length, so the padding is
    // not drawn. A sign of -1 mirrors the band to give its lower edge.
    const auto columnof = [&](const TarrayDD& m, int i, double sign) {
        const int L = clengths[static_cast<size_t>(i)];
        TarrayD y(static_cast<size_t>(L) + 1, 0.0);
        for (int j = 1; j <= L; ++j)
            y[static_cast<size_t>(j)] = sign * m[static_cast<size_t>(j)][static_cast<size_t>(i)];
        return y;
    };
    for (int i = 1; i <= k; ++i) {
        const TAlphaColor colour = colours[(i - 1) % 24];
        addcorrelogram(columnof(cvec2, i, 1), 0, colour, colour, colour, i, k);
    }
    if (confCheck->isChecked())
        for (int i = 1; i <= k; ++i) {
            addindexline(grc, columnof(confvec2, i, 1), 0, 0xFF008000, TStrokeDash::Dash, false);
            addindexline(grc, columnof(confvec2, i, -1), 0, 0xFF008000, TStrokeDash::Dash, false);
        }
    // Scaling comes after the curves and the band have been added, so that they are all in the
    // graph by then.
    autoscale(grc, false, true);
    PaintBox1->showplot();
}

void TautocorrForm::filltable() {
    const int k = static_cast<int>(columns->columnlist.size());
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(cmax + 1);
    // Column i fills the grid columns 2i - 1 and 2i beside the lag; two series need five grid
    // columns, the second one using 3 and 4.
    TMSFMXGrid1->setcolcount(2 * k + 1);
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Lag"));
    for (int i = 1; i <= k; ++i) {
        TMSFMXGrid1->setcell(2 * i - 1, 0, QStringLiteral("Correlation"));
        TMSFMXGrid1->setcell(2 * i, 0, QStringLiteral("Confidence"));
    }
    for (int j = 1; j <= cmax; ++j) {
        TMSFMXGrid1->setcell(0, j, QString::number(j - 1));
        for (int i = 1; i <= k; ++i) {
            TMSFMXGrid1->setcell(2 * i - 1, j, formatg(cvec2[static_cast<size_t>(j)][static_cast<size_t>(i)], 5));
            TMSFMXGrid1->setcell(2 * i, j, formatg(confvec2[static_cast<size_t>(j)][static_cast<size_t>(i)], 5));
        }
    }
    TMSFMXGrid1->endupdate();
}
