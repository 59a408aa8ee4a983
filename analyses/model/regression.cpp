/*
 * Fits linear models with an intercept and derives their coefficient tables, F tests and Wilks'
 * lambda tests. The multiple and multivariate multiple regressions build a design matrix, solve it
 * by the shared least-squares routine, and take residuals from centred columns; the regression on
 * a single x fits a line for each dependent variable instead. Residual and predicted values then
 * give the error and hypothesis matrices that the lambda test compares. Failures are recorded as
 * flags or status values in the results, and later steps are skipped accordingly. Vectors and
 * matrices are sized one larger than their count so that index 0 stays unused.
 */
#include "analyses/model/regression.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numlib/distributions.h"
#include "numlib/linalg.h"
#include "numlib/stats.h"
#include "numlib/wilks.h"

namespace {

// Marks statistics that are not defined, so that they cannot be mistaken for a computed zero.
constexpr double regnan = std::numeric_limits<double>::quiet_NaN();

size_t ix(int i) { return static_cast<size_t>(i); }

// Column j of m[1..n][..] as a vector 1..n.
TarrayD regcolumn(const TarrayDD& m, int n, int j) {
    TarrayD v(ix(n + 1), 0.0);
    for (int i = 1; i <= n; ++i)
        v[ix(i)] = m[ix(i)][ix(j)];
    return v;
}

// The means of the columns 1..k of m[1..n][..], taken about row 1 (so that a constant column has
// exactly its value as mean).
TarrayD regmeans(const TarrayDD& m, int n, int k) {
    TarrayD mean(ix(k + 1), 0.0);
    for (int c = 1; c <= k && n > 0; ++c) {
        double s = 0;
        for (int i = 1; i <= n; ++i)
            s += m[ix(i)][ix(c)] - m[1][ix(c)];
        // In a constant column the differences are all 0, so the mean is exactly the value of row
        // 1. With n = 0 the loop is not entered and the means stay 0.
        mean[ix(c)] = m[1][ix(c)] + s / n;
    }
    return mean;
}

// The design matrix: the constant 1 and the given columns of arr.
TarrayDD regdesign(const TarrayDD& arr, int n, const std::vector<int>& columns) {
    const int k = static_cast<int>(columns.size()) + 1;
    TarrayDD X = makematrix(n, k, 1.0);
    // Column 1 keeps the fill value 1 as the intercept column; the list of columns counts from 0,
    // hence the offset of 2.
    for (int i = 1; i <= n; ++i)
        for (int c = 2; c <= k; ++c)
            X[ix(i)][ix(c)] = arr[ix(i)][ix(columns[ix(c - 2)])];
    return X;
}

// Predictions X·B and residuals Y - X·B, the residuals from the columns centred on their means
// (the intercept of data far from 0 is large, and subtracting it would cancel their digits).
void regpredict(const TarrayDD& X, const TarrayDD& Y, const TarrayDD& B, int n, int k, int d, TarrayDD& pred,
                TarrayDD& res) {
    pred = makematrix(n, d);
    res = makematrix(n, d);
    const TarrayD mx = regmeans(X, n, k), my = regmeans(Y, n, d);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= d; ++j) {
            double s = 0;
            // Starts at 2 because the constant column has no deviation from its mean; the
            // intercept is contained in the mean of Y.
            for (int c = 2; c <= k; ++c)
                s += B[ix(c)][ix(j)] * (X[ix(i)][ix(c)] - mx[ix(c)]);
            res[ix(i)][ix(j)] = (Y[ix(i)][ix(j)] - my[ix(j)]) - s;
            // Taking the prediction from the residual keeps prediction plus residual equal to Y,
            // up to rounding.
            pred[ix(i)][ix(j)] = Y[ix(i)][ix(j)] - res[ix(i)][ix(j)];
        }
}

// Sums of products Σ_i a[i][j]·a[i][l] (d x d), optionally about the column means.
TarrayDD regsscp(const TarrayDD& a, int n, int d, const TarrayD* centre) {
    TarrayDD s = makematrix(d, d);
    for (int j = 1; j <= d; ++j)
        for (int l = 1; l <= d; ++l) {
            double t = 0;
            for (int i = 1; i <= n; ++i) {
                const double u = a[ix(i)][ix(j)] - (centre ? (*centre)[ix(j)] : 0.0);
                const double v = a[ix(i)][ix(l)] - (centre ? (*centre)[ix(l)] : 0.0);
                t += u * v;
            }
            s[ix(j)][ix(l)] = t;
        }
    return s;
}

