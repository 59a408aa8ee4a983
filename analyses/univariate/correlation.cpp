#include "analyses/univariate/correlation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "numlib/distributions.h"
#include "numlib/linalg.h"
#include "numlib/minimize.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/tests.h"

namespace {

constexpr double corrEps = std::numeric_limits<double>::epsilon();

// Sum of a[k] b[k], k = 1..n, in four running sums (the loop-carried addition is the bottleneck).
double corrdot(const TarrayD& a, const TarrayD& b, int n) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int k = 1;
    for (; k + 3 <= n; k += 4) {
        s0 += a[k] * b[k];
        s1 += a[k + 1] * b[k + 1];
        s2 += a[k + 2] * b[k + 2];
        s3 += a[k + 3] * b[k + 3];
    }
    for (; k <= n; ++k)
        s0 += a[k] * b[k];
    return (s0 + s1) + (s2 + s3);
}

double corrbetap(double df, double t) { return betai(0.5 * df, 0.5, df / (df + t * t)); }

void storepair(TarrayDD& m, int i, int j, double v) { m[i][j] = m[j][i] = v; }

// The rows where both columns i and j are present.
int completepairs(const TarrayDD& arr, int M, int i, int j, TarrayD& x, TarrayD& y) {
    x.assign(static_cast<size_t>(M) + 1, 0.0);
    y.assign(static_cast<size_t>(M) + 1, 0.0);
    int n = 0;
    for (int r = 1; r <= M; ++r)
        if (arr[r][i] != MISSING && arr[r][j] != MISSING) {
            ++n;
            x[n] = arr[r][i];
            y[n] = arr[r][j];
        }
    return n;
}

void pairmeans(const TarrayD& x, const TarrayD& y, int n, double& mx, double& my) {
    mx = my = 0.0;
    for (int k = 1; k <= n; ++k) {
        mx += x[k];
        my += y[k];
    }
    mx /= n;
    my /= n;
}

void pearsonr(const TarrayD& x, const TarrayD& y, int n, double& r, double& p, double& sxy) {
    double mx, my;
    pairmeans(x, y, n, mx, my);
    double sxx = 0.0, syy = 0.0;
    sxy = 0.0;
    for (int k = 1; k <= n; ++k) {
        const double dx = x[k] - mx, dy = y[k] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
    }
    r = sxy / (std::sqrt(sxx * syy) + 1e-20);
    const double R = std::max(0.0, (n - 2.0) / ((1.0 + r + 1e-10) * (1.0 - r + 1e-10)));
    const double t = r * std::sqrt(R);
    p = corrbetap(n - 2.0, t);
}

// Dense integer codes 0..k-1 of the values v[1..n] (equal values, equal codes).
TarrayI densecodes(const TarrayD& v, int n) {
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return v[a] < v[b]; });
    TarrayI code(static_cast<size_t>(n) + 1, 0);
    int c = 0;
    for (int k = 0; k < n; ++k) {
        if (k > 0 && v[order[k]] != v[order[k - 1]])
            ++c;
        code[order[k]] = c;
    }
    return code;
}

