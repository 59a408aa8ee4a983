/*
 * Pairs two selected columns as times and values and images their time-frequency transform. The
 * path starts in execute, which stores the sorted, detrended pairs in dt, dx and numdat and then
 * calls compute. That builds the grids and hands the long calculation to a task that works on its
 * own copies. When the task finishes, its second function moves the result and its grids into the
 * members that columnsplot and fillgrid read. A count of 0 in numdat or ntau means there is
 * nothing yet to compute or draw.
 */
#include "analyses/timeseries/waveletUnequalUnit.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QCheckBox>
#include <QProgressBar>

#include "analyses/timeseries/wwz.h"
#include "app/graphpane.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "numlib/fft.h"
#include "numlib/stats.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"

TwaveletUnequalForm::TwaveletUnequalForm(QWidget* owner)
    : TspectraltaskForm(owner, QStringLiteral("Wavelets for unequally spaced data"),
                        QStringLiteral("wavelet_unequal.htm")) {
    coiCheck = addredrawcheck(QStringLiteral("Cone of influence"), true);
    addnumbers(2, 80);
    TMSFMXProgressBar1 = progressbar;
    resize(640, 470);
}

// The task's functions capture this and write its members, so the task is stopped here, before
// those members are destroyed; a base destructor would run too late.
TwaveletUnequalForm::~TwaveletUnequalForm() { stoptask(); }

void TwaveletUnequalForm::execute() {
    TcolumnsP columns;
    if (!readselection(columns))
        return;
    // Refusals are collected rather than returned at once, so that one exit below frees the
    // columns before the message is shown.
    QString refusal;
    if (columns->columnlist.size() != 2)
        refusal = QStringLiteral("Two columns must be selected");
    else if (columns->columnlist[0]->nall != columns->columnlist[1]->nall)
        refusal = QStringLiteral("Columns must have equal number of data points");
    // Both start with an unused element at index 0 because the data count from 1. A size below 33
    // therefore means fewer than 32 complete pairs.
    TarrayD t{0.0}, x{0.0};
    if (refusal.isEmpty()) {
        const Tcolumn &c1 = *columns->columnlist[0], &c2 = *columns->columnlist[1];
        for (int i = 1; i <= c1.nall; ++i) {
            const size_t u = static_cast<size_t>(i);
            if (u < c1.vec.size() && u < c2.vec.size() && c1.vec[u] != MISSING && c2.vec[u] != MISSING) {
                t.push_back(c1.vec[u]);
                x.push_back(c2.vec[u]);
            }
        }
        if (t.size() < 33)
            refusal = QStringLiteral("At least 32 values must be given");
    }
    const int n = static_cast<int>(t.size()) - 1;
    if (refusal.isEmpty()) {
        // The grids and the early stop of the sums need ascending times.
        heapsort2(n, t, x);
        // Once sorted, equal first and last times mean a zero span, for which makefreq would
        // divide by zero.
        if (t[static_cast<size_t>(n)] == t[1])
            refusal = QStringLiteral("Times must not all be equal");
    }
    if (!refusal.isEmpty()) {
        freecolumns(columns);
        showerror(refusal);
        return;
    }
    timename = QString::fromStdString(columns->columnlist[0]->name);
    freecolumns(columns);
    detrend(t, x, n);
    dt = std::move(t);
    dx = std::move(x);
    numdat = n;
    show();
    compute();
}