// Determinant by LU decomposition; false when it fails.
bool regdet(const TarrayDD& m, int d, double& det) {
    // The decomposition overwrites its argument, so it works on a copy and the caller's matrix
    // stays usable.
    TarrayDD a = m;
    TarrayI indx(ix(d + 1), 0);
    double sign = 0;
    if (!ludcmp(a, d, indx, sign))
        return false;
    // The determinant is the product of the pivots times the sign of the row exchanges; a sign of
    // 0 counts as failure.
    det = sign;
    for (int j = 1; j <= d; ++j)
        det *= a[ix(j)][ix(j)];
    return sign != 0;
}

double fpvalue(double df1, double df2, double F) {
    // Upper tail of the F distribution through the incomplete beta function: F = 0 gives the
    // argument 1 and p = 1, and a growing F drives both towards 0.
    double p = betai(df2 / 2, df1 / 2, df2 / (df2 + F * df1));
    if (p > 1)
        p = 2 - p;
    return p;
}

} // namespace

bool olsfit(const TarrayDD& X, const TarrayDD& Y, int n, int k, int d, TarrayDD& C, TarrayDD& B) {
    // The slopes come from the columns centred on their means, the intercept and the first row and
    // column of C from the means: XᵀX of raw columns far from 0 (UTM metres, years) holds their
    // squared means, which swamp the spread and leave the elimination to rounding.
    const int p = k - 1;
    const TarrayD mx = regmeans(X, n, k), my = regmeans(Y, n, d);
    TarrayDD Xc = makematrix(n, p), Yc = makematrix(n, d);
    for (int i = 1; i <= n; ++i) {
        // The constant column is dropped here, so centred column c is column c + 1 of X. The same
        // shift applies wherever A is copied into C or B.
        for (int c = 1; c <= p; ++c)
            Xc[ix(i)][ix(c)] = X[ix(i)][ix(c + 1)] - mx[ix(c + 1)];
        for (int j = 1; j <= d; ++j)
            Yc[ix(i)][ix(j)] = Y[ix(i)][ix(j)] - my[ix(j)];
    }
    TarrayDD A = makematrix(p, p);
    for (int a = 1; a <= p; ++a)
        for (int b = 1; b <= p; ++b) {
            double s = 0;
            for (int i = 1; i <= n; ++i)
                s += Xc[ix(i)][ix(a)] * Xc[ix(i)][ix(b)];
            A[ix(a)][ix(b)] = s;
        }
    // Without independent columns there is nothing to invert: C is then 1/n and each intercept is
    // the mean of its Y column. The multivariate multiple regression relies on this when it
    // removes its one independent variable.
    if (p > 0) {
        // The elimination replaces A by its inverse; the right-hand side serves the call and its
        // solution is not used.
        TarrayDD rhs = makematrix(p, 1);
        int err = 0;
        gaussj(A, p, rhs, 1, err);
        if (err != 0)
            return false;
    }
    // (XᵀX)⁻¹ from the inverse A of the centred cross-products and the means m of the columns:
    // [1/n + mᵀAm, -(Am)ᵀ; -Am, A].
    C = makematrix(k, k);
    // For x = 1, 2, 3, 4 the mean is 2.5 and the centred sum of squares 5, so A = 0.2 and Am =
    // 0.5. This gives C[1][1] = 0.25 + 1.25 = 1.5, C[1][2] = -0.5 and C[2][2] = 0.2.
    TarrayD Am(ix(p + 1), 0.0);
    double mAm = 0;
    for (int a = 1; a <= p; ++a) {
        for (int b = 1; b <= p; ++b) {
            C[ix(a + 1)][ix(b + 1)] = A[ix(a)][ix(b)];
            Am[ix(a)] += A[ix(a)][ix(b)] * mx[ix(b + 1)];
        }
        mAm += mx[ix(a + 1)] * Am[ix(a)];
    }
    C[1][1] = 1.0 / n + mAm;
    for (int a = 1; a <= p; ++a)
        C[1][ix(a + 1)] = C[ix(a + 1)][1] = -Am[ix(a)];
    // Slopes A·Xcᵀ·Yc, then the intercepts.
    B = makematrix(k, d);
    for (int j = 1; j <= d; ++j) {
        TarrayD xty(ix(p + 1), 0.0);
        for (int c = 1; c <= p; ++c)
            for (int i = 1; i <= n; ++i)
                xty[ix(c)] += Xc[ix(i)][ix(c)] * Yc[ix(i)][ix(j)];
        // The fitted plane passes through the means, so the intercept is the mean of Y less each
        // slope times its column mean. With mean y 5, slope 2 and mean x 2.5 it is 0.
        double intercept = my[ix(j)];
        for (int a = 1; a <= p; ++a) {
            double s = 0;
            for (int b = 1; b <= p; ++b)
                s += A[ix(a)][ix(b)] * xty[ix(b)];
            B[ix(a + 1)][ix(j)] = s;
            intercept -= s * mx[ix(a + 1)];
        }
        B[1][ix(j)] = intercept;
    }
    return true;
}

