/*
 * Smooths a series with missing cells by one of seven methods. smoothseries presets the output to
 * MISSING and picks the method; moving average, Gaussian and Savitzky-Golay differ only in the
 * weights they pass to smweighted, and savgol supplies those of the last. Median, AR1 and
 * non-local means have routines of their own. In all of them a missing input gives a missing
 * output.
 */
#include "analyses/timeseries/smoothers.h"

#include <algorithm>
#include <cmath>

#include "numlib/linalg.h"
#include "numlib/stats.h"

// Finds the weights by a least-squares fit of a polynomial of degree m to the offsets -nl..nr; ld
// picks the coefficient they estimate, 0 being the smoothed value. np must be at least nl + nr +
// 1, or offsets share a slot, and nl + nr at least m, or the equations have no unique solution.
void savgol(TarrayD& c, int np, int nl, int nr, int ld, int m) {
    const int m1 = m + 1;
    TarrayDD a(static_cast<size_t>(m1) + 1, TarrayD(static_cast<size_t>(m1) + 1, 0.0));
    for (int j = 0; j <= 2 * m; ++j) {
        double s = j == 0 ? 1 : 0;
        for (int k = 1; k <= nr; ++k)
            s += std::pow(static_cast<double>(k), j);
        for (int k = 1; k <= nl; ++k)
            s += std::pow(static_cast<double>(-k), j);
        // The sum of k^j belongs in each cell whose two powers add up to j. For m = 2 and j = 2, i
        // = -2, 0, 2 sets a[1][3], a[2][2] and a[3][1].
        const int mm = std::min(j, 2 * m - j);
        for (int i = -mm; i <= mm; i += 2)
            a[1 + (j + i) / 2][1 + (j - i) / 2] = s;
    }
    TarrayI indx(static_cast<size_t>(m1) + 1, 0);
    double d = 0;
    ludcmp(a, m1, indx, d);
    TarrayD b(static_cast<size_t>(m1) + 1, 0.0);
    b[ld + 1] = 1;
    lubksb(a, m1, indx, b);
    for (int k = 1; k <= np; ++k)
        c[k] = 0;
    for (int k = -nl; k <= nr; ++k) {
        double s = b[1];
        double fac = 1;
        for (int j = 1; j <= m; ++j) {
            fac *= k;
            s += b[j + 1] * fac;
        }
        // Offset 0 goes to slot 1, -1 to slot 2 and 1 to slot np. With nl = nr = 2, np = 5, ld = 0
        // and m = 2, slots 1 to 5 hold 17, 12, -3, -3 and 12, each divided by 35.
        c[((np - k) % np) + 1] = s;
    }
}