void TwaveletUnequalForm::compute() {
    if (processing || numdat == 0)
        return;
    const double t1 = dt[1], tn = dt[static_cast<size_t>(numdat)];
    TarrayD newtau, newfreq, newcoi;
    int nt = 0, nf = 0;
    double step = 0;
    // Times from 0 to 200 give 401 shifts 0.5 apart and 1001 frequencies from 0.005 to 0.5.
    maketau(t1, tn, newtau, nt, step);
    makefreq(tn - t1, newfreq, nf);
    const double c = getcon();
    wwzcoi(nt, step, c, newcoi);
    // Shared by the calculating and the finishing function; the member all keeps the previous run
    // until the new one is complete.
    auto result = std::make_shared<TarrayDD>();
    runprogresstask(
        [this, result, times = dt, values = dx, n = numdat, newtau, newfreq, nt, nf, c](const Tcancelprobe& cancelled) {
            result->assign(static_cast<size_t>(nt) + 1, TarrayD(static_cast<size_t>(nf) + 1, 0.0));
            return wwt(
                times, values, n, newtau, nt, newfreq, nf, c, *result,
                [this, nt](int i) { reportprogress(nt > 1 ? 100 * (i - 1) / (nt - 1) : 100); }, cancelled);
        },
        [this, result, newtau, newfreq, newcoi, nt, nf, step, c] {
            all = std::move(*result);
            tau = newtau;
            freq = newfreq;
            coi = newcoi;
            ntau = nt;
            nfreq = nf;
            dtstep = step;
            dcon = c;
            columnsplot();
            fillgrid();
        });
}

void TwaveletUnequalForm::columnsplot() {
    if (ntau == 0)
        return;
    if (PaintBox1->startplot())
        PaintBox1->grc->axes = true;
    grcontext* grc = PaintBox1->grc;
    grc->xlabeltext = timename;
    grc->ylabeltext = QStringLiteral("Frequency");
    const size_t nt = static_cast<size_t>(ntau), nf = static_cast<size_t>(nfreq);
    // The image is the transpose of all with the frequencies reversed: row 1 holds the highest
    // frequency, so frequency 1 of 1001 lands in row 1001.
    TarrayDD M(nf + 1, TarrayD(nt + 1, 0.0));
    double hi = 0;
    bool first = true;
    for (size_t i = 1; i <= nt; ++i)
        for (size_t j = 1; j <= nf; ++j) {
            const double z = all[i][j];
            // A Z of 0 has no logarithm; 1e-20 stands in, about -66 in log2, and the floor below
            // usually lifts it.
            const double v = std::log2(z <= 0 ? 1e-20 : z);
            M[nf - j + 1][i] = v;
            hi = first ? v : std::max(hi, v);
            first = false;
        }
    // 13 octaves of dynamic range below the largest Z.
    double lo = hi;
    for (size_t r = 1; r <= nf; ++r)
        for (size_t i = 1; i <= nt; ++i) {
            // With a largest value of 5, anything under -8 becomes -8. The minimum is taken after
            // this, so the colour scale starts at a value really present in the image.
            M[r][i] = std::max(M[r][i], hi - 13);
            lo = std::min(lo, M[r][i]);
        }
    const double t1 = dt[1], tn = dt[static_cast<size_t>(numdat)];
    addmatrix(grc, M, 0, 0, false, t1, freq[1], tn, freq[nf]);
    if (coiCheck->isChecked())
        addpolyline(grc, tau, coi, 0, 0xFF000000, TStrokeDash::Solid, false);
    grc->colorscale = true;
    grc->colorscalemin = lo;
    grc->colorscalemax = hi;
    grc->xscalestart = t1;
    grc->xscaleend = tn;
    grc->yscalestart = freq[1];
    grc->yscaleend = freq[nf];
    PaintBox1->showplot();
}

// Lists Z itself, not its logarithm, with the frequencies ascending downwards, the reverse of the
// image's row order.
void TwaveletUnequalForm::fillgrid() {
    TMSFMXGrid1->beginupdate();
    TMSFMXGrid1->clear();
    TMSFMXGrid1->setcolcount(ntau + 1);
    TMSFMXGrid1->setrowcount(nfreq + 1);
    TMSFMXGrid1->setcell(0, 0, QStringLiteral("Freq\\time"));
    for (int j = 1; j <= nfreq; ++j)
        TMSFMXGrid1->setcell(0, j, formatg(freq[static_cast<size_t>(j)], 6));
    for (int i = 1; i <= ntau; ++i) {
        TMSFMXGrid1->setcell(i, 0, formatg(tau[static_cast<size_t>(i)], 15));
        const TarrayD& row = all[static_cast<size_t>(i)];
        for (int j = 1; j <= nfreq; ++j)
            TMSFMXGrid1->setcell(i, j, formatg(row[static_cast<size_t>(j)], 5));
    }
    TMSFMXGrid1->endupdate();
}