std::vector<Tcoeffrow> coefficienttable(const TarrayDD& C, const TarrayD& b, double sse, int df, const TarrayD& y,
                                        const TarrayDD& X, int n, int k) {
    std::vector<Tcoeffrow> rows(ix(k + 1));
    const double sdy = vecstd(y);
    for (int c = 1; c <= k; ++c) {
        Tcoeffrow& r = rows[ix(c)];
        r.coeff = b[ix(c)];
        if (df > 0) {
            r.se = C[ix(c)][ix(c)] < 0 ? MISSING : std::sqrt(C[ix(c)][ix(c)] * sse / df);
            r.t = r.coeff / r.se;
            // Two-sided p of Student's t: t = 0 gives the argument 1 and p = 1, and the sign of t
            // drops out in the square.
            r.p = betai(df / 2.0, 0.5, df / (df + r.t * r.t));
        } else {
            r.se = r.t = r.p = regnan;
        }
        // The constant has no spread and thus no correlation with y.
        if (c == 1) {
            r.r2 = regnan;
            continue;
        }
        const TarrayD xc = regcolumn(X, n, c);
        const double sdx = vecstd(xc);
        // This correlation ignores the other independent variables, so the r2 values of the rows
        // need not add up to the r2 of the whole model.
        double rr = sdx == 0 || sdy == 0 ? 0.0 : veccov(y, xc, n) / (sdy * sdx);
        // Rounding can push a perfect correlation slightly past 1 in size.
        rr = std::clamp(rr, -1.0, 1.0);
        r.r2 = rr * rr;
    }
    return rows;
}

Twilksresult wilkstest(const TarrayDD& E, const TarrayDD& H, int d, int q, double nu) {
    // The status starts as failed, so the early returns that set nothing report a factorization
    // failure or a zero determinant.
    Twilksresult w;
    TarrayDD T = makematrix(d, d);
    for (int j = 1; j <= d; ++j)
        for (int l = 1; l <= d; ++l)
            T[ix(j)][ix(l)] = E[ix(j)][ix(l)] + H[ix(j)][ix(l)];
    double dete = 0, dett = 0;
    if (!regdet(E, d, dete))
        return w;
    // Tested after the factorization so that the two causes stay distinct: a matrix that cannot be
    // factorized is failed, one that can but is nearly singular is singular.
    if (singularsscp(E, d)) {
        w.status = Twilksstatus::singular;
        return w;
    }
    if (!regdet(T, d, dett) || dett == 0)
        return w;
    // Lambda is the share of the variation left as error: with d = 1, E = 2 and H = 6 it is 2/8 =
    // 0.25. Small values speak for the hypothesis.
    w.lambda = dete / dett;
    // When the F conversion returns false, lambda is still kept in the result.
    w.status = raowilks(w.lambda, d, q, nu, w.df1, w.df2, w.F, w.p) ? Twilksstatus::ok : Twilksstatus::nonpositive;
    return w;
}

Tlinmultipleresult linmultiple(const TarrayDD& arr, int n, int p) {
    Tlinmultipleresult r;
    r.n = n;
    r.p = p;
    std::vector<int> columns;
    for (int j = 2; j <= p + 1; ++j)
        columns.push_back(j);
    const TarrayDD X = regdesign(arr, n, columns);
    TarrayDD Y = makematrix(n, 1);
    for (int i = 1; i <= n; ++i)
        Y[ix(i)][1] = arr[ix(i)][1];
    const int k = p + 1;
    TarrayDD C, B;
    // The fit comes before the check for a constant dependent variable, so when both apply the
    // status is singular.
    if (!olsfit(X, Y, n, k, 1, C, B)) {
        r.status = Tregstatus::singular;
        return r;
    }
    TarrayDD pred, res;
    regpredict(X, Y, B, n, k, 1, pred, res);
    const TarrayD y = regcolumn(arr, n, 1);
    const double ybar = vecmean(y);
    double sst = 0, sse = 0;
    for (int i = 1; i <= n; ++i)
        sst += (y[ix(i)] - ybar) * (y[ix(i)] - ybar);
    // Without variation in y, r2 would divide by zero.
    if (sst == 0) {
        r.status = Tregstatus::constant;
        return r;
    }
    for (int i = 1; i <= n; ++i)
        sse += res[ix(i)][1] * res[ix(i)][1];
    r.df1 = p;
    r.df2 = n - p - 1;
    r.r2 = 1 - sse / sst;
    // With n = 11, p = 2 and r2 = 0.8, the adjusted value is 1 - 0.2·10/8 = 0.75 and F is
    // 0.4/0.025 = 16.
    r.r2adj = 1 - (1 - r.r2) * (n - 1) / static_cast<double>(n - p - 1);
    r.F = (r.r2 / p) / ((1 - r.r2) / r.df2);
    // A perfect fit divides by zero here, and so does p = 0; both values are then reported as
    // undefined.
    if (p > 0 && std::isfinite(r.F)) {
        r.pF = fpvalue(r.df1, r.df2, r.F);
    } else {
        r.F = r.pF = regnan;
    }
    const TarrayD b = regcolumn(B, k, 1);
    r.coeffs = coefficienttable(C, b, sse, r.df2, y, X, n, k);
    return r;
}

