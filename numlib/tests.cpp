#include "numlib/tests.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/svd.h"

namespace {

inline int highindex(const TarrayD& v) { return v.empty() ? 0 : static_cast<int>(v.size()) - 1; }

// t and its two-sided p when the standard error is zero.
void zerospread(double diff, double& t, double& p) {
    if (diff == 0.0) {
        t = 0.0;
        p = 1.0;
    } else {
        t = diff > 0.0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        p = 0.0;
    }
}

inline double tprob(double df, double t) { return betai(0.5 * df, 0.5, df / (df + t * t)); }

// The pooled values x[1..n1] followed by y[1..n2].
TarrayD pool(const TarrayD& x, int n1, const TarrayD& y, int n2) {
    TarrayD a(static_cast<size_t>(n1 + n2) + 1);
    for (int i = 1; i <= n1; ++i)
        a[i] = x[i];
    for (int i = 1; i <= n2; ++i)
        a[n1 + i] = y[i];
    return a;
}

// All of a[from..to] equal.
bool constantrun(const TarrayD& a, int from, int to) {
    for (int i = from + 1; i <= to; ++i)
        if (a[i] != a[from])
            return false;
    return true;
}

// Mean and sample variance (0 for fewer than two values) of a[from..to].
void meanvar(const TarrayD& a, int from, int to, double& mean, double& var) {
    const int k = to - from + 1;
    double s = 0.0;
    for (int i = from; i <= to; ++i)
        s += a[i];
    mean = s / k;
    double ss = 0.0;
    for (int i = from; i <= to; ++i)
        ss += (a[i] - mean) * (a[i] - mean);
    var = k < 2 ? 0.0 : ss / (k - 1);
}

// Ranks of x and y (tie-corrected, as in spear): rx[i], ry[i] belong together; sf and sg are the
// tie sums.
void spearranks(const TarrayD& x, const TarrayD& y, int n, TarrayD& rx, TarrayD& ry, double& sf, double& sg) {
    rx.assign(x.begin(), x.begin() + n + 1);
    ry.assign(y.begin(), y.begin() + n + 1);
    heapsort2(n, rx, ry);
    crank(n, rx, sf);
    heapsort2(n, ry, rx);
    crank(n, ry, sg);
}

// Depth-first enumeration of all assignments of the y ranks to the x ranks for spearexact. A
// pairing counts when its rho^2 >= rs^2. rho is a linear function of D, so this is decided on
// |centre - D| >= |centre - d| with centre = (n^3 - n)/6 - (sf + sg)/12: D, d and centre are
// multiples of 1/4 and exact in double precision, so a pairing and its mirror image (rho = -rs)
// are never split by rounding.
struct SpearPerm {
    const TarrayD &rx, &ry;
    int n;
    double centre, observed; // observed = |centre - d|
    std::vector<char> used;
    long long count = 0;

