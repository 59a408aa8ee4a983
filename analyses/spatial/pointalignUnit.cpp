/*
 * Finds aligned points among the rows of two columns, then lists and draws them. Opening the
 * window copies the points into its fields; a later press of Compute works on that stored copy
 * without reading the columns again. The search result is what links the steps: compute replaces
 * it, and the table and the plot both read it by the same position from 1. R serves both as the
 * search radius and as half the length of the drawn segments.
 */
#include "analyses/spatial/pointalignUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TpointalignForm::TpointalignForm(QWidget* owner)
    : TpointForm(owner, QStringLiteral("Point alignments"), QStringLiteral("pointalign.htm")) {
    buildplotandnumbers(360, 380, 3, 100);
    alphaEdit = addedit(QStringLiteral("Alpha:"), QStringLiteral("0.1"));
    radiusEdit = addedit(QStringLiteral("Radius:"), QString());
    // Read at Compute only.
    dispersionCheck = new QCheckBox(QStringLiteral("Dispersion filter"), Panel2);
    addoption(dispersionCheck);
    computeButton = new QPushButton(QStringLiteral("Compute"), Panel2);
    addoption(computeButton);
    connect(computeButton, &QPushButton::clicked, this, [this] {
        compute();
        columnsplot();
    });
    resize(560, 470);
}

void TpointalignForm::execute() {
    // Reading into a local set keeps the points and results of the previous run intact when the
    // read fails.
    Tpointset fresh;
    if (!readpoints(fresh))
        return;
    columns = std::move(fresh.columns);
    vec1 = std::move(fresh.x);
    vec2 = std::move(fresh.y);
    NP = fresh.n;
    box = boundingrect(vec1, vec2, NP);
    // Makes the next compute derive the radius from the points instead of parsing the edit box;
    // cleared below so that later runs take the typed value.
    autoradius = true;
    alpha = 0.1;
    alphaEdit->setText(formatg(alpha, 15));
    compute();
    columnsplot();
    autoradius = false;
    show();
}

bool TpointalignForm::compute() {
    if (NP < 2)
        return false;
    if (autoradius) {
        // Only the x extent counts: x from 200 to 700 gives R = 50.
        R = (box.maxx - box.minx) / 10;
        radiusEdit->setText(formatg(R, 15));
    } else {
        double r = 0;
        if (!parsedecimal(radiusEdit->text().trimmed(), r)) {
            showerror(QStringLiteral("Invalid value for radius"));
            return false;
        }
        R = r;
    }
    double a = 0;
    if (!parsedecimal(alphaEdit->text().trimmed(), a)) {
        showerror(QStringLiteral("Invalid value for alpha"));
        return false;
    }
    alpha = a;
    found = pointalignments(vec1, vec2, NP, box, R, alpha, dispersionCheck->isChecked());
    filltable();
    return true;
}

void TpointalignForm::filltable() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->setrowcount(found.count + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("x"));
    TMSFMXGrid1->setcell(1, 0, QStringLiteral("y"));
    TMSFMXGrid1->setcell(2, 0, QStringLiteral("Angle"));
    for (int i = 1; i <= found.count; ++i) {
        // The result holds point numbers, not coordinates, so k leads back into vec1 and vec2.
        const size_t k = static_cast<size_t>(found.index[static_cast<size_t>(i)]);
        TMSFMXGrid1->setcell(0, i, formatg(vec1[k], 5));
        TMSFMXGrid1->setcell(1, i, formatg(vec2[k], 5));
        TMSFMXGrid1->setcell(2, i, formatg(axisdegrees(found.theta[static_cast<size_t>(i)]), 5));
    }
    TMSFMXGrid1->endupdate();
}

void TpointalignForm::columnsplot() {
    if (NP < 2)
        return;
    if (PaintBox1->startplot()) {
        PaintBox1->grc->axes = true;
        PaintBox1->grc->xlabels = false;
        PaintBox1->grc->xlabeltext = QStringLiteral("Distance");
    }
    grcontext* grc = PaintBox1->grc;
    updatescale(grc);
    for (int i = 1; i <= found.count; ++i) {
        const size_t k = static_cast<size_t>(found.index[static_cast<size_t>(i)]);
        const double phi = found.theta[static_cast<size_t>(i)];
        // Half the segment: phi = 0 and R = 50 at (300, 400) draw from (250, 400) to (350, 400).
        // Turning phi by 180 degrees only swaps the ends.
        const double dx = R * std::cos(phi), dy = R * std::sin(phi);
        addline(grc, 0, 0xFF0000FF, TStrokeDash::Solid, vec1[k] - dx, vec2[k] - dy, vec1[k] + dx, vec2[k] + dy, -1);
    }
    adddots(grc, vec1, vec2, 0xFF000000, false);
    autoscale(grc, false, false);
    PaintBox1->showplot();
}
