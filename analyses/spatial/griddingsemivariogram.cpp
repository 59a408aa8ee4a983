// The Semivariogram tab of the gridding window: the binned semivariogram of the residuals (or the
// distance counts) with the chosen model, and the least-squares search of "Optimize".

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "analyses/spatial/griddingUnit.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/numberformat.h"

// Bins the point pairs in dvec and svec afresh at every draw, so bindvec, binsvec and bincounts
// follow the current numbins and maxxsemi. Optimize fits the bins that the last draw left here.
void TgriddingForm::semicolumnsplot() {
    if (!points.arrM)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
    }
    grcontext* g = PaintBox1->grc;
    const bool semivariogram = semiRadio->isChecked();
    // Set at every draw, since it follows the radio buttons.
    g->ylabeltext = semivariogram ? QStringLiteral("Variance") : QStringLiteral("Number of point pairs");
    updatescale(g);
    g->xlabels = false;
    semi.model = modelCombo->currentIndex();
    variogrambins(dvec, svec, numbins, maxxsemi, bindvec, binsvec, bincounts);
    if (semivariogram) {
        // The model curve is 100 straight pieces from 0 to exactly maxxsemi: with maxxsemi 50 each
        // piece spans 0.5, the first running from 0 to 0.5.
        for (int s = 0; s < 100; ++s) {
            const double h0 = s * maxxsemi / 100, h1 = (s + 1) * maxxsemi / 100;
            addline(g, 1, 0xFFFF0000, TStrokeDash::Solid, h0, variogrammodel(semi, h0), h1, variogrammodel(semi, h1),
                    -1);
        }
        adddots(g, bindvec, binsvec, 0xFF0000FF, false);
    } else {
        double start = 0, end = maxxsemi;
        addhistogram(g, dvec, 0, 1, 0xFF0000FF, numbins, start, end, false, false, false, false, false);
    }
    r2Label->setText(formatg(variogramsserror(semi, bindvec, binsvec, numbins), 5));
    autoscale(g, true, true);
    // Must follow autoscale, which would otherwise choose the start of both axes.
    g->xscalestart = 0;
    g->yscalestart = 0;
    PaintBox1->showplot();
}

void TgriddingForm::optimButtonClick() {
    if (!points.arrM)
        return;
    const Tvariogram fit = variogramoptimize(bindvec, binsvec, numbins, maxxsemi);
    semi.nugget = fit.nugget;
    semi.scale = fit.scale;
    semi.range = fit.range;
    nuggetEdit->setText(formatg(semi.nugget, 6));
    scaleEdit->setText(formatg(semi.scale, 6));
    rangeEdit->setText(formatg(semi.range, 6));
    {
        // Signals are blocked so that the new index sets nothing off by itself. The model is not
        // copied into semi here: semicolumnsplot reads it back from the combo, so the index must
        // be set before that call.
        const QSignalBlocker quiet(modelCombo);
        modelCombo->setCurrentIndex(fit.model);
    }
    semicolumnsplot();
}