// Kendall's C - D for a fixed x and permuted y (Knight's counting with a Fenwick tree): x's order
// and its runs of ties are set up once; each count walks the runs in x order, and for each value
// counts the earlier values (of earlier runs) below it (concordant) and above it (discordant) with
// a Fenwick tree over the y codes. Pairs tied in x (one run) or in y count as neither.
class TkendallCounter {
public:
    TkendallCounter(const TarrayD& x, const TarrayD& y, int n) : n(n) {
        xorder.resize(static_cast<size_t>(n));
        std::iota(xorder.begin(), xorder.end(), 1);
        std::stable_sort(xorder.begin(), xorder.end(), [&](int a, int b) { return x[a] < x[b]; });
        for (int k = 0; k < n;) {
            int e = k + 1;
            while (e < n && x[xorder[static_cast<size_t>(e)]] == x[xorder[static_cast<size_t>(k)]])
                ++e;
            runs.push_back(k);
            k = e;
        }
        runs.push_back(n);
        const TarrayI yc = densecodes(y, n);
        K = n > 0 ? *std::max_element(yc.begin() + 1, yc.end()) + 1 : 0;
        tree.resize(static_cast<size_t>(K) + 1);
        count.resize(static_cast<size_t>(K));
        seq.resize(static_cast<size_t>(n));
    }
    // C - D for the y codes ycode[1..n] (codes of the y value now at each position).
    long long score(const TarrayI& ycode) {
        for (int k = 0; k < n; ++k)
            seq[static_cast<size_t>(k)] = ycode[static_cast<size_t>(xorder[static_cast<size_t>(k)])];
        std::fill(tree.begin(), tree.end(), 0);
        std::fill(count.begin(), count.end(), 0);
        long long s = 0;
        int inserted = 0;
        for (size_t g = 0; g + 1 < runs.size(); ++g) {
            const int a = runs[g], b = runs[g + 1];
            for (int k = a; k < b; ++k) {
                const int c = seq[static_cast<size_t>(k)];
                int below = 0; // earlier values with a code below c: tree indices 1..c
                for (int i = c; i > 0; i -= i & -i)
                    below += tree[static_cast<size_t>(i)];
                const int above = inserted - below - count[static_cast<size_t>(c)];
                s += below - above;
            }
            for (int k = a; k < b; ++k) {
                const int c = seq[static_cast<size_t>(k)];
                ++count[static_cast<size_t>(c)];
                for (int i = c + 1; i <= K; i += i & -i)
                    ++tree[static_cast<size_t>(i)];
            }
            inserted += b - a;
        }
        return s;
    }

private:
    int n, K = 0;
    std::vector<int> xorder, runs, seq, tree, count;
};

