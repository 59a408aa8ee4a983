/*
 * Turns outlines given as point coordinates into Fourier coefficients, analyses these by principal
 * components and converts coefficient vectors back into outlines. efapcarun is the whole chain:
 * coefficients, coefficientarray, efapca and, if requested, efabootstrap. Four consecutive cells
 * per harmonic, in the order a, b, c, d, are the layout that coeffname, coefficients and
 * shapeoutline must agree on.
 */
#include "analyses/morphometrics/efa.h"

#include <algorithm>

#include "numlib/messages.h"
#include "numlib/outlines.h"

namespace efa {

std::string coeffname(int p) {
    // p counts from 1: p = 1 gives "cosx 1" and p = 6 gives "sinx 2".
    static const char* const names[] = {"cosx ", "sinx ", "cosy ", "siny "};
    return names[(p - 1) % 4] + std::to_string((p - 1) / 4 + 1);
}

int firstmissingrow(const Tmyarray& data, int n) {
    for (int r = 1; r <= data.numrows; ++r) {
        const TarrayD& row = data.arr[static_cast<size_t>(r)];
        // Cells 1 to 2n of a row hold the n points, so each row needs 2n + 1 entries. Rows count
        // from 1, which leaves 0 free to mean that none is missing.
        if (std::find(row.begin() + 1, row.begin() + 2 * n + 1, MISSING) != row.begin() + 2 * n + 1)
            return r;
    }
    return 0;
}

void Tefawork::size(int n, int H) {
    // One extra element each, because points and harmonics are used from index 1.
    const size_t pn = static_cast<size_t>(n) + 1, ph = static_cast<size_t>(H) + 1;
    for (TarrayD* v : {&x, &y, &dx, &dy, &dxdt, &dydt, &dt})
        v->assign(pn, 0.0);
    for (TarrayD* v : {&a, &b, &c, &d})
        v->assign(ph, 0.0);
}

bool computefourier(const TarrayDD& data, int r, int n, bool rot, int H, Tefawork& w, Tefaoutline& out) {
    // size sets the vectors of each kind to one length, so x and a stand for the rest. Buffers
    // that are large enough are reused, which spares an allocation per outline.
    if (static_cast<int>(w.x.size()) < n + 1 || static_cast<int>(w.a.size()) < H + 1)
        w.size(n, H);
    const TarrayD& row = data[static_cast<size_t>(r)];
    // Points are stored as alternating x and y: point 3 is in cells 5 and 6.
    for (int p = 1; p <= n; ++p) {
        w.x[p] = row[2 * p - 1];
        w.y[p] = row[2 * p];
    }
    double cx = 0, cy = 0, x1 = 0, y1 = 0;
    efaincrements(n, w.x, w.y, w.dx, w.dy, cx, cy, x1, y1);
    double A0 = 0, C0 = 0, T = 0;
    int err = 0;
    efacoeff(r, n, w.dx, w.dy, x1 - cx, y1 - cy, H, w.a, w.b, w.c, w.d, A0, C0, T, w.dxdt, w.dydt, w.dt, err);
    // On failure out is left untouched.
    if (err != 0)
        return false;
    const int turn = rot ? 1 : 0;
    double size = 1, psi = 0, theta = 0;
    efanormalize(H, w.a, w.b, w.c, w.d, 1, turn, turn, size, psi, theta, A0, C0);
    out.size = size;
    out.A0 = A0;
    out.C0 = C0;
    return true;
}

bool coefficients(const TarrayDD& data, int M, int n, bool rot, int H, TarrayDD& coeffs, TarrayD* sizes, double& ea0,
                  double& ec0, int interval, const Tefaprogress& progress) {
    coeffs = makematrix(M, 4 * H);
    if (sizes)
        sizes->assign(static_cast<size_t>(M) + 1, 0.0);
    Tefawork work;
    work.size(n, H);
    Tefaoutline outline;
    for (int r = 1; r <= M; ++r) {
        if (!computefourier(data, r, n, rot, H, work, outline))
            return false;
        double* row = coeffs[static_cast<size_t>(r)].data();
        for (int k = 1; k <= H; ++k) {
            // Harmonic 2 fills cells 5 to 8.
            row[4 * k - 3] = work.a[k];
            row[4 * k - 2] = work.b[k];
            row[4 * k - 1] = work.c[k];
            row[4 * k] = work.d[k];
        }
        if (sizes)
            (*sizes)[static_cast<size_t>(r)] = outline.size;
        // These are overwritten for each outline, so on success the caller receives those of row
        // M.
        ea0 = outline.A0;
        ec0 = outline.C0;
        // Progress is polled after every interval rows, and an interval of 0 turns it off. A stop
        // returns false just as a failed outline does, so the caller must remember which of the
        // two happened.
        if (progress && interval > 0 && r % interval == 0 && !progress(r))
            return false;
    }
    return true;
}

Tmyarray coefficientarray(const TarrayDD& coeffs, int M, int KM, const Tmyarray& rows) {
    // Names, symbols, colours and groups are taken over by position, so rows must describe the
    // same specimens in the same order as coeffs.
    Tmyarray c;
    c.arr = coeffs;
    c.numrows = M;
    c.numcolumns = KM;
    c.rownames = rows.rownames;
    c.rowsymbols = rows.rowsymbols;
    c.rowcolors = rows.rowcolors;
    c.group1nums = rows.group1nums;
    c.group1names = rows.group1names;
    c.numgroups1 = rows.numgroups1;
    c.numgroups = rows.numgroups;
    for (int p = 1; p <= KM; ++p)
        c.colnames.push_back(coeffname(p));
    return c;
}

pca::Tpcastatus efapca(const Tmyarray& coefficients, int groupsitem, pca::Tpcaresult& result, TarrayDD* bootfrom) {
    pca::Tpcaoptions options;
    options.groupsitem = groupsitem;
    return pca::pcacompute(coefficients, 0, options, result, bootfrom);
}

bool efabootstrap(const TarrayDD& arr_bootfrom, const pca::Tpcaresult& r, int bootn, pca::Tbootstraplimits& limits,
                  const pca::Tbootstrapprogress& progress) {
    pca::Tbootstrapoptions options;
    options.eventinterval = 1000;
    // The directions and the component count come from r, so arr_bootfrom must be the matrix that
    // efapca filled in the same run.
    return pca::bootstrap(arr_bootfrom, r.M, r.N, r.V, r.nv, r.numcomp, bootn, options, limits, progress);
}

Tefastatus efapcarun(const Tmyarray& data, int kmax, bool rot, int groupsitem, int bootn, Tefapcarun& run,
                     const pca::Tbootstrapprogress& progress) {
    // Once progress has asked to stop, gone stays set: step keeps returning false and does not
    // call progress again. Without a progress function step never stops the run.
    bool gone = false;
    const auto step = [&](int percent) {
        if (progress && !gone && !progress(percent))
            gone = true;
        return !gone;
    };
    const int M = data.numrows, KM = 4 * kmax;
    run.kmax = kmax;
    // Pending events run once the caller shows its busy state.
    if (!step(0))
        return Tefastatus::stopped;
    TarrayDD coeffs;
    // Two columns make a point, so 200 columns are 100 points. Progress is polled every 100
    // outlines, and gone tells a requested stop from a failed outline.
    if (!coefficients(data.arr, M, data.numcolumns / 2, rot, kmax, coeffs, nullptr, run.ea0, run.ec0, 100,
                      [&](int) { return step(0); }))
        return gone ? Tefastatus::stopped : Tefastatus::efafailed;
    if (!step(0))
        return Tefastatus::stopped;
    TarrayDD bootfrom;
    const Tmyarray c = coefficientarray(coeffs, M, KM, data);
    if (efapca(c, groupsitem, run.pca, bootn > 0 ? &bootfrom : nullptr) != pca::Tpcastatus::done)
        return Tefastatus::failed;
    run.bootn = bootn;
    if (bootn > 0) {
        if (run.pca.mode != pca::Tpcamode::plain) {
            nlmessage("Bootstrapping not yet supported for within- or between-group PCA");
            // Setting this to 0 records that the run has no bootstrap limits; the analysis itself
            // is kept.
            run.bootn = 0;
        } else if (!efabootstrap(bootfrom, run.pca, bootn, run.limits, step)) {
            // Partial limits are discarded. If the bootstrap failed without a stop, the principal
            // components remain valid and the status is still done.
            run.limits = pca::Tbootstraplimits();
            if (gone)
                return Tefastatus::stopped;
        }
    }
    return Tefastatus::done;
}

void shapeoutline(const TarrayD& base, const TarrayD* direction, double s, int kmax, double ea0, double ec0, TarrayD& x,
                  TarrayD& y) {
    const size_t ph = static_cast<size_t>(kmax) + 1;
    TarrayD a(ph, 0.0), b(ph, 0.0), c(ph, 0.0), d(ph, 0.0);
    // Each coefficient is the base plus s times the direction: 0.2 with direction 0.1 and s = 3
    // gives 0.5. A null direction gives the base itself and s is ignored. base, and direction when
    // given, need 4 * kmax + 1 entries.
    const auto at = [&](int p) { return base[static_cast<size_t>(p)] + (direction ? s * (*direction)[p] : 0.0); };
    for (int k = 1; k <= kmax; ++k) {
        a[k] = at(4 * k - 3);
        b[k] = at(4 * k - 2);
        c[k] = at(4 * k - 1);
        d[k] = at(4 * k);
    }
    x.assign(shapepoints + 1, 0.0);
    y.assign(shapepoints + 1, 0.0);
    efainverse(kmax, a, b, c, d, shapepoints, ea0, ec0, x, y);
}

} // namespace efa
