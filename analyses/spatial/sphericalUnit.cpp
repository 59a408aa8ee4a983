/*
 * Draws lines or planes from two data columns on a lower-hemisphere net and reports their mean
 * direction and Bingham's test of uniformity. execute checks the selection, stores the complete
 * pairs with their row numbers and calls columnsplot, which works from the stored pairs and the
 * current options and so can run again without fetching. There each pair becomes a line (for a
 * plane, its pole) that feeds the statistics, the symbols or great circles and the density grid.
 * Only the grid is reused from one drawing to the next, under a key of everything it depends on.
 */
#include "analyses/spatial/sphericalUnit.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "analyses/spatial/spherical.h"
#include "app/graphpane.h"
#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

constexpr TAlphaColor sphblack = 0xFF000000, sphblue = 0xFF0000FF, sphred = 0xFFFF0000;
// Must stay 90: greatcircle returns its points for a net of that radius, while the projected
// points and the mean come for radius 1 and are multiplied by this.
constexpr double sphradius = 90;

} // namespace

TsphericalForm::TsphericalForm(QWidget* owner)
    : TplotForm(owner, QStringLiteral("Spherical data / stereoplot"), QStringLiteral("spherical.htm")) {
    buildgraph(392, 412);
    // columnsplot tests the index: 0 is used as it stands, 1 and 2 are turned into poles. A new
    // format must go at the end or those tests shift.
    formatCombo =
        addcombo(QStringLiteral("Data format"), {QStringLiteral("Trend, plunge"), QStringLiteral("Dip azim, dip"),
                                                 QStringLiteral("Strike, dip (rhr)")});
    // The order of the entries here and in the smoothing list is fixed: index + 1 is passed on as
    // proj and smooth.
    projectCombo = addcombo(QStringLiteral("Projection"),
                            {QStringLiteral("Equal area (Schmidt)"), QStringLiteral("Equal angle (Wulff)")});
    smoothCombo =
        addcombo(QStringLiteral("Smoothing"),
                 {QStringLiteral("Inverse area"), QStringLiteral("Inv. area squared"), QStringLiteral("Exponential")});
    contourCheck = addcheck(QStringLiteral("Contours"), false);
    mapCheck = addcheck(QStringLiteral("Density map"), false);
    labelsCheck = addcheck(QStringLiteral("Labels"), false);
    meanCheck = addcheck(QStringLiteral("Mean"), false);
    planeCheck = addcheck(QStringLiteral("Planes"), false);
    addlabel(QStringLiteral("Mean:"));
    meanLabel = addlabel(QString());
    addlabel(QStringLiteral("Bingham test:"));
    sLabel = addlabel(QStringLiteral("S:"));
    ssLabel = addlabel(QStringLiteral("S*:"));
    pLabel = addlabel(QStringLiteral("p(unif.):"));
    resize(580, 470);
}

// Nothing of the form changes until every check has passed, so a refused selection leaves the
// earlier data and plot as they were.
void TsphericalForm::execute() {
    TcolumnsP fresh;
    if (!fetchcolumns(fresh))
        return;
    if (fresh->numcolumns != 2) {
        showerror(QStringLiteral("Two columns must be selected"));
        return;
    }
    const Tcolumn& c1 = *fresh->columnlist[0];
    const Tcolumn& c2 = *fresh->columnlist[1];
    if (c1.nall != c2.nall) {
        showerror(QStringLiteral("Equal number of values in the two columns required"));
        return;
    }
    TarrayD a(1, 0.0), b(1, 0.0);
    TarrayI rows(1, 0);
    // Entry 0 of vec is a placeholder, hence size - 1; the shorter vector limits the loop even
    // when nall is larger.
    const int nall = std::min<int>(c1.nall, static_cast<int>(std::min(c1.vec.size(), c2.vec.size())) - 1);
    for (int i = 1; i <= nall; ++i)
        if (!ismissing(c1.vec[i]) && !ismissing(c2.vec[i])) {
            a.push_back(c1.vec[i]);
            b.push_back(c2.vec[i]);
            // Pairs with a missing value are dropped, so datum i need not be row i; orgind keeps
            // the way back to colours, symbols and names.
            rows.push_back(i);
        }
    // Entry 0 counts in the size: 3 means two pairs, the fewest accepted.
    if (a.size() < 3) {
        showerror(QStringLiteral("More than one value pair must be given"));
        return;
    }
    columns = std::move(fresh);
    vec1 = std::move(a);
    vec2 = std::move(b);
    orgind = std::move(rows);
    nData = static_cast<int>(vec1.size()) - 1;
    // Makes the stored grid key stale, so new data get a new density grid even when no option
    // changed.
    ++datageneration;
    replacegraph();
    columnsplot();
    show();
}