    void spearperm(int depth, double partial) {
        if (depth > n) {
            if (std::fabs(centre - partial) >= observed)
                ++count;
            return;
        }
        for (int j = 1; j <= n; ++j) {
            if (used[j])
                continue;
            used[j] = 1;
            const double diff = rx[depth] - ry[j];
            spearperm(depth + 1, partial + diff * diff);
            used[j] = 0;
        }
    }
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Tests from summary statistics

void ttest2(int n1, int n2, double& t, double& p, double variance1, double variance2, double mean1, double mean2) {
    const double df = n1 + n2 - 2;
    if (n1 < 1 || n2 < 1 || df < 1.0) {
        t = p = MISSING;
        return;
    }
    const double svar = ((n1 - 1) * variance1 + (n2 - 1) * variance2) / df;
    const double se = std::sqrt(svar * (1.0 / n1 + 1.0 / n2));
    if (se == 0.0) {
        zerospread(mean1 - mean2, t, p);
        return;
    }
    t = (mean1 - mean2) / se;
    p = tprob(df, t);
}

void tutest(int n1, int n2, double& t, double& p, double variance1, double variance2, double mean1, double mean2) {
    if (n1 < 2 || n2 < 2) {
        t = p = MISSING;
        return;
    }
    const double v1 = variance1 / n1, v2 = variance2 / n2;
    if (v1 + v2 == 0.0) {
        zerospread(mean1 - mean2, t, p);
        return;
    }
    t = (mean1 - mean2) / std::sqrt(v1 + v2);
    const double df = (v1 + v2) * (v1 + v2) / (v1 * v1 / (n1 - 1) + v2 * v2 / (n2 - 1));
    p = tprob(df, t);
}

void ftest(int n1, int n2, double& f, double& p, double& df1, double& df2, double variance1, double variance2) {
    if (variance1 > variance2) {
        df1 = n1 - 1;
        df2 = n2 - 1;
    } else {
        df1 = n2 - 1;
        df2 = n1 - 1;
    }
    if (n1 < 2 || n2 < 2) {
        f = p = MISSING;
        return;
    }
    if (variance1 == 0.0 && variance2 == 0.0) {
        f = 1.0;
        p = 1.0;
        return;
    }
    f = variance1 > variance2 ? variance1 / variance2 : variance2 / variance1;
    // Twice the upper tail of F(df1, df2) at f. The upper tail is written once as
    // 1 - I(df1/2, df2/2; df1/(df1 + df2/f)) and once as I(df2/2, df1/2; df2/(df2 + df1 f)); both
    // forms run the same continued fraction, but the first loses everything to cancellation when
    // the tail is tiny (p came out halved), so the second is taken twice.
    p = 2.0 * betai(0.5 * df2, 0.5 * df1, df2 / (df2 + df1 * f));
    if (p > 1.0)
        p = 2.0 - p;
}

// ---------------------------------------------------------------------------------------------
// Permutation tests

void permttest(const TarrayD& x, const TarrayD& y, double& p, int nperm, double observed, const Tcancelprobe& cancel) {
    const int n1 = highindex(x), n2 = highindex(y), n = n1 + n2;
    if (n1 < 1 || n2 < 1) {
        p = 1.0;
        return;
    }
    TarrayD a = pool(x, n1, y, n2);
    // Arrangements whose mean difference equals the observed one (ties, and the observed split
    // itself) come out a few units of rounding above or below it, depending on the order of
    // summation; they count as equal. 4 N eps max|value| bounds the rounding of both differences.
    double amax = 0.0;
    for (int i = 1; i <= n; ++i)
        amax = std::max(amax, std::fabs(a[i]));
    const double bound = observed - 4.0 * n * std::numeric_limits<double>::epsilon() * amax;
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        if (cancel && cancel())
            break;
        ran1shuffle(a, n);
        double s1 = 0.0, s2 = 0.0;
        for (int i = 1; i <= n1; ++i)
            s1 += a[i];
        for (int i = n1 + 1; i <= n; ++i)
            s2 += a[i];
        if (std::fabs(s1 / n1 - s2 / n2) >= bound)
            ++count;
    }
    p = (count + 1.0) / (nperm + 1.0);
}

void permftest(const TarrayD& x, const TarrayD& y, double& p, int nperm, double observed, const Tcancelprobe& cancel) {
    const int n1 = highindex(x), n2 = highindex(y), n = n1 + n2;
    if (n1 < 1 || n2 < 1) {
        p = 1.0;
        return;
    }
    TarrayD a = pool(x, n1, y, n2);
    // Ratios equal to the observed one count, whatever the rounding: 4 (N + 8) eps bounds the
    // relative rounding of both ratios.
    const double bound = observed * (1.0 - 4.0 * (n + 8) * std::numeric_limits<double>::epsilon());
    int count = 0, valid = 0;
    for (int r = 0; r < nperm; ++r) {
        if (cancel && cancel())
            break;
        ran1shuffle(a, n);
        // A part of equal values has no variance, though its computed variance need not be 0.
        if (constantrun(a, 1, n1) || constantrun(a, n1 + 1, n))
            continue;
        double m1, v1, m2, v2;
        meanvar(a, 1, n1, m1, v1);
        meanvar(a, n1 + 1, n, m2, v2);
        ++valid;
        const double ratio = v1 > v2 ? v1 / v2 : v2 / v1;
        if (ratio >= bound)
            ++count;
    }
    p = (count + 1.0) / (valid + 1.0);
}

// ---------------------------------------------------------------------------------------------
// Distribution tests

void eppssingleton(int n1, int n2, const TarrayD& x, const TarrayD& y, double& w2, double& p) {
    if (n1 < 2 || n2 < 2) {
        w2 = p = MISSING;
        return;
    }
    const int n = n1 + n2;
    TarrayD a = pool(x, n1, y, n2);
    heapsort(n, a);
    const int k1 = n / 4, k3 = (3 * n) / 4;
    const double q1 = (a[k1] + a[k1 + 1]) / 2.0;
    const double q3 = (a[k3] + a[k3 - 1]) / 2.0;
    const double s = (q3 - q1) / 2.0;
    if (!(s > 0.0) || !std::isfinite(s)) {
        w2 = p = MISSING;
        return;
    }
    const double t1 = 0.4 / s, t2 = 0.8 / s;

    // g(v) of each sample as four columns, then mean vectors and covariances with divisor n.
    TarrayD mean[2];
    TarrayDD cov[2];
    const TarrayD* samples[2] = {&x, &y};
    const int sizes[2] = {n1, n2};
    for (int k = 0; k < 2; ++k) {
        const int m = sizes[k];
        TarrayDD g(5, TarrayD(static_cast<size_t>(m) + 1));
        for (int i = 1; i <= m; ++i) {
            const double v = (*samples[k])[i];
            g[1][i] = std::cos(t1 * v);
            g[2][i] = std::sin(t1 * v);
            g[3][i] = std::cos(t2 * v);
            g[4][i] = std::sin(t2 * v);
        }
        mean[k].assign(5, 0.0);
        cov[k] = makematrix(4, 4);
        for (int r = 1; r <= 4; ++r) {
            double sum = 0.0;
            for (int i = 1; i <= m; ++i)
                sum += g[r][i];
            mean[k][r] = sum / m;
            for (int c = 1; c <= r; ++c)
                cov[k][r][c] = cov[k][c][r] = veccov(g[r], g[c], m) * (m - 1) / m;
        }
    }
    TarrayDD c = makematrix(4, 4);
    for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 4; ++col)
            c[r][col] = static_cast<double>(n) / n1 * cov[0][r][col] + static_cast<double>(n) / n2 * cov[1][r][col];
    TarrayDD cinv;
    int rank = 0;
    pseudoinverse(c, 4, cinv, rank);
    if (cinv.empty() || rank == 0) {
        w2 = p = MISSING;
        return;
    }
    double d[5];
    for (int r = 1; r <= 4; ++r)
        d[r] = mean[0][r] - mean[1][r];
    double q = 0.0;
    for (int r = 1; r <= 4; ++r)
        for (int col = 1; col <= 4; ++col)
            q += d[r] * cinv[r][col] * d[col];
    // The quadratic form of a pseudoinverse is never negative; a negative value is rounding noise
    // of a covariance that is singular to working precision (samples lying apart by many times
    // their spread), and no p value can be read from it.
    if (q < 0.0) {
        w2 = p = MISSING;
        return;
    }
    w2 = n * q;
    if (n1 <= 24 && n2 <= 24)
        w2 /= 1.0 + std::pow(n, -0.45) + 10.1 * (std::pow(n1, -1.7) + std::pow(n2, -1.7));
    p = gammq(rank / 2.0, w2 / 2.0);
}