Tlinmultivarresult linmultivar(const TarrayDD& arr, int M, int N) {
    Tlinmultivarresult r;
    const int d = N - 1;
    const TarrayD x = regcolumn(arr, M, 1);
    const double sdx = vecstd(x), xmean = vecmean(x);
    // Returns before the result vectors are sized, so they are empty when x is constant and must
    // not be indexed.
    if (sdx == 0) {
        r.zerovarx = true;
        return r;
    }
    for (TarrayD* v : {&r.slopes, &r.intercepts, &r.errslopes, &r.errintercepts, &r.rs, &r.ps})
        v->assign(ix(d + 1), 0.0);
    // Equal standard deviations of 1 give each point the same weight.
    const TarrayD sig(ix(M + 1), 1.0);
    TarrayDD Y = makematrix(M, d), pred = makematrix(M, d), res = makematrix(M, d);
    TarrayD means(ix(d + 1), 0.0);
    for (int j = 1; j <= d; ++j) {
        const TarrayD y = regcolumn(arr, M, j + 1);
        const double sdy = vecstd(y);
        double rr = 0;
        // A constant dependent variable gets correlation 0 and is flagged, but the others are
        // still fitted.
        if (sdy != 0)
            rr = veccov(x, y, M) / (sdx * sdy);
        else
            r.zerovardep = true;
        rr = std::clamp(rr, -1.0, 1.0);
        // The small terms keep the denominator above zero at a correlation of 1 or -1, where t
        // becomes very large and p close to 0.
        const double t = rr * std::sqrt((M - 2) / ((rr + 1 + 1e-15) * (1 - rr + 1e-15)));
        r.rs[ix(j)] = rr;
        r.ps[ix(j)] = betai((M - 2) / 2.0, 0.5, (M - 2) / ((M - 2) + t * t));
        double chi2 = 0, q = 0;
        bool err = false;
        linfit(x, y, M, sig, false, r.intercepts[ix(j)], r.slopes[ix(j)], r.errintercepts[ix(j)], r.errslopes[ix(j)],
               chi2, q, false, err);
        means[ix(j)] = vecmean(y);
        // The residuals about the means: y - (a + b x) would cancel the digits of data far from 0.
        for (int i = 1; i <= M; ++i) {
            Y[ix(i)][ix(j)] = y[ix(i)];
            // Equivalent to subtracting a + b·x, because the fitted line passes through the two
            // means.
            res[ix(i)][ix(j)] = (y[ix(i)] - means[ix(j)]) - r.slopes[ix(j)] * (x[ix(i)] - xmean);
            pred[ix(i)][ix(j)] = y[ix(i)] - res[ix(i)][ix(j)];
        }
    }
    // Predictions are taken about the means of the dependent variables, while residuals need no
    // centre since they sum to zero up to rounding.
    const TarrayDD H = regsscp(pred, M, d, &means), E = regsscp(res, M, d, nullptr);
    double tre = 0, trh = 0;
    for (int j = 1; j <= d; ++j) {
        tre += E[ix(j)][ix(j)];
        trh += H[ix(j)][ix(j)];
    }
    // Pooled over the dependent variables by the traces, so variables with a large variance weigh
    // more.
    r.r2 = trh / (tre + trh);
    r.mse = tre / ((M - 2) * static_cast<double>(d));
    // A constant variable would leave a zero row and column in E. This return precedes the size
    // check, so toofew stays false even for few rows.
    if (r.zerovardep)
        return r;
    // The same as M - 2 < d: with N = 4 there are 3 dependent variables, and M = 4 leaves 2 error
    // degrees of freedom, too few for E to have full rank.
    if (M < N + 1) {
        r.toofew = true;
        return r;
    }
    r.manova = wilkstest(E, H, d, 1, M - 2);
    return r;
}