void TsphericalForm::columnsplot() {
    if (!columns)
        return;
    if (PaintBox1->startplot()) {
        grcontext* g = PaintBox1->grc;
        g->axes = false;
        g->polargrid = true;
        g->frame = false;
        g->title = QStringLiteral("Stereoplot");
        g->framecol = 0xFFFFFFFF;
    }
    grcontext* g = PaintBox1->grc;
    const int format = formatCombo->currentIndex(), proj = projectCombo->currentIndex() + 1,
              smooth = smoothCombo->currentIndex() + 1;

    data.assign(static_cast<size_t>(nData), TarrayD(3, 0.0));
    TarrayDD a = makematrix(nData, 2);
    TarrayD cs(static_cast<size_t>(nData) + 1), betas(static_cast<size_t>(nData) + 1);
    for (int i = 1; i <= nData; ++i) {
        double tau = vec1[i], phi = vec2[i];
        // A plane is handled as its pole. Dip azimuth 120, dip 30 gives trend 120, plunge -60: an
        // upward vector on the same axis as trend 300, plunge 60, which SphereProject2 plots.
        if (format == 1)
            phi -= 90;
        else if (format == 2) {
            // By the right-hand rule the dip azimuth is strike + 90; the rest is as for format 1.
            tau += 90;
            phi -= 90;
        }
        sph::linevector(tau, phi, data[i - 1][0], data[i - 1][1], data[i - 1][2]);
        // Colatitude is measured from straight up: a horizontal line gives 90 degrees, a vertical
        // plunge 180. The mean is turned back below by subtracting 90.
        a[i][1] = (phi + 90) * M_PI / 180;
        a[i][2] = tau * M_PI / 180;
        cs[i] = 90 - phi;
        // tau + 90, less a full turn from 270 on: 200 gives 290, 300 gives 30.
        betas[i] = tau < 270 ? tau + 90 : tau - 270;
    }
    TarrayD p(13, 0.0), t(7, 0.0);
    int ifault = 0;
    sph::sphstat(a, nData, false, p, t, ifault);

    updatescale(g);
    addellipse(g, 1, sphblack, TStrokeDash::Solid, 0, true, 0, 0, sphradius, sphradius, 0, false);
    // Four ticks of 3 units just outside the net, at east, west, north and south.
    addline(g, 1, sphblack, TStrokeDash::Solid, sphradius, 0, sphradius + 3, 0, -1);
    addline(g, 1, sphblack, TStrokeDash::Solid, -sphradius, 0, -sphradius - 3, 0, -1);
    addline(g, 1, sphblack, TStrokeDash::Solid, 0, sphradius, 0, sphradius + 3, -1);
    addline(g, 1, sphblack, TStrokeDash::Solid, 0, -sphradius, 0, -sphradius - 3, -1);

    for (int i = 1; i <= nData; ++i) {
        const int row = orgind[i];
        // Row colours are indexed by the row number itself, symbols and names by row - 1; both are
        // checked against the size, with black or an empty text as fallback.
        const TAlphaColor colour =
            row < static_cast<int>(columns->rowcolors.size()) ? columns->rowcolors[static_cast<size_t>(row)] : sphblack;
        double x, y;
        if (!sph::SphereProject2(data[i - 1][0], data[i - 1][1], data[i - 1][2], x, y, proj))
            continue;
        x *= sphradius;
        y *= sphradius;
        if (!planeCheck->isChecked()) {
            const size_t k = static_cast<size_t>(row - 1);
            const QString symbol =
                k < columns->rowsymbols.size() ? QString::fromStdString(columns->rowsymbols[k]) : QString();
            const QString name =
                k < columns->rownames.size() ? QString::fromStdString(columns->rownames[k]) : QString();
            addsymbol(g, 2, symbol, colour, x, y);
            addtext(g, 2, sphblue, name, labelsCheck->isChecked(), x, y);
        } else {
            TarrayD px, py;
            sph::greatcircle(cs[i], betas[i], proj, px, py);
            addpolyline(g, px, py, 1, colour, TStrokeDash::Solid, false);
        }
    }

    // The mean; none when the resultant vanishes.
    const bool greymap = mapCheck->isChecked() && g->colorscheme == 1;
    // Only fault 1 leaves no mean; with the other faults the direction is still shown.
    if (ifault == 1)
        meanLabel->setText(QStringLiteral("-"));
    else {
        double h = (p[2] * 180 / M_PI) - 90, l = p[3] * 180 / M_PI;
        if (meanCheck->isChecked()) {
            double e, nn, u, x, y;
            // The cross needs the trend and plunge of the line or pole, so it is drawn before l
            // and h are turned back into the data format.
            sph::linevector(l, h, e, nn, u);
            sph::SphereProject2(e, nn, u, x, y, proj);
            x *= sphradius;
            y *= sphradius;
            const TAlphaColor c = greymap ? sphred : sphblack;
            addline(g, 2, c, TStrokeDash::Solid, x, y - 5, x, y + 5, -1);
            addline(g, 2, c, TStrokeDash::Solid, x - 5, y, x + 5, y, -1);
        }
        // Undoes the conversion to poles: a mean pole of trend 120, plunge -60 reads as strike 30,
        // dip 30 in format 2.
        if (format == 1)
            h += 90;
        else if (format == 2) {
            l -= 90;
            h += 90;
        }
        meanLabel->setText(QString::fromStdString(sph::meantext(l)) + QStringLiteral("; ") +
                           QString::fromStdString(sph::meantext(h)));
    }

    const sph::Tbingham b = sph::bingham(t, nData);
    sLabel->setText(QStringLiteral("S: ") + formatg(b.S, 4));
    ssLabel->setText(QStringLiteral("S*: ") + formatg(b.Sstar, 4));
    pLabel->setText(QStringLiteral("p(unif.): ") + formatg(b.p, 4));

    if (contourCheck->isChecked() || mapCheck->isChecked()) {
        // The density grid depends only on the data, their format, the projection and the
        // smoothing: other options redraw with the grid kept.
        const Tgridkey key{datageneration, format, proj, smooth};
        // The key starts with generation -1 and datageneration never falls below 0, so the first
        // request always computes the grid.
        if (!(gridkey == key)) {
            // makematrix takes the highest index, not the count: this gives nodes 0..nGrid - 1.
            grid = makematrix(nGrid - 1, nGrid - 1);
            sph::GridKamb(data, nData, 3, proj, smooth, nGrid, grid, gridzmin, gridzmax);
            gridkey = key;
            ++gridcomputations;
        }
        const double zMin = gridzmin, zMax = gridzmax;
        if (mapCheck->isChecked()) {
            TarrayDD m = makematrix(nGrid, nGrid);
            for (int i = 0; i < nGrid; ++i)
                for (int j = 0; j < nGrid; ++j)
                    m[static_cast<size_t>(nGrid - j)][static_cast<size_t>(i + 1)] = grid[i][j];
            addmatrix(g, m, 0, 1, true, -sphradius, -sphradius, sphradius, sphradius);
        }
        g->colorscalemin = zMin;
        g->colorscalemax = zMax;
        if (contourCheck->isChecked()) {
            const TAlphaColor c = greymap ? sphblue : sphblack;
            // Levels 2, 4, 6 and so on up to the maximum; the small allowance keeps a level that
            // equals zMax. A maximum of 7.3 gives three levels, one below 2 none.
            for (double level = 2; level < zMax + 0.000001; level += 2)
                for (const auto& s :
                     sph::ContourGrid(grid, nGrid, -sphradius, -sphradius, sphradius, sphradius, level, sphradius))
                    addline(g, 1, c, TStrokeDash::Solid, s.x1, s.y1, s.x2, s.y2, -1);
        }
    }
    // Limits of 112.5 either way leave a margin around the net for the ticks and labels.
    g->xscalestart = g->yscalestart = -1.25 * sphradius;
    g->xscaleend = g->yscaleend = 1.25 * sphradius;
    PaintBox1->showplot();
}