double ksdistance(int n1, int n2, const TarrayD& x, const TarrayD& y) {
    // Each step passes the whole run of the smallest value left, in both samples, so the
    // distance is read only where both functions have taken all values up to that point.
    int j1 = 1, j2 = 1;
    double d = 0.0;
    while (j1 <= n1 && j2 <= n2) {
        const double v = std::min(x[j1], y[j2]);
        while (j1 <= n1 && x[j1] == v)
            ++j1;
        while (j2 <= n2 && y[j2] == v)
            ++j2;
        d = std::max(d, std::fabs(static_cast<double>(j2 - 1) / n2 - static_cast<double>(j1 - 1) / n1));
    }
    return d;
}

void kstwo(int n1, int n2, TarrayD& x, TarrayD& y, double& d, double& prob) {
    heapsort(n1, x);
    heapsort(n2, y);
    d = ksdistance(n1, n2, x, y);
    const double ne = static_cast<double>(n1) * n2 / (n1 + n2);
    const double rne = std::sqrt(ne);
    prob = probks((rne + 0.12 + 0.11 / rne) * d);
}

// ---------------------------------------------------------------------------------------------
// Correlation tests

void spear(const TarrayD& x, const TarrayD& y, int n, double& d, double& zd, double& probd, double& rs,
           double& probrs) {
    TarrayD rx, ry;
    double sf, sg;
    spearranks(x, y, n, rx, ry, sf, sg);
    d = 0.0;
    for (int j = 1; j <= n; ++j)
        d += (rx[j] - ry[j]) * (rx[j] - ry[j]);
    const double en = n;
    const double en3n = en * en * en - en;
    const double aved = en3n / 6.0 - (sf + sg) / 12.0;
    const double fac = (1.0 - sf / en3n) * (1.0 - sg / en3n);
    if (fac == 0.0) {
        rs = zd = probd = probrs = 0.0;
        return;
    }
    const double vard = ((en - 1.0) * en * en * (en + 1.0) * (en + 1.0) / 36.0) * fac;
    zd = (d - aved) / std::sqrt(vard);
    probd = erfcc(std::fabs(zd) / 1.4142136);
    rs = (1.0 - (6.0 / en3n) * (d + (sf + sg) / 12.0)) / std::sqrt(fac);
    const double f = (1.0 + rs) * (1.0 - rs);
    if (f > 0.0) {
        const double t = rs * std::sqrt((en - 2.0) / f);
        const double df = en - 2.0;
        probrs = betai(0.5 * df, 0.5, df / (df + t * t));
    } else {
        probrs = 0.0;
    }
}

