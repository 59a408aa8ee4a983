/*
 * Fits coefficients by building a design matrix from basis functions, decomposing it, zeroing weak
 * singular values and back-substituting, then measures the fit from the residuals. The three
 * public overloads end in svdfitcore, which works in double or long double according to the
 * vectors it is given; Tsvdprecision routes its calls to the matching routines. The statistics
 * need the fitted coefficients, so they come last.
 */
#include "numlib/svdfit.h"

#include <algorithm>
#include <type_traits>

#include "numlib/messages.h"
#include "numlib/svd.h"

namespace {

// Declared without a body, so using svdfitcore with another number type fails to compile.
template <typename T> struct Tsvdprecision;
template <> struct Tsvdprecision<double> {
    static void decompose(TarrayDD& u, int m, int n, TarrayD& w, TarrayDD& v, int& err) {
        svdcmp(u, m, n, w, v, err, false);
    }
    static void solve(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int mp, int np,
                      const TarrayD& b, TarrayD& x) {
        svbksb(u, w, v, m, n, mp, np, b, x);
    }
};
template <> struct Tsvdprecision<long double> {
    static void decompose(TarrayEE& u, int m, int n, TarrayE& w, TarrayEE& v, int& err) {
        svdcmpext(u, m, n, w, v, err);
    }
    static void solve(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int mp, int np,
                      const TarrayE& b, TarrayE& x) {
        svbksbext(u, w, v, m, n, mp, np, b, x);
    }
};

// One body for both precisions; T is the precision of the matrices and vectors.
template <typename T, typename Basis>
void svdfitcore(const std::vector<T>& x, const std::vector<T>& y, int n, std::vector<T>& a, int ma,
                std::vector<std::vector<T>>& u, std::vector<std::vector<T>>& v, std::vector<T>& w, int mp, int np,
                double& chisq, double& r2, double& F, const Basis& func, int& err, Tsvdfitoptions options) {
    std::vector<T> b(static_cast<size_t>(std::max(n, 0) + 1), T(0));
    std::vector<T> afunc(static_cast<size_t>(ma + 1), T(0));
    // In double precision the basis values are kept for the residuals (the same values a second
    // evaluation gives): the bases of those callers are trigonometric and cost more than the copy.
    // The extended callers' power bases are cheaper to evaluate again than to read back.
    constexpr bool keepdesign = std::is_same_v<T, double>;
    std::vector<T> design(keepdesign ? static_cast<size_t>(std::max(n, 0)) * static_cast<size_t>(std::max(ma, 0)) : 0);
    // Copies each basis row into u, and in double precision also into design, because the
    // decomposition overwrites u with U.
    for (int i = 1; i <= n; ++i) {
        func(x[i], afunc);
        for (int j = 1; j <= ma; ++j)
            u[i][j] = afunc[j];
        // Rows lie end to end from index 0: with ma = 3, the values of point 2 start at index 3.
        if constexpr (keepdesign)
            std::copy(afunc.begin() + 1, afunc.begin() + 1 + ma, design.begin() + static_cast<long>(i - 1) * ma);
        b[i] = y[i];
    }
    Tsvdprecision<T>::decompose(u, n, ma, w, v, err);
    T wmax = 0;
    for (int j = 1; j <= ma; ++j)
        wmax = std::max(wmax, w[j]);
    // Relative to the largest value: for w = (200, 1, 0.001) the threshold is 0.002 and the third
    // value is dropped, so a nearly dependent basis does not produce huge coefficients.
    const T thresh = static_cast<T>(1e-5L) * wmax;
    for (int j = 1; j <= ma; ++j)
        if (w[j] < thresh)
            w[j] = 0;
    Tsvdprecision<T>::solve(u, w, v, n, ma, mp, np, b, a);

    T ysum = 0;
    for (int i = 1; i <= n; ++i)
        ysum += y[i];
    const double ybar = static_cast<double>(ysum / n);
    double sse = 0;
    T sst = 0;
    for (int i = 1; i <= n; ++i) {
        // Starting at index 1 of afunc lets both cases read row[j - 1]. The pointer is taken
        // before func runs, so func must fill the vector in place and not resize it. In extended
        // precision this is its second call for each x, and it must give the same values as the
        // first.
        const T* row = afunc.data() + 1;
        if constexpr (keepdesign)
            row = design.data() + static_cast<size_t>(i - 1) * ma;
        else
            func(x[i], afunc);
        T yhat = 0;
        for (int j = 1; j <= ma; ++j)
            yhat += a[j] * row[j - 1];
        const double e = static_cast<double>(y[i] - yhat);
        sse += e * e;
        // a[1] is a fitted coefficient, so this choice works only after the back-substitution.
        const T centre = options.sstaboutfirst ? a[1] : T(ybar);
        sst += (y[i] - centre) * (y[i] - centre);
    }
    chisq = sse;
    // Degrees of freedom of the model and of the residuals. With n = 10, ma = 3, SST = 10 and SSE
    // = 2, msr = 8 / 2 = 4, mse = 2 / 7, F = 14 and r2 = 0.8.
    const int df1 = ma - 1, df2 = n - ma;
    if (df2 > 0) {
        const double mse = sse / df2;
        const double msr = static_cast<double>((sst - sse) / df1);
        F = mse == 0 ? MISSING : msr / mse;
    } else {
        if (options.df2message)
            nlmessage("Too few points to calculate F and p");
        F = 0;
    }
    r2 = sst == 0 ? 0.0 : static_cast<double>(1 - sse / sst);
}

} // namespace

// Passes ndata and ma as the physical sizes, so the scratch vector of the back-substitution
// matches the number of coefficients.
void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, TarrayDD& u, TarrayDD& v, TarrayD& w,
            double& chisq, double& r2, double& F, const Tsvdbasis& func, int& err, Tsvdfitoptions options) {
    svdfitcore(x, y, ndata, a, ma, u, v, w, ndata, ma, chisq, r2, F, func, err, options);
}

void svdfit(const TarrayE& x, const TarrayE& y, int ndata, TarrayE& a, int ma, TarrayEE& u, TarrayEE& v, TarrayE& w,
            double& chisq, double& r2, double& F, const Tsvdbasisext& func, int& err, Tsvdfitoptions options) {
    svdfitcore(x, y, ndata, a, ma, u, v, w, ndata, ma, chisq, r2, F, func, err, options);
}

void svdfit(const TarrayD& x, const TarrayD& y, int ndata, TarrayD& a, int ma, double minx, double maxx, TarrayDD& u,
            TarrayDD& v, TarrayD& w, int mp, int np, double& chisq, double& r2, double& F, const Tsvdbasisrange& func,
            int& err) {
    // Binds the data range, so the core can call this basis with x and afunc alone like the
    // others. The captured references are used only during this call.
    const auto basis = [&](double xi, TarrayD& afunc) { func(xi, minx, maxx, afunc); };
    Tsvdfitoptions options;
    options.sstaboutfirst = true;
    svdfitcore(x, y, ndata, a, ma, u, v, w, mp, np, chisq, r2, F, basis, err, options);
}
