/*
 * Runs the correlogram window from selected columns to plot and table. execute has moranprepare
 * pack and centre the data, then calcbins sorts the point pairs into distance classes, and
 * columnsplot and fillgrid show the result. The last two only read the shared points and bins, so
 * calcbins has to run before them whenever the data or the class count changes. An edit of the
 * class count reuses the stored points without reading the columns again.
 */
#include "analyses/spatial/spatautocorrUnit.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>

#include "analyses/spatial/pointsz.h"
#include "app/graphpane.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TspatautocorrForm::TspatautocorrForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Spatial autocorrelation"), QStringLiteral("spatautocorr.htm")) {
    buildtabs();
    addgraphtab(QStringLiteral("Plot"), 381, 345, true);
    TMSFMXGrid1 = new TresultGrid(TabControl1);
    TMSFMXGrid1->setfixed(0, 1);
    TMSFMXGrid1->horizontalHeader()->setDefaultSectionSize(100);
    addgridtab(QStringLiteral("Numbers"), TMSFMXGrid1);

    critCheck = addcheck(QStringLiteral("p<0.05 critical level"), false);
    addlabel(QStringLiteral("Bins:"));
    TMSFMXEdit1 = new QLineEdit(QStringLiteral("10"), Panel2);
    addoption(TMSFMXEdit1);
    const auto radios =
        addradios(QStringLiteral("Plot"), {QStringLiteral("Moran's I"), QStringLiteral("Distance counts")}, 0,
                  Tradioredraw::Checked);
    moranRadio = radios[0];
    countsRadio = radios[1];
    // points.n stays 0 until execute has accepted data, so an edit made before that computes
    // nothing. A refused text leaves before the redraw, so plot and table still agree with the old
    // bins.
    connect(TMSFMXEdit1, &QLineEdit::editingFinished, this, [this] {
        if (!points.n || !calcbins())
            return;
        columnsplot();
        fillgrid();
    });
    resize(560, 430);
}

void TspatautocorrForm::execute() {
    TmyarrayP a;
    if (!readarray(a, false))
        return;
    if (a->numcolumns != 3) {
        showerror(QStringLiteral("Three columns must be selected"));
        freearray(a);
        return;
    }
    const int rows = a->numrows;
    TarrayD x, y, z;
    xyzcolumns(*a, x, y, z);
    Tmoranpoints fresh;
    TarrayI packed;
    // The result goes into a local, not into points, so refused data leave the window's earlier
    // points, plot and table intact.
    const std::string refusal = moranprepare(x, y, z, rows, fresh, packed);
    if (!refusal.empty()) {
        showerror(QString::fromStdString(refusal));
        freearray(a);
        return;
    }
    // Checked first so that a Bins text that is not a number leaves the earlier data in place.
    int32_t k = 0;
    if (!readbins(k)) {
        freearray(a);
        return;
    }
    arr = std::move(a);
    points = std::move(fresh);
    // Must follow the move, because moranbins works on the member points. The text was accepted by
    // readbins just above, so the result is not tested again.
    calcbins();
    columnsplot();
    fillgrid();
    show();
}

bool TspatautocorrForm::readbins(int32_t& k) {
    if (!readinteger(TMSFMXEdit1->text(), k))
        return false;
    // Only the upper limit is tested here: 0 or a negative count passes and moranbins turns it
    // into one class.
    if (k > spatialmaxbins) {
        showerror(QStringLiteral("Too many bins (at most %1)").arg(spatialmaxbins));
        return false;
    }
    return true;
}

bool TspatautocorrForm::calcbins() {
    int32_t k = 0;
    if (!readbins(k))
        return false;
    moranbins(points, k, bins);
    return true;
}

void TspatautocorrForm::columnsplot() {
    if (!points.n)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
    }
    grcontext* g = PaintBox1->grc;
    const bool moran = moranRadio->isChecked();
    g->ylabeltext = moran ? QStringLiteral("Moran I") : QStringLiteral("Number of point pairs");
    updatescale(g);
    g->xlabels = false;
    // Empty classes hold the missing value in the mean distance and are skipped by the adders.
    if (moran) {
        adddots(g, bins.bindvec, bins.binsvec, 0xFF000000, false);
        if (critCheck->isChecked())
            addpolyline(g, bins.bindvec, bins.bincrit, 1, 0xFFFF0000, TStrokeDash::Dash, false);
    } else
        adddots(g, bins.bindvec, bins.binNvec, 0xFF0000FF, false);
    autoscale(g, true, true);
    g->xscalestart = 0;
    if (!moran)
        g->yscalestart = 0;
    PaintBox1->showplot();
}

void TspatautocorrForm::fillgrid() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(4);
    // One row more than there are classes: row 0 holds the headings, so class d stands in row d.
    TMSFMXGrid1->setrowcount(bins.numbins + 1);
    const QString heads[] = {QStringLiteral("Lag class"), QStringLiteral("Average dist."), QStringLiteral("Moran I"),
                             QStringLiteral("p<0.05 critical")};
    for (int c = 0; c < 4; ++c)
        TMSFMXGrid1->setcell(c, 0, heads[c]);
    for (int d = 1; d <= bins.numbins; ++d) {
        const auto k = static_cast<size_t>(d);
        TMSFMXGrid1->setcell(0, d, QString::number(d));
        // The means of an empty class hold the missing value, so zeros are written instead of
        // formatting them.
        if (bins.binNvec[k] == 0) {
            for (int c = 1; c < 4; ++c)
                TMSFMXGrid1->setcell(c, d, QStringLiteral("0"));
            continue;
        }
        TMSFMXGrid1->setcell(1, d, formatg(bins.bindvec[k], 5));
        TMSFMXGrid1->setcell(2, d, formatg(bins.binsvec[k], 5));
        // No critical value where the variance came out negative (rounding): an empty cell.
        if (!ismissing(bins.bincrit[k]))
            TMSFMXGrid1->setcell(3, d, formatg(bins.bincrit[k], 5));
    }
    TMSFMXGrid1->endupdate();
}
