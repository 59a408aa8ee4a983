/*
 * Draws observed against reconstructed values and fills the two grids of a calibration. The modern
 * samples are the first nmod rows of arr and the downcore samples follow them. Value, colour and
 * group vectors count from 1 with element 0 unused, whereas the name and symbol lists count from
 * 0, so the same row has two different indices here. A MISSING value becomes an empty cell.
 */
#include "analyses/multivariate_tests/calibdisplays.h"

#include <algorithm>

#include <QLabel>

#include "analyses/multivariate_tests/mvformat.h"
#include "app/graphpane.h"
#include "graphics/graphgroups.h"
#include "graphics/graphlines.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/resultgrid.h"

namespace {

// Gives the first count entries, or fewer when the list is shorter.
QStringList calibstrings(const TStringList& list, size_t count) {
    QStringList out;
    for (size_t i = 0; i < std::min(count, list.size()); ++i)
        out << QString::fromStdString(list[i]);
    return out;
}

QString calibcell(double v, int digits) { return v == MISSING ? QString() : formatg(v, digits, 2); }

} // namespace

void calibplot(TgraphPane* pane, const Tmyarray& arr, const TarrayD& observed, const TarrayD& reconstructed, int nmod,
               const Tcalibplotoptions& options, QLabel* r2Label) {
    if (pane->startplot()) {
        pane->grc->axes = true;
        pane->grc->xlabels = false;
    }
    grcontext* grc = pane->grc.get();
    grc->xlabeltext = QString::fromStdString(arr.colnames.empty() ? std::string() : arr.colnames[0]);
    grc->ylabeltext = QStringLiteral("Reconstructed");
    // Cut to elements 0..nmod because vecstd gets no row count and would otherwise take in
    // whatever follows the modern rows.
    const TarrayD x(observed.begin(), observed.begin() + nmod + 1);
    const TarrayD y(reconstructed.begin(), reconstructed.begin() + nmod + 1);
    const double sx = vecstd(x), sy = vecstd(y);
    // Either zero would make the division for r below undefined. When both series are constant,
    // only X is reported.
    if (sx == 0 || sy == 0) {
        showerror(sx == 0 ? QStringLiteral("Zero variance on X") : QStringLiteral("Zero variance on Y"));
        r2Label->clear();
        pane->showplot();
        return;
    }
    // This is r itself, not its square: the covariance over the product of the standard
    // deviations.
    r2Label->setText(f4(veccov(x, y, nmod) / (sx * sy)));
    // The limits start reversed so that the first observed value replaces both. Observed values 3,
    // 8 and 5 give a 1:1 line from (3, 3) to (8, 8).
    double lo = MISSING, hi = -MISSING;
    for (int i = 1; i <= nmod; ++i)
        if (x[static_cast<size_t>(i)] != MISSING) {
            lo = std::min(lo, x[static_cast<size_t>(i)]);
            hi = std::max(hi, x[static_cast<size_t>(i)]);
        }
    addline(grc, 1, 0xFFFF0000, TStrokeDash::Solid, lo, lo, hi, hi, -1);
    const size_t rows = static_cast<size_t>(nmod);
    // One element more than the rows, for the unused element 0; the minimum keeps the copy inside
    // a shorter vector.
    TarrayCol colours(arr.rowcolors.begin(),
                      arr.rowcolors.begin() + static_cast<long>(std::min(rows + 1, arr.rowcolors.size())));
    addsymbolpoints(grc, x, y, 1, calibstrings(arr.rowsymbols, rows), colours, false);
    addlabels(grc, x, y, 0xFF0000FF, calibstrings(arr.rownames, rows), options.labels, false);
    if (options.ellipses || options.hulls) {
        // Cut at nmod so that the groups of downcore rows stay out of the ellipses and hulls.
        const TarrayI groups(arr.group1nums.begin(),
                             arr.group1nums.begin() + static_cast<long>(std::min(rows + 1, arr.group1nums.size())));
        if (options.ellipses)
            addgroupellipses(grc, x, y, groups, colours, false);
        if (options.hulls)
            addconvexhulls(grc, x, y, groups, arr.numgroups1, colours, false);
    }
    autoscale(grc, false, false);
    pane->showplot();
}

void fillrecon(TresultGrid* grid, const Tmyarray& arr, int nmod, const TarrayD& reconstructed, int npal) {
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(2);
    grid->setrowcount(npal + 1);
    grid->setcell(0, 0, QStringLiteral("Sample"));
    grid->setcell(1, 0, QString::fromStdString(arr.colnames[0]));
    for (int j = 1; j <= npal; ++j) {
        // Downcore row j is row nmod + j of arr, but names count from 0: with nmod = 20, j = 1
        // reads index 20, the name of row 21. reconstructed holds downcore rows only and is
        // indexed by j directly.
        grid->setcell(0, j, QString::fromStdString(arr.rownames[static_cast<size_t>(nmod + j - 1)]));
        grid->setcell(1, j, calibcell(reconstructed[static_cast<size_t>(j)], 4));
    }
    grid->endupdate();
}

void fillcrossval(TresultGrid* grid, const Tmyarray& arr, const TarrayD& observed, const TarrayD& crossval, int nmod) {
    grid->beginupdate();
    grid->clear();
    grid->setcolcount(4);
    grid->setrowcount(nmod + 1);
    grid->setcell(1, 0, QString::fromStdString(arr.colnames[0]));
    grid->setcell(2, 0, QStringLiteral("Reconstructed"));
    grid->setcell(3, 0, QStringLiteral("Residual"));
    for (int i = 1; i <= nmod; ++i) {
        const double o = observed[static_cast<size_t>(i)], c = crossval[static_cast<size_t>(i)];
        grid->setcell(0, i, QString::fromStdString(arr.rownames[static_cast<size_t>(i - 1)]));
        grid->setcell(1, i, calibcell(o, 5));
        grid->setcell(2, i, calibcell(c, 5));
        // Reconstructed less observed, so a positive residual is an overestimate: 12 against 10
        // gives 2. Without the check a MISSING marker would enter the subtraction as a number.
        grid->setcell(3, i, c == MISSING || o == MISSING ? QString() : formatg(c - o, 5, 2));
    }
    grid->endupdate();
}
