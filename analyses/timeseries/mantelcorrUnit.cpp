/*
 * Reads a block of samples, builds their similarity matrix and shows it as correlogram, spectrum
 * and scalogram. execute installs the block in arr, M and N; compute then derives cmat, r, specy
 * and w2 from it and refreshes the plots and tables. Choosing another index reruns compute on the
 * block already held. The order inside compute matters, since the spectrum needs r and both the
 * correlogram and the scalogram need cmat.
 */
#include "analyses/timeseries/mantelcorrUnit.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "analyses/timeseries/mantelcorr.h"
#include "app/graphpane.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/distanceindex.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TmantelcorrForm::TmantelcorrForm(QWidget* owner)
    : TcorrelogramForm(owner, QStringLiteral("Mantel correlogram"), QStringLiteral("mantelcorr.htm"), QString()) {
    panel->addWidget(new QLabel(QStringLiteral("Similarity index"), this));
    corrCombo = new QComboBox(this);
    for (const std::string& name : indexlistnames(Tindexlist::correlogram))
        corrCombo->addItem(QString::fromStdString(name));
    panel->addWidget(corrCombo);
    panel->addStretch(1);
    PaintBox2 = addgraphpane(TabControl1, QStringLiteral("Spectrum"), 419, 380);
    TMSFMXGrid2 = new TresultGrid(TabControl1);
    TMSFMXGrid2->setfixed(0, 1);
    TabControl1->addTab(TMSFMXGrid2, QStringLiteral("Numbers"));
    PaintBox3 = addgraphpane(TabControl1, QStringLiteral("Scalogram"), 419, 380);
    // Connected after the combo is filled, and guarded by arr, so a choice made before a block is
    // read computes nothing.
    connect(corrCombo, &QComboBox::currentIndexChanged, this, [this] {
        if (arr)
            compute();
    });
}

void TmantelcorrForm::execute() {
    TmyarrayP a;
    if (!readarray(a, false))
        return;
    if (a->numrows < 2 || a->numcolumns < 2) {
        showerror(QStringLiteral("At least 2 rows and 2 columns required"));
        freearray(a);
        return;
    }
    // compute works on the members arr, M and N, so the new block has to be installed before it is
    // known to succeed. The old one is held here to be put back on failure.
    TmyarrayP old = std::move(arr);
    arr = std::move(a);
    M = arr->numrows;
    N = arr->numcolumns;
    if (!compute()) {
        // The index failed on the new block (its message shown): nothing new to show.
        arr = std::move(old);
        // On a first run there is no old block: arr is null again, which keeps the combo handler
        // from computing.
        if (arr) {
            M = arr->numrows;
            N = arr->numcolumns;
        }
        return;
    }
    show();
}

// The similarities go into a local matrix that replaces cmat only on success. After a failure
// cmat, r, specy and w2 still belong together and match the plots on view.
bool TmantelcorrForm::compute() {
    errflag = 0;
    TarrayDD sim;
    Tindexoptions options; // quiet = false: the builder shows its own message
    indexsimilarity(indexatposition(Tindexlist::correlogram, corrCombo->currentIndex()), arr->arr, sim, M, N, errflag,
                    options);
    if (errflag != 0)
        return false;
    cmat = std::move(sim);
    mantelcorrelogram(cmat, M, r);
    columnsplot();
    filltable();
    computespec();
    computearch();
    return true;
}

void TmantelcorrForm::columnsplot() {
    // r stays empty until the first successful compute.
    if (r.empty())
        return;
    grcontext* grc = startcorrelogram(QStringLiteral("Mean similarity"));
    addcorrelogram(r, 0, 0xFF0000FF, 0xFF0000FF, 0xFF0000FF, 1, 1);
    autoscale(grc, false, true);
    PaintBox1->showplot();
}

namespace {

QString mantelnumber(double v) { return v == MISSING ? QStringLiteral("?") : formatg(v, 5); }

} // namespace

void TmantelcorrForm::filltable() {
    TMSFMXGrid1->beginupdate();
    // One header row plus the lags 0 to M / 2: with M = 10 that is 7 rows, and row e shows lag e -
    // 1.
    TMSFMXGrid1->setrowcount(M / 2 + 2);
    TMSFMXGrid1->setcolcount(2);
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Lag"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("Similarity"));
    for (int e = 1; e <= M / 2 + 1; ++e) {
        TMSFMXGrid1->setcell(0, e, QString::number(e - 1));
        TMSFMXGrid1->setcell(1, e, mantelnumber(r[static_cast<size_t>(e)]));
    }
    TMSFMXGrid1->endupdate();
}

void TmantelcorrForm::computespec() {
    // K counts the lags including lag 0, which is the length of r without its filler entry. With M
    // = 10, K is 6 and the spectrum has the frequency indices 0 to 4.
    correlogramspectrum(r, M / 2 + 1, specy);
    redrawspec();
    specfilltable();
}

void TmantelcorrForm::redrawspec() {
    // The axis settings are applied only when startplot returns true; the scale and the curve are
    // renewed on each call.
    if (PaintBox2->startplot()) {
        grcontext* g = PaintBox2->grc;
        g->axes = true;
        g->xlabels = false;
        g->xlabeltext = QStringLiteral("Frequency");
        g->ylabeltext = QStringLiteral("Power");
    }
    grcontext* grc = PaintBox2->grc;
    updatescale(grc);
    addindexline(grc, specy, 0, 0xFF0000FF, TStrokeDash::Solid, false);
    autoscale(grc, false, true);
    PaintBox2->showplot();
}

void TmantelcorrForm::specfilltable() {
    const int K = M / 2 + 1;
    TMSFMXGrid2->beginupdate();
    // The spectrum has K - 1 values, so K rows include the header. These values are never MISSING
    // and need no "?" handling, unlike the correlogram table.
    TMSFMXGrid2->setrowcount(K);
    TMSFMXGrid2->setcolcount(2);
    TMSFMXGrid2->clear();
    TMSFMXGrid2->setcell(0, 0, QStringLiteral("Frequency"));
    TMSFMXGrid2->setcell(1, 0, QStringLiteral("Power"));
    for (int e = 1; e <= K - 1; ++e) {
        TMSFMXGrid2->setcell(0, e, QString::number(e - 1));
        TMSFMXGrid2->setcell(1, e, formatg(specy[static_cast<size_t>(e)], 5));
    }
    TMSFMXGrid2->endupdate();
}

void TmantelcorrForm::computearch() {
    similarityscalogram(cmat, M, w2, minsim, maxsim);
    redrawarch();
}

void TmantelcorrForm::redrawarch() {
    if (PaintBox3->startplot()) {
        grcontext* g = PaintBox3->grc;
        g->axes = true;
        g->xlabels = false;
        g->xlabeltext = QStringLiteral("Position");
        g->ylabeltext = QStringLiteral("Distance");
        g->negativey = true;
    }
    grcontext* grc = PaintBox3->grc;
    // The matrix is laid out below zero, with y running from -M to 0, and the axis scales set
    // below must keep to the same limits. They come from M directly instead of from autoscale.
    addmatrix(grc, w2, 0, 0, false, 0, -M, M, 0);
    grc->colorscale = true;
    // The colour limits are those of the unsmoothed similarities. Smoothed cells are weighted
    // means of such values, so they stay within these limits apart from rounding.
    grc->colorscalemin = minsim;
    grc->colorscalemax = maxsim;
    grc->xscalestart = 0;
    grc->xscaleend = M;
    grc->yscalestart = -M;
    grc->yscaleend = 0;
    PaintBox3->showplot();
}