// Ranks of x and y (ties by their mean rank) in the original order, with the tie sums of crank.
void corrranks(const TarrayD& v, int n, TarrayD& rank, double& s) {
    TarrayD w(v.begin(), v.begin() + n + 1), idx(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k)
        idx[k] = k;
    heapsort2(n, w, idx);
    crank(n, w, s);
    rank.assign(static_cast<size_t>(n) + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        rank[static_cast<size_t>(idx[k])] = w[k];
}

double clipln(double v) { return std::log(std::max(v, 1e-200)); }

// The polyserial likelihood of the standardised z[1..n] with categories c[1..n] in 1..K and
// thresholds tau[1..K-1].
struct Tpolyserial {
    const TarrayD& z;
    const std::vector<int>& c;
    const TarrayD& tau;
    int n, K;
    double func(double rho) const {
        if (rho <= -1.0 || rho >= 1.0)
            return 1e100;
        const double s = std::sqrt(1.0 - rho * rho);
        double sum = 0.0;
        for (int i = 1; i <= n; ++i) {
            const int k = c[static_cast<size_t>(i)];
            double P;
            if (k == 1)
                P = alnorm((tau[1] - rho * z[i]) / s, false);
            else if (k == K)
                P = 1.0 - alnorm((tau[K - 1] - rho * z[i]) / s, false);
            else
                P = alnorm((tau[k] - rho * z[i]) / s, false) - alnorm((tau[k - 1] - rho * z[i]) / s, false);
            sum += clipln(P);
        }
        return -sum;
    }
};

// Partial correlation of columns i and j given all others, on the mean-imputed w[1..M][1..N].
void parscorr(const TarrayDD& w, int M, int N, int i, int j, double& r, double& p) {
    r = p = MISSING;
    const int k = N - 2, q = k + 1;
    std::vector<int> ctrl;
    for (int c = 1; c <= N; ++c)
        if (c != i && c != j)
            ctrl.push_back(c);
    auto X = [&](int row, int col) { return col == 1 ? 1.0 : w[row][ctrl[static_cast<size_t>(col - 2)]]; };
    TarrayDD A(static_cast<size_t>(q) + 1, TarrayD(static_cast<size_t>(q) + 1, 0.0)), b;
    for (int a = 1; a <= q; ++a)
        for (int c = 1; c <= q; ++c) {
            double s = 0.0;
            for (int row = 1; row <= M; ++row)
                s += X(row, a) * X(row, c);
            A[a][c] = s;
        }
    int err = 0;
    gaussj(A, q, b, 0, err);
    if (err != 0)
        return;
    // Residuals of column col on the design: col - X A^-1 X' col.
    auto residuals = [&](int col) {
        TarrayD xty(static_cast<size_t>(q) + 1, 0.0), coef(static_cast<size_t>(q) + 1, 0.0);
        for (int a = 1; a <= q; ++a)
            for (int row = 1; row <= M; ++row)
                xty[a] += X(row, a) * w[row][col];
        for (int a = 1; a <= q; ++a)
            for (int c = 1; c <= q; ++c)
                coef[a] += A[a][c] * xty[c];
        TarrayD res(static_cast<size_t>(M) + 1, 0.0);
        for (int row = 1; row <= M; ++row) {
            double fit = 0.0;
            for (int a = 1; a <= q; ++a)
                fit += X(row, a) * coef[a];
            res[row] = w[row][col] - fit;
        }
        return res;
    };
    const TarrayD ra = residuals(i), rb = residuals(j);
    double sa = 0.0, sb = 0.0, saa = 0.0, sbb = 0.0, sab = 0.0;
    for (int row = 1; row <= M; ++row) {
        sa += ra[row];
        sb += rb[row];
        saa += ra[row] * ra[row];
        sbb += rb[row] * rb[row];
        sab += ra[row] * rb[row];
    }
    const double rr = (M * sab - sa * sb) / (std::sqrt(M * saa - sa * sa) * std::sqrt(M * sbb - sb * sb));
    const double df = M - k - 2.0;
    // Without degrees of freedom (M <= N), or residuals without spread, the pair has no value.
    if (df <= 0.0 || !std::isfinite(rr))
        return;
    r = rr;
    const double t = r * std::sqrt(df / (1.0 - r * r));
    p = corrbetap(df, t);
}

} // namespace

double permpearson(const TarrayD& x, TarrayD& y, int n, int nperm) {
    double mx, my;
    pairmeans(x, y, n, mx, my);
    TarrayD dx(static_cast<size_t>(n) + 1), dy(static_cast<size_t>(n) + 1);
    double amx = 0.0, amy = 0.0, sxy = 0.0;
    for (int k = 1; k <= n; ++k) {
        dx[k] = x[k] - mx;
        dy[k] = y[k] - my;
        amx = std::max(amx, std::fabs(dx[k]));
        amy = std::max(amy, std::fabs(dy[k]));
        sxy += dx[k] * dy[k];
    }
    // A cross sum equal to the observed one comes out a few units of rounding off, depending on the
    // order of summation; 4 n eps max|dx| max|dy| bounds that, so equal sums (the identity) count.
    const double bound = std::fabs(sxy) - 4.0 * n * corrEps * amx * amy;
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        ran1shuffle(dy, n);
        if (std::fabs(corrdot(dx, dy, n)) >= bound)
            ++count;
    }
    // y follows its deviations (the same permutation), so callers see the shuffled order.
    for (int k = 1; k <= n; ++k)
        y[k] = dy[k] + my;
    return (count + 1.0) / (nperm + 1.0);
}