namespace {

inline bool smpresent(double v) { return v != MISSING; }

// Weighted mean over the offsets -h..h of the present values inside 1..n, weight w[k + h + 1].
void smweighted(const TarrayD& x, int n, int h, const TarrayD& w, TarrayD& out) {
    for (int i = 1; i <= n; ++i) {
        if (!smpresent(x[i]))
            continue;
        double s = 0, sw = 0;
        // The window is cut at the ends of the series, and dividing by the weights really used
        // makes up for cells left out. Equal weights with h = 1 turn 2, 4, 9 into 3, 5, 6.5.
        for (int k = std::max(-h, 1 - i); k <= std::min(h, n - i); ++k) {
            const double v = x[i + k];
            if (!smpresent(v))
                continue;
            s += w[k + h + 1] * v;
            sw += w[k + h + 1];
        }
        out[i] = s / sw;
    }
}

void smmedian(const TarrayD& x, int n, int h, TarrayD& out) {
    TarrayD work;
    work.reserve(static_cast<size_t>(2 * h) + 2);
    for (int i = 1; i <= n; ++i) {
        if (!smpresent(x[i]))
            continue;
        work.assign(1, 0.0);
        for (int k = std::max(-h, 1 - i); k <= std::min(h, n - i); ++k)
            if (smpresent(x[i + k]))
                work.push_back(x[i + k]);
        out[i] = vecmedian(work);
    }
}

void smar1(const TarrayD& x, int n, double alpha, TarrayD& out) {
    bool started = false;
    double prev = 0;
    for (int i = 1; i <= n; ++i) {
        if (!smpresent(x[i]))
            continue;
        // The first present value starts the average, and a gap leaves prev unchanged: alpha = 0.5
        // turns 4, missing, 8 into 4, missing, 6.
        prev = started ? (1 - alpha) * x[i] + alpha * prev : x[i];
        started = true;
        out[i] = prev;
    }
}

void smnonlocal(const TarrayD& x, int n, int N, double lambda, TarrayD& out) {
    const int hp = (N - 1) / 2;
    const int P = 2 * hp + 1;
    for (int i = 1; i <= n; ++i)
        out[i] = x[i];
    // Positions outside lo..hi keep their input value. The bounds hold the indices m + hp and m -
    // hp - 1 into cum within the series: n = 10 and N = 3 give 3 to 9.
    const int lo = hp + 2, hi = n - hp;
    if (lo > hi)
        return;
    TarrayD W(static_cast<size_t>(n) + 1, 0.0);
    for (int m = lo; m <= hi; ++m)
        if (smpresent(x[m]))
            out[m] = 0;
    // The weight falls with the mean squared difference of two patches: lambda = 1, P = 3 and D =
    // 6 give exp(-1) = 0.368.
    const double scale = 1.0 / (2 * lambda * lambda * P);
    // Running sums of the squared differences: cum[l] = d(1) + ... + d(l).
    TarrayD cum(static_cast<size_t>(n) + 1, 0.0);
    for (int k = -(n / 2); k <= n / 2; ++k) {
        cum[0] = 0;
        for (int l = 1; l <= n; ++l) {
            double d = 0;
            const int lk = l + k;
            if (lk >= 1 && lk <= n && smpresent(x[l]) && smpresent(x[lk])) {
                const double u = x[l] - x[lk];
                d = u * u;
            }
            cum[l] = cum[l - 1] + d;
        }
        const int mfrom = std::max(lo, 1 - k), mto = std::min(hi, n - k);
        for (int m = mfrom; m <= mto; ++m) {
            if (!smpresent(x[m]) || !smpresent(x[m + k]))
                continue;
            // Subtracting two running sums gives the total over m - hp..m + hp in one step,
            // whatever the patch length. Pairs with a missing or outside cell have added 0.
            const double D = k == 0 ? 0 : cum[m + hp] - cum[m - hp - 1];
            // exp(-0 / 0) of a zero lambda counts as an exact match.
            const double w = D == 0 ? 1.0 : std::exp(-D * scale);
            out[m] += w * x[m + k];
            W[m] += w;
        }
    }
    // The shift k = 0 has given each present position a weight of 1, so W[m] is at least 1 here.
    for (int m = lo; m <= hi; ++m)
        if (smpresent(x[m]))
            out[m] /= W[m] + 1e-40;
}

} // namespace

void smoothseries(Tsmoother kind, const TarrayD& x, int n, int N, double alpha, double lambda, TarrayD& out) {
    out.assign(static_cast<size_t>(n) + 1, MISSING);
    int h = N / 2;
    switch (kind) {
    case Tsmoother::movingaverage:
        smweighted(x, n, h, TarrayD(static_cast<size_t>(2 * h) + 2, 1.0), out);
        break;
    case Tsmoother::gaussian: {
        TarrayD w(static_cast<size_t>(2 * h) + 2, 0.0);
        const int c = h + 1;
        // The width grows with the window: 5 points give sigma = 3 / 5 = 0.6 and weights 1, 0.249
        // and 0.004 at offsets 0, 1 and 2.
        const double sigma = c / 5.0;
        for (int s = 1; s <= 2 * h + 1; ++s)
            w[s] = std::exp(-static_cast<double>((s - c) * (s - c)) / (2 * sigma * sigma));
        smweighted(x, n, h, w, out);
        break;
    }
    case Tsmoother::movingmedian:
        smmedian(x, n, h, out);
        break;
    case Tsmoother::ar1:
        smar1(x, n, alpha, out);
        break;
    case Tsmoother::savgol2:
    case Tsmoother::savgol4: {
        const int m = kind == Tsmoother::savgol2 ? 2 : 4;
        // Degree 2 needs 3 points and degree 4 needs 5. With just that many the curve meets each
        // point, so a full window returns the value itself.
        if (N < m + 1)
            N = m + 1;
        h = N / 2;
        TarrayD c(static_cast<size_t>(N) + 1, 0.0);
        // N must be odd, so that its slots exactly hold the offsets -h..h.
        savgol(c, N, h, h, 0, m);
        // Weights by offset: w[k + h + 1] for k = -h..h.
        TarrayD w(static_cast<size_t>(2 * h) + 2, 0.0);
        for (int k = -h; k <= h; ++k)
            w[k + h + 1] = k <= 0 ? c[1 - k] : c[N - k + 1];
        smweighted(x, n, h, w, out);
        break;
    }
    case Tsmoother::nonlocalmeans:
        smnonlocal(x, n, N, lambda, out);
        break;
    }
}