void spearexact(const TarrayD& x, const TarrayD& y, int n, double& p) {
    if (n > 12) { // n! overflows 32 bits, and the enumeration would not end in useful time
        p = MISSING;
        return;
    }
    if (n < 2) {
        p = 1.0;
        return;
    }
    TarrayD rx, ry;
    double sf, sg;
    spearranks(x, y, n, rx, ry, sf, sg);
    double d = 0.0;
    for (int j = 1; j <= n; ++j)
        d += (rx[j] - ry[j]) * (rx[j] - ry[j]);
    const double en = n;
    const double en3n = en * en * en - en;
    const double fac = (1.0 - sf / en3n) * (1.0 - sg / en3n);
    if (fac == 0.0) {
        p = 1.0;
        return;
    }
    const double centre = en3n / 6.0 - (sf + sg) / 12.0;
    SpearPerm e{rx, ry, n, centre, std::fabs(centre - d), std::vector<char>(static_cast<size_t>(n) + 1, 0)};
    e.spearperm(1, 0.0);
    int32_t nfact = 1;
    for (int i = 2; i <= n; ++i)
        nfact *= i;
    p = static_cast<double>(e.count) / nfact;
}

void kendl1(const TarrayD& x, const TarrayD& y, int n, double& tau, double& z, double& prob) {
    double c1 = 0.0, c2 = 0.0, is = 0.0;
    for (int j = 1; j < n; ++j) {
        for (int k = j + 1; k <= n; ++k) {
            const double a1 = x[j] - x[k];
            const double a2 = y[j] - y[k];
            const double aa = a1 * a2;
            if (aa != 0.0) {
                ++c1;
                ++c2;
                is += aa > 0.0 ? 1.0 : -1.0;
            } else {
                if (a1 != 0.0)
                    ++c1;
                if (a2 != 0.0)
                    ++c2;
            }
        }
    }
    if (c1 == 0.0 || c2 == 0.0)
        tau = MISSING;
    else
        tau = is / (std::sqrt(c1) * std::sqrt(c2));
    const double en = n;
    z = tau / std::sqrt((4.0 * en + 10.0) / (9.0 * en * (en - 1.0)));
    prob = erfcc(std::fabs(z) / 1.4142136);
}
