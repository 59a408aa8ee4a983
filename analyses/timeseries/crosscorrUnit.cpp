/*
 * Correlates two columns at the lags -cn to cn and shows the coefficients and p values in a plot
 * and a table. execute validates the selection, stores it, and lets crosscorr fill cvec and p,
 * which columnsplot and filltable then read with the same offset between entry and lag.
 */
#include "analyses/timeseries/crosscorrUnit.h"

#include <algorithm>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "analyses/timeseries/correlograms.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TcrosscorrForm::TcrosscorrForm(QWidget* owner)
    : TcorrelogramForm(owner, QStringLiteral("Cross correlation"), QStringLiteral("crosscorr.htm"),
                       QStringLiteral("p values")) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Positive lags:"), this));
    lagLabel = new QLabel(this);
    row->addWidget(lagLabel);
    row->addStretch(1);
    panel->addLayout(row);
    panel->addStretch(1);
}

void TcrosscorrForm::execute() {
    TcolumnsP c;
    if (!readcolumns(c, false))
        return;
    if (c->columnlist.size() != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        freecolumns(c);
        return;
    }
    // Data sit at 1 to nall, so a numeric vector needs at least nall + 1 elements.
    for (const TcolumnP& col : c->columnlist)
        // A "String" column holds no numbers.
        if (col->vec.size() <= static_cast<size_t>(col->nall) || col->n < 5) {
            showerror(QStringLiteral("Need at least five values"));
            freecolumns(c);
            return;
        }
    columns = std::move(c);
    // These pointers refer to objects held by columns and are renewed whenever it is replaced.
    col1 = columns->columnlist[0].get();
    col2 = columns->columnlist[1].get();
    n1 = col1->nall;
    n2 = col2->nall;
    // The longer series sets the range: 20 and 9 values give cn = 10, hence 21 lags and 22 table
    // rows.
    cn = std::max(n1, n2) / 2;
    crosscorr(col1->vec, col2->vec, n1, n2, cvec, cn, p);
    columnsplot();
    filltable();
    lagLabel->setText(QString::fromStdString(col2->name) + QStringLiteral(" leads"));
    show();
}

void TcrosscorrForm::columnsplot() {
    if (!columns)
        return;
    grcontext* grc = startcorrelogram(QStringLiteral("Correlation"));
    // Starting at -cn puts entry 1 at the most negative lag and entry cn + 1 at lag 0.
    addcorrelogram(cvec, -cn, 0xFF0000FF, 0xFF0000FF, 0xFF000000, 1, 1);
    if (confCheck->isChecked())
        addindexline(grc, p, -cn, 0xFFFF0000, TStrokeDash::Solid, false);
    autoscale(grc, false, true);
    // Applied after autoscale, which sets these limits; the axis can only be narrowed here, to the
    // range a correlation can take.
    grc->yscalestart = std::max(grc->yscalestart, -1.0);
    grc->yscaleend = std::min(grc->yscaleend, 1.0);
    PaintBox1->showplot();
}

void TcrosscorrForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(2 * cn + 2);
    TMSFMXGrid1->setcolcount(3);
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Lag"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Correlation"));
    TMSFMXGrid1->setcell(2, 0, QStringLiteral("p"));
    for (int e = 1; e <= 2 * cn + 1; ++e) {
        TMSFMXGrid1->setcell(0, e, QString::number(e - cn - 1));
        TMSFMXGrid1->setcell(1, e, formatg(cvec[static_cast<size_t>(e)], 5));
        TMSFMXGrid1->setcell(2, e, formatg(p[static_cast<size_t>(e)], 5));
    }
    TMSFMXGrid1->endupdate();
}