Tlinmultimultiresult linmultimulti(const TarrayDD& arr, int n, int d, int p) {
    Tlinmultimultiresult r;
    r.n = n;
    r.d = d;
    r.p = p;
    std::vector<int> indep;
    for (int k = 1; k <= p; ++k)
        indep.push_back(d + k);
    const TarrayDD X = regdesign(arr, n, indep);
    TarrayDD Y = makematrix(n, d);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= d; ++j)
            Y[ix(i)][ix(j)] = arr[ix(i)][ix(j)];
    const int k = p + 1, dfe = n - p - 1;
    TarrayDD C, B;
    if (!olsfit(X, Y, n, k, d, C, B)) {
        r.singular = true;
        return r;
    }
    TarrayDD pred, res;
    regpredict(X, Y, B, n, k, d, pred, res);
    TarrayD means(ix(d + 1), 0.0);
    r.coefficients.resize(ix(d + 1));
    r.dependents.resize(ix(d + 1));
    for (int j = 1; j <= d; ++j) {
        const TarrayD y = regcolumn(Y, n, j);
        means[ix(j)] = vecmean(y);
        double sse = 0, ssr = 0;
        for (int i = 1; i <= n; ++i) {
            sse += res[ix(i)][ix(j)] * res[ix(i)][ix(j)];
            ssr += (pred[ix(i)][ix(j)] - means[ix(j)]) * (pred[ix(i)][ix(j)] - means[ix(j)]);
        }
        // The inverse C is shared by the dependent variables, since they have the same design; the
        // coefficients and error sum differ.
        r.coefficients[ix(j)] = coefficienttable(C, regcolumn(B, k, j), sse, dfe, y, X, n, k);
        Tdependenttest& t = r.dependents[ix(j)];
        t.r2 = ssr / (ssr + sse);
        if (dfe > 0) {
            t.F = (ssr / p) / (sse / dfe);
            // Also false when F is NaN, in which case p keeps its initial value 1.
            t.Fok = t.F > 0;
            if (t.Fok)
                t.p = fpvalue(p, dfe, t.F);
        } else {
            t.F = t.p = regnan;
        }
    }
    const TarrayDD E = regsscp(res, n, d, nullptr), H = regsscp(pred, n, d, &means);
    // The degrees of freedom of the overall test whether or not it runs.
    double F = 0, pv = 0;
    // Called with lambda 1 for its degrees of freedom; the F and p it returns are discarded.
    raowilks(1.0, d, p, dfe, r.df1, r.df2, F, pv);
    r.toofew = n < d + 2;
    if (!r.toofew)
        r.overall = wilkstest(E, H, d, p, dfe);
    double dete = 0;
    // The full model's E enters the test of each independent variable, so its usability is decided
    // once. When it is unusable, those tests keep the status failed.
    const bool efactor = !r.toofew && regdet(E, d, dete) && !singularsscp(E, d);
    r.independents.resize(ix(p + 1));
    for (int kk = 1; kk <= p; ++kk) {
        Tindependenttest& t = r.independents[ix(kk)];
        double df1 = 0;
        raowilks(1.0, d, 1, dfe, df1, t.df2, F, pv);
        std::vector<int> others;
        for (int l = 1; l <= p; ++l)
            if (l != kk)
                others.push_back(d + l);
        // The reduced model has the constant and p - 1 variables, thus p columns in total, which
        // is the count passed to the fit.
        const TarrayDD Xk = regdesign(arr, n, others);
        TarrayDD Ck, Bk, predk, resk;
        if (!olsfit(Xk, Y, n, p, d, Ck, Bk)) {
            // One reduced model that cannot be fitted is flagged, and the loop goes on with the
            // remaining variables.
            t.singular = true;
            continue;
        }
        regpredict(Xk, Y, Bk, n, p, d, predk, resk);
        const TarrayDD Ek = regsscp(resk, n, d, nullptr);
        TarrayDD Hk = makematrix(d, d);
        // The extra error caused by leaving the variable out is its hypothesis matrix. With d = 1,
        // a reduced error of 10 and a full error of 4 give H = 6 and lambda = 4/10 = 0.4.
        for (int j = 1; j <= d; ++j)
            for (int l = 1; l <= d; ++l)
                Hk[ix(j)][ix(l)] = Ek[ix(j)][ix(l)] - E[ix(j)][ix(l)];
        if (efactor)
            t.wilks = wilkstest(E, Hk, d, 1, dfe);
    }
    return r;
}