double permspearman(const TarrayD& x, TarrayD& y, int n, int nperm, bool useD) {
    TarrayD rx, ry;
    double sf = 0.0, sg = 0.0;
    corrranks(x, n, rx, sf);
    corrranks(y, n, ry, sg);
    // Ranks are multiples of 1/2, so D = sum rx^2 + sum ry^2 - 2 sum rx ry is exact (as is the sum of
    // squared differences), and equal arrangements give equal D.
    double squares = 0.0;
    for (int k = 1; k <= n; ++k)
        squares += rx[k] * rx[k] + ry[k] * ry[k];
    auto dsum = [&] { return squares - 2.0 * corrdot(rx, ry, n); };
    const double en = n, en3n = en * en * en - en;
    const double fac = (1.0 - sf / en3n) * (1.0 - sg / en3n);
    auto rsof = [&](double d) {
        return fac == 0.0 ? 0.0 : (1.0 - (6.0 / en3n) * (d + (sf + sg) / 12.0)) / std::sqrt(fac);
    };
    const double d0 = dsum();
    const double rs0 = std::fabs(rsof(d0));
    const double bound = rs0 - 8.0 * corrEps * std::max(rs0, 1.0);
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        ran1shuffle(ry, n);
        const double d = dsum();
        if (useD ? d <= d0 : std::fabs(rsof(d)) >= bound)
            ++count;
    }
    double p = (count + 1.0) / (nperm + 1.0);
    if (useD)
        p = std::min(1.0, 2.0 * p);
    (void)y;
    return p;
}

long long kendallscore(const TarrayD& x, const TarrayD& y, int n) {
    TkendallCounter counter(x, y, n);
    return counter.score(densecodes(y, n));
}

double permkendall(const TarrayD& x, TarrayD& y, int n, int nperm) {
    TkendallCounter counter(x, y, n);
    TarrayI yc = densecodes(y, n);
    const long long observed = std::llabs(counter.score(yc));
    int count = 0;
    for (int r = 0; r < nperm; ++r) {
        ran1shuffle(yc, n);
        if (std::llabs(counter.score(yc)) >= observed)
            ++count;
    }
    return (count + 1.0) / (nperm + 1.0);
}

bool polyserialrho(const TarrayD& x, const TarrayD& y, int n, double& rho, double& p) {
    std::vector<int> c(static_cast<size_t>(n) + 1, 0);
    double cmin = 0.0, cmax = 0.0;
    for (int i = 1; i <= n; ++i) {
        if (y[i] != std::trunc(y[i]))
            return false;
        cmin = i == 1 ? y[i] : std::min(cmin, y[i]);
        cmax = i == 1 ? y[i] : std::max(cmax, y[i]);
    }
    if (cmax - cmin + 1.0 > maxpolyserialcategories)
        return false;
    const int K = static_cast<int>(cmax - cmin) + 1;
    std::vector<int> count(static_cast<size_t>(K) + 1, 0);
    for (int i = 1; i <= n; ++i) {
        c[static_cast<size_t>(i)] = static_cast<int>(y[i] - cmin) + 1;
        ++count[static_cast<size_t>(c[static_cast<size_t>(i)])];
    }
    TarrayD tau(static_cast<size_t>(K) + 1, 0.0);
    int cum = 0;
    for (int k = 1; k <= K; ++k) {
        cum += count[static_cast<size_t>(k)];
        tau[k] = ppnd(static_cast<double>(cum) / n);
    }
    double mean = 0.0, ss = 0.0;
    for (int i = 1; i <= n; ++i)
        mean += x[i];
    mean /= n;
    for (int i = 1; i <= n; ++i)
        ss += (x[i] - mean) * (x[i] - mean);
    const double sx = std::sqrt(ss / n);
    // A constant x cannot be standardised: no correlation.
    if (!(sx > 0.0))
        return false;
    TarrayD z(static_cast<size_t>(n) + 1, 0.0);
    for (int i = 1; i <= n; ++i)
        z[i] = (x[i] - mean) / sx;
    const Tpolyserial model{z, c, tau, n, K};
    const Tfunction1 f = [&model](double r) { return model.func(r); };
    double ax = -1.0, bx = 0.0, cx = 0.0, fa = 0.0, fb = 0.0, fc = 0.0;
    mnbrak(f, ax, bx, cx, fa, fb, fc);
    double xmin = 0.0;
    const double fmin = brent(f, ax, bx, cx, 1e-6, xmin);
    double chi2 = 2.0 * (f(0.0) - fmin);
    if (chi2 <= 0.0)
        chi2 = 1e-10;
    rho = xmin;
    p = gammq(0.5, chi2 / 2.0);
    return true;
}

