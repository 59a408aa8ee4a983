/*
 * Extracts up to four axes of species and sample scores from an abundance table by an
 * eigenanalysis built on repeated weighted averaging. compute drives it: QUIKIN condenses the
 * table into lists of positive entries, row and column totals follow, and EIGY is called once per
 * axis, applying TRANS repeatedly. TRANS removes the earlier axes through x1 to x3 or their
 * segment numbers ix1 to ix3, so the axes must be found in order and stored before the next one.
 * With detrending, EIGY normally ends in STRTCH, which rescales the axis; compute finally turns
 * the scores into whole hundredths.
 */
#include "analyses/ordination/dca.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "numlib/messages.h"

namespace dca {

namespace {

constexpr int maxentries = 1000000;

// The effective mk during a computation: segments + 4, clamped to 14..50.
int dcamk(int segments) { return std::clamp(segments + 4, 14, 50); }

double dcawsum(const TarrayD& c, const TarrayD& a, const TarrayD& b, int n) {
    double s = 0;
    for (int j = 1; j <= n; ++j)
        s += c[j] * a[j] * b[j];
    return s;
}

double dcadot(const TarrayD& a, const TarrayD& b, int n) {
    double s = 0;
    for (int j = 1; j <= n; ++j)
        s += a[j] * b[j];
    return s;
}

double dcasum(const TarrayD& a, int n) {
    double s = 0;
    for (int j = 1; j <= n; ++j)
        s += a[j];
    return s;
}

// Limits the value before the cast, since converting a double outside the int32_t range is
// undefined: -123.9 gives -123 and 1e12 gives 2147483647.
int32_t dcatrunc(double v) { return static_cast<int32_t>(std::clamp(std::trunc(v), -2147483647.0, 2147483647.0)); }

} // namespace

int effectivesegments(int spinvalue) { return dcamk(spinvalue) - 4; }

// data is kept by reference and must stay alive until QUIKIN has read it. alive must hold a
// function, as compute calls it without testing it.
Tdca::Tdca(const TarrayDD& data, int M, int N, int iraflag, int segments, std::function<void()> alive)
    : ira(iraflag), mk(segments), dcarr(data), dcaM(M), dcaN(N), keepalive(std::move(alive)) {}

// Samples without a positive value are skipped and the rest numbered 1..mi, with rownum leading
// back to the table row. If sample 1 is (0, 3, 2), sample 2 all zero and sample 3 (4, 0, 0),
// entries 1..2 belong to sample 1 and entry 3 to kept sample 2, whose rownum is 3. n is the
// highest species number with an entry, so species without entries can remain below it.
int Tdca::QUIKIN() {
    ibegin.assign(static_cast<size_t>(dcaN) + 1, 0);
    iend.assign(static_cast<size_t>(dcaN) + 1, 0);
    rownum.assign(static_cast<size_t>(dcaN) + 1, 0);
    idat.assign(1, 0);
    qidat.assign(1, 0.0);
    mi = 0;
    n = 0;
    nentries = 0;
    for (int i = 1; i <= dcaN; ++i) {
        const int first = nentries + 1;
        for (int j = 1; j <= dcaM; ++j) {
            const double v = dcarr[j][i];
            // A cell left missing (a column without any value) counts as absent.
            if (!(v > 0) || v == MISSING)
                continue;
            if (nentries == maxentries) {
                nlmessage("No more space for data");
                err = 1;
                return mi;
            }
            ++nentries;
            idat.push_back(j);
            qidat.push_back(v);
            n = std::max(n, j);
        }
        if (nentries < first)
            continue;
        ++mi;
        ibegin[mi] = first;
        iend[mi] = nentries;
        rownum[mi] = i;
    }
    return mi;
}

void Tdca::XMAXMI(const TarrayD& v, int count, double& axmax, double& axmin) const {
    axmax = -1e10;
    axmin = 1e10;
    for (int i = 1; i <= count; ++i) {
        axmax = std::max(axmax, v[i]);
        axmin = std::min(axmin, v[i]);
    }
}

// Adds up entry times sample score for each species; with all scores 1 this gives the column
// totals. u must already hold n + 1 elements.
void Tdca::XYMULT(const TarrayD& x, TarrayD& u) const {
    std::fill(u.begin(), u.begin() + n + 1, 0.0);
    for (int i = 1; i <= mi; ++i)
        for (int e = ibegin[i]; e <= iend[i]; ++e)
            u[idat[e]] += qidat[e] * x[i];
}

void Tdca::YXMULT(const TarrayD& y, TarrayD& v) const {
    for (int i = 1; i <= mi; ++i) {
        double s = 0;
        for (int e = ibegin[i]; e <= iend[i]; ++e)
            s += qidat[e] * y[idat[e]];
        v[i] = s;
    }
}

// Divides the axis into mk - 4 equal segments numbered 3..mk - 2, leaving two empty ones at either
// end for the running means of DETRND. With mk 30 the numbers are 3..28; the largest score would
// come out as 29 and is clamped to 28.
void Tdca::CUTUP(const TarrayD& x, TarrayI& segments) const {
    double axmax = 0, axmin = 0;
    XMAXMI(x, mi, axmax, axmin);
    const double width = (axmax - axmin) / (mk - 4);
    segments.assign(static_cast<size_t>(mi) + 1, 3);
    for (int i = 1; i <= mi; ++i) {
        // An axis without spread puts every sample into the first segment.
        const int s = width > 0 ? dcatrunc((x[i] - axmin) / width) + 3 : 3;
        segments[i] = std::clamp(s, 3, mk - 2);
    }
}

// Subtracts from each sample a trend value for its segment: weighted means over three neighbouring
// segments, averaged over three again. If only segments 3, 4 and 5 are filled, with equal weights
// and scores 1, 2 and 6, zbar[2..4] is 1, 1.5 and 3 and segment 3 loses 1.83. The 1e-12 keeps a
// stretch of empty segments from dividing by zero.
void Tdca::DETRND(TarrayD& x, const TarrayI& segments) const {
    TarrayD z(static_cast<size_t>(mk) + 2, 0.0), w(static_cast<size_t>(mk) + 2, 0.0),
        zbar(static_cast<size_t>(mk) + 2, 0.0);
    for (int i = 1; i <= mi; ++i) {
        z[segments[i]] += x[i] * rowtot[i];
        w[segments[i]] += rowtot[i];
    }
    for (int k = 2; k <= mk - 1; ++k)
        zbar[k] = (z[k - 1] + z[k] + z[k + 1]) / (w[k - 1] + w[k] + w[k + 1] + 1e-12);
    for (int k = 3; k <= mk - 2; ++k)
        z[k] = (zbar[k - 1] + zbar[k] + zbar[k + 1]) / 3;
    for (int i = 1; i <= mi; ++i)
        x[i] -= z[segments[i]];
}

// One averaging round: species scores to sample averages, earlier axes removed, then back to
// species sums. out is not divided by coltot; EIGY does that where it needs scores.
void Tdca::TRANS(const TarrayD& y, TarrayD& out, int earlier) {
    TarrayD x(static_cast<size_t>(mi) + 1, 0.0);
    YXMULT(y, x);
    for (int i = 1; i <= mi; ++i)
        x[i] /= rowtot[i];
    if (earlier > 0 && ira == 1) {
        const TarrayD* axes[] = {&x1, &x2, &x3};
        for (int e = 0; e < earlier; ++e) {
            const TarrayD& xe = *axes[e];
            // The projection needs no division because EIGY leaves x with a rowtot-weighted sum of
            // squares of 1 when ira is 1.
            const double a = dcawsum(rowtot, x, xe, mi);
            for (int i = 1; i <= mi; ++i)
                x[i] -= a * xe[i];
        }
    } else if (earlier > 0) {
        // Removing a later trend can bring back an earlier one, so the passes run up to the latest
        // axis and back down to axis 1: three earlier axes take five passes.
        static const int order1[] = {1};
        static const int order2[] = {1, 2, 1};
        static const int order3[] = {1, 2, 3, 2, 1};
        const TarrayI* segs[] = {nullptr, &ix1, &ix2, &ix3};
        const int* order = earlier == 1 ? order1 : earlier == 2 ? order2 : order3;
        const int passes = 2 * earlier - 1;
        for (int p = 0; p < passes; ++p)
            DETRND(x, *segs[order[p]]);
    }
    XYMULT(x, out);
}

// Measures the spread of species scores around their sample's score and sums it by segment. As a
// side effect x and y are shifted so that the lowest sample score is 0. The slightly negative
// starting sums let SMOOTH recognise segments without samples.
void Tdca::SEGMNT(TarrayD& x, TarrayD& y, TarrayD& varsum, TarrayD& countsum, int m) const {
    varsum.assign(static_cast<size_t>(m) + 1, -1e-20);
    countsum.assign(static_cast<size_t>(m) + 1, -1e-20);
    double axmax = 0, axmin = 0;
    XMAXMI(x, mi, axmax, axmin);
    for (int i = 1; i <= mi; ++i)
        x[i] -= axmin;
    for (int j = 1; j <= n; ++j)
        y[j] -= axmin;
    const double width = (axmax - axmin) / m;
    for (int i = 1; i <= mi; ++i) {
        double sq = 0, dev = 0;
        for (int e = ibegin[i]; e <= iend[i]; ++e) {
            const double a = qidat[e], d = x[i] - y[idat[e]];
            sq += a * a;
            dev += a * d * d;
        }
        // 1 - q is the weight of the sample: two species of 5 each give q = 50 / 100 = 0.5, while
        // a single species would give 1 and is capped so that the weight stays above 0.
        const double q = std::min(sq / (rowtot[i] * rowtot[i]), 0.9999);
        const double v = (2e-20 + dev) / rowtot[i];
        const int k = width > 0 ? std::clamp(dcatrunc(x[i] / width) + 1, 1, m) : 1;
        varsum[k] += v;
        countsum[k] += 1 - q;
    }
}

// A pass averages neighbouring old values with weights of a quarter, a half and a quarter, so (0,
// 4, 0, 0) becomes (1, 2, 1, 0) and the sum is kept. Gaps reset istop; the loop ends after three
// passes in a row without one, or after 50.
void Tdca::SMOOTH(TarrayD& z, int m) const {
    int istop = 1;
    for (int pass = 1; pass <= 50; ++pass) {
        double az2 = z[1], az3 = z[2];
        if (az3 == 0)
            istop = 0;
        z[1] = 0.75 * az2 + 0.25 * az3;
        for (int k = 3; k <= m; ++k) {
            const double az1 = az2;
            az2 = az3;
            az3 = z[k];
            if (az3 <= 0)
                istop = 0;
            z[k - 1] = 0.25 * az1 + 0.5 * az2 + 0.25 * az3;
        }
        z[m] = 0.25 * az2 + 0.75 * az3;
        ++istop;
        if (istop == 4)
            break;
    }
}

// The first pass scales by the overall spread and then stretches or shrinks single segments; the
// second only repeats the scaling, because the stretching has changed the spread.
void Tdca::STRTCH(TarrayD& x, TarrayD& y) const {
    TarrayD varsum, countsum;
    for (int pass = 1; pass <= 2; ++pass) {
        SEGMNT(x, y, varsum, countsum, 20);
        SMOOTH(varsum, 20);
        SMOOTH(countsum, 20);
        double sum = 0;
        for (int k = 1; k <= 20; ++k)
            sum += varsum[k] / countsum[k];
        const double sd = std::sqrt(std::fabs(sum) / 20);
        if (sd > 0) {
            for (int i = 1; i <= mi; ++i)
                x[i] /= sd;
            for (int j = 1; j <= n; ++j)
                y[j] /= sd;
        }
        double axmax = 0, axmin = 0;
        XMAXMI(x, mi, axmax, axmin);
        const double L = std::max(axmax, 0.0);
        // The second pass ends here; so would the first with an axis shorter than the threshold 0.
        if (pass == 2 || L <= 0)
            break;
        // About five segments per unit of length, held within 10..45: L = 3.2 gives 17, L = 1
        // gives 6 and so 10.
        int m = dcatrunc(5 * L) + 1;
        if (m <= 9)
            m = 10;
        if (m >= 46)
            m = 45;
        SEGMNT(x, y, varsum, countsum, m);
        SMOOTH(varsum, m);
        SMOOTH(countsum, m);
        TarrayD d(static_cast<size_t>(m) + 1, 0.0), e(static_cast<size_t>(m) + 2, 0.0);
        double dsum = 0;
        for (int k = 1; k <= m; ++k) {
            // A segment with a large spread gets a small d, which narrows it; the 0.2 / L term
            // limits d where the spread is close to 0. The next loop scales the d to add up to L
            // and stores the new left edges in e.
            d[k] = 1 / std::sqrt(varsum[k] / countsum[k] + 0.2 / L);
            dsum += d[k];
        }
        for (int k = 1; k <= m; ++k) {
            d[k] = d[k] * L / dsum;
            e[k + 1] = e[k] + d[k];
        }
        const double width = L / m;
        for (int j = 1; j <= n; ++j) {
            // With width 0.2, y = 0.5 is 2.5 widths, so s = 3 and the result is e[3] + 0.5 * d[3].
            // Scores outside 0..L are extended from the end segment.
            const int s = std::clamp(dcatrunc(y[j] / width), 0, m - 1) + 1; // no overflow past the largest int
            y[j] = e[s] + (y[j] / width - (s - 1)) * d[s];
        }
        YXMULT(y, x);
        for (int i = 1; i <= mi; ++i)
            x[i] /= rowtot[i];
    }
}

// Finds the leading remaining eigenvalue and its scores; returns 1 on failure. A round expands the
// current y into a block of up to four vectors, orthonormal under the coltot weights, solves the
// small tridiagonal problem and recombines the block into a better y.
int Tdca::EIGY(TarrayD& x, TarrayD& y, double& eig, int earlier) {
    constexpr double tol = 5e-6;
    const double tot = dcasum(coltot, n);
    if (tot == 0)
        return 1;
    const size_t ny = static_cast<size_t>(n) + 1;
    TarrayD t(ny, 0.0), y2(ny, 0.0), y3(ny, 0.0), y4(ny, 0.0), start(ny, 0.0);
    y.assign(ny, 0.0);
    for (int j = 1; j <= n; ++j)
        start[j] = j;
    start[1] = 1.1;
    TRANS(start, y, earlier);
    const auto wnorm = [&](const TarrayD& v) { return std::sqrt(dcawsum(coltot, v, v, n)); };
    int icount = 0;
    double a11 = 0;
    for (;;) {
        // Removing the weighted mean excludes the constant vector, the trivial solution with
        // eigenvalue 1.
        const double mean = dcadot(coltot, y, n) / tot;
        for (int j = 1; j <= n; ++j)
            y[j] -= mean;
        const double norm = wnorm(y);
        if (norm == 0)
            return 1;
        for (int j = 1; j <= n; ++j)
            y[j] /= norm;

        TRANS(y, t, earlier);
        a11 = dcadot(t, y, n);
        double mu = dcasum(t, n) / tot;
        for (int j = 1; j <= n; ++j)
            y2[j] = t[j] / coltot[j] - a11 * y[j] - mu;
        const double b1 = wnorm(y2);
        if (b1 == 0)
            return 1;
        for (int j = 1; j <= n; ++j)
            y2[j] /= b1;
        // b1 is the length of what is left of the averaged y after subtracting its mean and a11
        // times y, so a small b1 means that y reproduces itself and a11 is its eigenvalue.
        if (b1 < tol || icount > 999)
            break;
        ++icount;

        TRANS(y2, t, earlier);
        const double a22 = dcadot(t, y2, n), g = dcadot(t, y, n);
        mu = dcasum(t, n) / tot;
        for (int j = 1; j <= n; ++j)
            y3[j] = t[j] / coltot[j] - g * y[j] - a22 * y2[j] - mu;
        double a23 = wnorm(y3), a33 = 0, a34 = 0, a44 = 0;
        // A vector this short is treated as rounding. With its matrix entries left at 0, its share
        // in p becomes exactly 0, so whatever y3 and y4 still hold adds nothing to y.
        if (a23 <= tol) {
            a23 = 0;
        } else {
            for (int j = 1; j <= n; ++j)
                y3[j] /= a23;
            TRANS(y3, t, earlier);
            a33 = dcadot(t, y3, n);
            const double g1 = dcadot(t, y, n), g2 = dcadot(t, y2, n);
            mu = dcasum(t, n) / tot;
            for (int j = 1; j <= n; ++j)
                y4[j] = t[j] / coltot[j] - g1 * y[j] - a33 * y3[j] - mu - g2 * y2[j];
            a34 = wnorm(y4);
            if (a34 <= tol) {
                a34 = 0;
            } else {
                for (int j = 1; j <= n; ++j)
                    y4[j] /= a34;
                TRANS(y4, t, earlier);
                a44 = dcadot(t, y4, n);
            }
        }

        // Power iteration on the tridiagonal matrix of the block.
        const double diag[4] = {a11, a22, a33, a44}, off[3] = {b1, a23, a34};
        const auto multiply = [&](const double* in, double* out) {
            for (int k = 0; k < 4; ++k) {
                double s = diag[k] * in[k];
                if (k > 0)
                    s += off[k - 1] * in[k - 1];
                if (k < 3)
                    s += off[k] * in[k + 1];
                out[k] = s;
            }
        };
        double p[4] = {1, 0.1, 0.01, 0.001}, w[4], q[4];
        for (int it = 1; it <= 100; ++it) {
            multiply(p, w);
            // Two multiplications per round: at convergence q is the squared eigenvalue times p,
            // so w / sqrt(e) equals p and resid goes to 0.
            multiply(w, q);
            const double e = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            if (e == 0)
                return 1;
            for (int k = 0; k < 4; ++k)
                p[k] = q[k] / e;
            if (it % 5 != 0) {
                double resid = 0;
                for (int k = 0; k < 4; ++k) {
                    const double d = p[k] - w[k] / std::sqrt(e);
                    resid += d * d;
                }
                if (std::sqrt(resid) < 0.05 * tol)
                    break;
            }
        }
        for (int j = 1; j <= n; ++j)
            y[j] = p[0] * y[j] + p[1] * y2[j] + p[2] * y3[j] + p[3] * y4[j];
    }

    eig = a11;
    double axmax = 0, axmin = 0;
    XMAXMI(y, n, axmax, axmin);
    if (-axmin > axmax)
        for (int j = 1; j <= n; ++j)
            y[j] = -y[j];
    x.assign(static_cast<size_t>(mi) + 1, 0.0);
    YXMULT(y, x);
    for (int i = 1; i <= mi; ++i) {
        if (rowtot[i] == 0)
            return 1;
        x[i] /= rowtot[i];
    }
    if (ira == 0 && eig <= 0.999) {
        for (int r = 1; r <= 4; ++r)
            STRTCH(x, y);
        return 0;
    }
    double ss = 0;
    for (int i = 1; i <= mi; ++i)
        ss += rowtot[i] * x[i] * x[i];
    const double s = std::sqrt(ss);
    if (s == 0)
        return 1;
    for (int i = 1; i <= mi; ++i)
        x[i] /= s;
    for (int j = 1; j <= n; ++j)
        y[j] /= s;
    double sd = 0;
    // Near 1 the table almost falls apart into separate groups and the spread within samples is
    // close to 0, so the largest absolute score serves as the scale instead. Taking both signs
    // makes the sign flip above irrelevant.
    if (eig > 0.999) {
        sd = std::max(axmax / s, -axmin / s);
    } else {
        double dev = 0;
        for (int i = 1; i <= mi; ++i)
            for (int e = ibegin[i]; e <= iend[i]; ++e) {
                const double d = x[i] - y[idat[e]];
                dev += qidat[e] * d * d;
            }
        sd = std::sqrt(dev / tot);
    }
    if (sd == 0)
        return 1;
    // Only y gets the final scale; x keeps its unit sum of squares for the projection in TRANS.
    for (int j = 1; j <= n; ++j)
        y[j] /= sd;
    return 0;
}

bool Tdca::compute(Tdcaresult& result) {
    err = 0;
    // mk holds the spin box value outside compute and the effective value within it. The returns
    // go through finish, or a second call would add 4 again: 26 would become 30 and then 34.
    const int spin = mk;
    mk = dcamk(spin);
    const auto finish = [&](bool ok) {
        mk = spin;
        return ok;
    };
    Tdcaresult res;
    res.samplekept.assign(static_cast<size_t>(dcaN) + 1, false);
    res.specieskept.assign(static_cast<size_t>(dcaM) + 1, false);
    for (int k = 1; k <= 3; ++k) {
        res.samplescore[k].assign(static_cast<size_t>(dcaN) + 1, 0);
        res.speciesscore[k].assign(static_cast<size_t>(dcaM) + 1, 0);
    }
    QUIKIN();
    if (err != 0)
        return finish(false);
    keepalive();
    for (int e = 1; e <= nentries; ++e)
        qidat[e] = std::max(qidat[e], 1e-10);
    coltot.assign(static_cast<size_t>(n) + 1, 0.0);
    rowtot.assign(static_cast<size_t>(mi) + 1, 0.0);
    XYMULT(TarrayD(static_cast<size_t>(mi) + 1, 1.0), coltot);
    // Species below n without entries get 1e-11 so that divisions work. As entries are at least
    // 1e-10, a total above 1e-11 later marks the species that have one.
    for (int j = 1; j <= n; ++j)
        coltot[j] = std::max(coltot[j], 1e-11);
    YXMULT(TarrayD(static_cast<size_t>(n) + 1, 1.0), rowtot);
    keepalive();

    std::array<TarrayD, 5> xs, ys;
    TarrayD* keep[] = {nullptr, &x1, &x2, &x3};
    TarrayI* segs[] = {nullptr, &ix1, &ix2, &ix3};
    for (int k = 1; k <= 4; ++k) {
        if (EIGY(xs[k], ys[k], res.eig[k], k - 1) != 0) {
            nlmessage("Eigenanalysis failed for axis " + std::to_string(k));
            break;
        }
        res.axes = k;
        if (k <= 3) {
            *keep[k] = xs[k];
            if (ira == 0)
                CUTUP(xs[k], *segs[k]);
        }
        keepalive();
    }

    TarrayD v(static_cast<size_t>(mi) + 1, 0.0);
    for (int i = 1; i <= mi; ++i)
        res.samplekept[static_cast<size_t>(rownum[i])] = true;
    for (int j = 1; j <= n; ++j)
        res.specieskept[static_cast<size_t>(j)] = coltot[j] > 1e-11;
    // An empty axis (eigenvalue below 1e-12 of the first; the first below 1e-12 of the trivial
    // eigenvalue 1, as when every sample has the same proportions) carries only rounding: its
    // scores are 0.
    const auto empty = [&res](int k) { return res.eig[1] < 1e-12 || res.eig[k] < 1e-12 * res.eig[1]; };
    for (int k = 1; k <= std::min(res.axes, 3); ++k) {
        if (empty(k))
            continue;
        // Sample scores are averaged afresh from the final species scores, then truncated to
        // hundredths: 1.239 becomes 123.
        YXMULT(ys[k], v);
        for (int i = 1; i <= mi; ++i)
            res.samplescore[k][rownum[i]] = dcatrunc(100 * v[i] / rowtot[i]);
        for (int j = 1; j <= n; ++j)
            res.speciesscore[k][j] = dcatrunc(100 * ys[k][j]);
    }
    keepalive();
    result = std::move(res);
    return finish(true);
}

} // namespace dca
