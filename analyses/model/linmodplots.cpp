// The graphs of the "Linear fit" window: the fitted lines with their 95 % bands on the Plot tab,
// and the residuals as a scatter plot or histogram on the Plot residuals tab.

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>

#include "analyses/model/linmodUnit.h"
#include "analyses/model/linmodinternal.h"
#include "app/graphpane.h"
#include "graphics/graphlines.h"
#include "graphics/graphmodel.h"
#include "graphics/graphplots.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphticks.h"
#include "numlib/distributions.h"

using namespace linmod;

namespace {

constexpr TAlphaColor linred = 0xFFFF0000, linblue = 0xFF0000FF, linbrown = 0xFFA52A2A, linblack = 0xFF000000;

QStringList linstrings(const TStringList& list) {
    QStringList out;
    out.reserve(static_cast<qsizetype>(list.size()));
    for (const std::string& s : list)
        out << QString::fromStdString(s);
    return out;
}

} // namespace

// Unlike completepairs, this keeps every row, with MISSING where a value is absent, so that index
// i still matches the row's name, symbol and colour. Single-column data use the row position i as
// x.
void TlinmodForm::plotdata(int k, TarrayD& x, TarrayD& y) const {
    const bool loglog = fitted.loglog;
    const bool one = columns->numcolumns == 1;
    const Tcolumn& cy = *columns->columnlist[static_cast<size_t>(one ? 0 : 2 * k - 1)];
    const int nall = cy.nall;
    x.assign(static_cast<size_t>(nall + 1), MISSING);
    y.assign(static_cast<size_t>(nall + 1), MISSING);
    for (int i = 1; i <= nall; ++i) {
        x[static_cast<size_t>(i)] = one ? i : linvalue(*columns->columnlist[static_cast<size_t>(2 * k - 2)], i);
        y[static_cast<size_t>(i)] = linvalue(cy, i);
        if (loglog)
            for (double* v : {&x[static_cast<size_t>(i)], &y[static_cast<size_t>(i)]})
                if (*v != MISSING && *v > 0)
                    *v = std::log10(*v);
    }
}

// Rebuilds the whole graph from the stored results: for each pair the points and labels, then the
// line, then the bands asked for. It fits nothing, so it can be called whenever a display option
// changes.
void TlinmodForm::columnsplot() {
    if (!columns)
        return;
    plotPane->startplot();
    grcontext* grc = plotPane->grc;
    TAlphaColor palette[24];
    defaultcolors(palette);
    const bool loglog = fitted.loglog;
    const QString log = loglog ? QStringLiteral("log10 ") : QString();
    if (numreg == 1) {
        if (columns->numcolumns == 1) {
            grc->xlabeltext = log + QStringLiteral("i");
            grc->ylabeltext = log + QString::fromStdString(columns->columnlist[0]->name);
        } else {
            grc->xlabeltext = log + QString::fromStdString(columns->columnlist[0]->name);
            grc->ylabeltext = log + QString::fromStdString(columns->columnlist[1]->name);
        }
        grc->legend = false;
    } else {
        grc->xlabeltext = log + QStringLiteral("x");
        grc->ylabeltext = log + QStringLiteral("y");
        grc->legend = true;
    }
    grc->legendstringlist = std::make_unique<QStringList>();
    // The colours are indexed from 1 like the pairs, with element 0 unused, whereas the names are
    // appended from 0: pair k has its colour at k and its name at k - 1.
    grc->legendcolors.assign(static_cast<size_t>(numreg + 1), 0);
    const QStringList names = linstrings(columns->rownames), symbols = linstrings(columns->rowsymbols);
    const bool ols = fitted.method == Tlinmethod::ols;
    for (int k = 1; k <= numreg; ++k) {
        const auto i = static_cast<size_t>(k);
        // The 24 colours repeat, so pair 25 looks like pair 1.
        const TAlphaColor colour = palette[(k - 1) % 24];
        TarrayD x, y;
        plotdata(k, x, y);
        if (numreg == 1) {
            addsymbolpoints(grc, x, y, 1, symbols, columns->rowcolors, false);
        } else {
            adddots(grc, x, y, colour, false);
            grc->legendstringlist->append(QString::fromStdString(columns->columnlist[size_t(2 * k - 1)]->name));
            grc->legendcolors[i] = colour;
        }
        addlabels(grc, x, y, linblue, names, labelsCheck->isChecked(), false);
        // A pair without a line still shows its points. The size test comes first so that the flag
        // is not read beyond the array.
        if (static_cast<int>(results.fitted.size()) <= k || !results.fitted[i])
            continue;
        const double a = results.avec[i], b = results.bvec[i];
        const double x1 = results.minxvec[i], x2 = results.maxxvec[i];
        // The line spans only minxvec to maxxvec of its own pair and is not extended over the
        // range of the others.
        addline(grc, 1, numreg == 1 ? linred : colour, TStrokeDash::Solid, x1, a + b * x1, x2, a + b * x2, -1);
        const bool bands[2] = {ols && confidenceCheck->isChecked(), ols && forecastCheck->isChecked()};
        if (!bands[0] && !bands[1])
            continue;
        const bool zero = fitted.zero;
        const double xm = results.meanxvec[i], ym = results.meanyvec[i];
        for (int band = 0; band < 2; ++band) {
            if (!bands[band])
                continue;
            // Eleven points at index 1 to 11, with element 0 unused, trace each curved edge of the
            // band.
            TarrayD bx(12, 0.0), lo(12, 0.0), hi(12, 0.0);
            for (int j = 0; j <= 10; ++j) {
                // Ten equal steps from x1 to x2, both ends included: for 2 and 12 the points are
                // 2, 3 and so on up to 12.
                const double xj = x1 + (x2 - x1) * j / 10.0;
                // A least-squares line with an intercept passes through the means, so this centre
                // lies on the line drawn above; through the origin it is simply b times x.
                const double centre = zero ? b * xj : (xj - xm) * b + ym;
                const double half = bandhalfwidth(results, k, zero, band == 1, xj);
                bx[size_t(j + 1)] = xj;
                lo[size_t(j + 1)] = centre - half;
                hi[size_t(j + 1)] = centre + half;
            }
            const TAlphaColor bc = band == 0 ? linblue : linbrown;
            addpolyline(grc, bx, lo, 1, bc, TStrokeDash::Solid, false);
            addpolyline(grc, bx, hi, 1, bc, TStrokeDash::Solid, false);
        }
    }
    // Scaling waits until every pair has added its points, line and bands.
    autoscale(grc, true, true);
    plotPane->showplot();
}