Tcorrelationresult correlationmatrix(const TarrayDD& arr, int M, int N, Tcorrstatistic stat, bool permutations,
                                     int nperm) {
    Tcorrelationresult res;
    const size_t sz = static_cast<size_t>(N) + 1;
    res.rvals.assign(sz, TarrayD(sz, 0.0));
    res.pvals.assign(sz, TarrayD(sz, 0.0));
    res.ppvals.assign(sz, TarrayD(sz, MISSING));
    TarrayD x, y;
    if (stat == Tcorrstatistic::polyserial) {
        if (N != 2) {
            res.error = "Polyserial correlation supported for two columns only";
            return res;
        }
        const int n = completepairs(arr, M, 1, 2, x, y);
        if (n <= 2) {
            res.error = "The columns contain too few non-missing values";
            return res;
        }
        double rho = MISSING, p = MISSING;
        polyserialrho(x, y, n, rho, p);
        storepair(res.rvals, 1, 2, rho);
        storepair(res.pvals, 1, 2, p);
        return res;
    }
    if (stat == Tcorrstatistic::partial && N >= 3) {
        TarrayDD w(arr.begin(), arr.begin() + M + 1);
        for (auto& row : w)
            row.resize(sz);
        meanimpute(w);
        // The columns centred on their means (the partial correlations do not change): the normal
        // equations of raw columns far from 0 hold their squared means and lose every digit.
        for (int c = 1; c <= N && M > 0; ++c) {
            double mean = 0.0;
            for (int row = 1; row <= M; ++row)
                mean += w[row][c] - w[1][c];
            mean = w[1][c] + mean / M;
            for (int row = 1; row <= M; ++row)
                w[row][c] -= mean;
        }
        for (int i = 1; i <= N; ++i)
            for (int j = 1; j < i; ++j) {
                double r, p;
                parscorr(w, M, N, i, j, r, p);
                storepair(res.rvals, i, j, r);
                storepair(res.pvals, i, j, p);
            }
        return res;
    }
    const bool pearson = stat == Tcorrstatistic::pearson || stat == Tcorrstatistic::partial;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j < i; ++j) {
            const int n = completepairs(arr, M, i, j, x, y);
            if (n < 3) {
                res.error = pearson ? "Some pair of columns contains too may missing values"
                                    : "Some pair of columns contains too many missing values";
                return res;
            }
            double r = MISSING, p = MISSING;
            if (pearson) {
                double sxy;
                pearsonr(x, y, n, r, p, sxy);
            } else if (stat == Tcorrstatistic::kendall) {
                double z;
                kendl1(x, y, n, r, z, p);
            } else {
                double d, zd, probd, rs, probrs;
                spear(x, y, n, d, zd, probd, rs, probrs);
                if (stat == Tcorrstatistic::spearmanD) {
                    r = d;
                    p = probd;
                } else {
                    r = rs;
                    p = probrs;
                    if (n <= 9)
                        spearexact(x, y, n, p);
                }
            }
            storepair(res.rvals, i, j, r);
            storepair(res.pvals, i, j, p);
            if (!permutations)
                continue;
            double pp = MISSING;
            if (pearson)
                pp = permpearson(x, y, n, nperm);
            else if (stat == Tcorrstatistic::kendall)
                pp = r == MISSING ? MISSING : permkendall(x, y, n, nperm);
            else
                pp = permspearman(x, y, n, nperm, stat == Tcorrstatistic::spearmanD);
            storepair(res.ppvals, i, j, pp);
            res.haveperm = true;
        }
    return res;
}