// Draws the residuals of the pair chosen in the third selector, recomputed from the stored line
// and the rows of plotdata rather than read from the grid, whose rows are packed and whose numbers
// are formatted text.
void TlinmodForm::columnsplot2() {
    if (!columns)
        return;
    residPane->startplot();
    grcontext* grc = residPane->grc;
    // An empty selector has index -1, which gives k = 0 and ends in an empty graph.
    const int k = pairCombo3->currentIndex() + 1;
    if (k < 1 || k > numreg) {
        residPane->showplot();
        return;
    }
    const auto i = static_cast<size_t>(k);
    const bool scatter = res_scatRadio->isChecked();
    // The normal curve and kernel density belong to the histogram and the labels to the scatter
    // plot, so only the options of the current plot type can be used.
    normalCheck->setEnabled(!scatter);
    kernelCheck->setEnabled(!scatter);
    labelsCheck2->setEnabled(scatter);
    const Tcolumn& ref = *columns->columnlist[static_cast<size_t>(columns->numcolumns == 1 ? 0 : 2 * k - 2)];
    if (scatter) {
        grc->xlabeltext = (fitted.loglog ? QStringLiteral("log10 ") : QString()) + QString::fromStdString(ref.name);
        grc->ylabeltext = QStringLiteral("Residual");
    } else {
        grc->xlabeltext = QStringLiteral("Residual");
        grc->ylabeltext = QStringLiteral("Frequency");
    }
    TarrayD x, y;
    plotdata(k, x, y);
    // From here on this local bool hides the member fitted, whose loglog was needed for the axis
    // title above.
    const bool fitted = static_cast<int>(results.fitted.size()) > k && results.fitted[i];
    // Has the length of x and starts as MISSING, so rows without a complete pair keep their place
    // and names and symbols still line up. For a pair without a line all of it stays MISSING.
    TarrayD resid(x.size(), MISSING);
    int present = 0;
    for (size_t j = 1; j < x.size(); ++j)
        if (fitted && x[j] != MISSING && y[j] != MISSING) {
            resid[j] = y[j] - (results.bvec[i] * x[j] + results.avec[i]);
            ++present;
        }
    if (present > 0) {
        // Holds the present residuals only, so MISSING cannot become the smallest or largest
        // value. Element 0 is a placeholder, which is why the searches for the range below start
        // at begin() + 1.
        TarrayD values(1, 0.0);
        for (size_t j = 1; j < resid.size(); ++j)
            if (resid[j] != MISSING)
                values.push_back(resid[j]);
        numbins = optimalbins(values);
        startbin = *std::min_element(values.begin() + 1, values.end());
        endbin = *std::max_element(values.begin() + 1, values.end());
    }
    if (scatter) {
        addsymbolpoints(grc, x, resid, 1, linstrings(columns->rowsymbols), columns->rowcolors, false);
        addlabels(grc, x, resid, linblue, linstrings(columns->rownames), labelsCheck2->isChecked(), false);
    } else if (present > 0 && startbin < endbin) {
        addhistogram(grc, resid, 0, 1, 0, numbins, startbin, endbin, normalCheck->isChecked(), kernelCheck->isChecked(),
                     false, false, false);
    }
    autoscale(grc, true, true);
    // Marks residual zero in the scatter plot and the base of the histogram. It reads the ends of
    // the x scale, so it comes after autoscale.
    addline(grc, 1, linblack, TStrokeDash::Solid, grc->xscalestart, 0.0, grc->xscaleend, 0.0, -1);
    residPane->showplot();
}
