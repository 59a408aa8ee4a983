#include "analyses/univariate/ancova.h"

#include <algorithm>

#include "analyses/univariate/groupcomparisons.h"
#include "numlib/stats.h"

Tancova ancova(const TarrayDD& arr, const TarrayI& Nall, int k) {
    Tancova t;
    t.k = k;
    for (TarrayD* v : {&t.intercepts, &t.slopes, &t.xmin, &t.xmax, &t.meany, &t.adjmean})
        v->assign(static_cast<size_t>(k + 1), 0.0);
    t.n.assign(static_cast<size_t>(k + 1), 0);
    double Wxx = 0, Wyy = 0, Wxy = 0, Tx = 0, Ty = 0, Txx = 0, Tyy = 0, Txy = 0, SSreg = 0;
    TarrayD meanx(static_cast<size_t>(k + 1), 0.0);
    for (int g = 1; g <= k; ++g) {
        const int cx = 2 * g - 1, cy = 2 * g;
        double Sx = 0, Sy = 0, Sxx = 0, Syy = 0, Sxy = 0;
        int n = 0;
        TarrayD gx(1, 0.0), gy(1, 0.0);
        for (int i = 1; i <= Nall[g]; ++i) {
            const double x = arr[i][cx], y = arr[i][cy];
            if (ismissing(x) || ismissing(y))
                continue;
            if (n == 0 || x < t.xmin[g])
                t.xmin[g] = x;
            if (n == 0 || x > t.xmax[g])
                t.xmax[g] = x;
            ++n;
            Sx += x;
            Sy += y;
            Sxx += x * x;
            Syy += y * y;
            Sxy += x * y;
            gx.push_back(x);
            gy.push_back(y);
        }
        t.n[g] = n;
        const double sxx = Sxx - Sx * Sx / n, sxy = Sxy - Sx * Sy / n;
        Wxx += sxx;
        Wyy += Syy - Sy * Sy / n;
        Wxy += sxy;
        Tx += Sx;
        Ty += Sy;
        Txx += Sxx;
        Tyy += Syy;
        Txy += Sxy;
        if (sxx == 0) {
            t.refusal = "Group contains all equal x values";
            return t;
        }
        if (Wyy - Wxy * Wxy / Wxx == 0) {
            t.refusal = "Group contains all equal y values";
            return t;
        }
        SSreg += sxy * sxy / sxx;
        double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
        bool err = false;
        linfit(gx, gy, n, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
        t.intercepts[g] = a;
        t.slopes[g] = b;
        meanx[g] = Sx / n;
        t.meany[g] = Sy / n;
        t.N += n;
    }
    const double N = t.N;
    t.total.ss = (Tyy - Ty * Ty / N) - (Txy - Tx * Ty / N) * (Txy - Tx * Ty / N) / (Txx - Tx * Tx / N);
    t.error.ss = Wyy - Wxy * Wxy / Wxx;
    t.means.ss = t.total.ss - t.error.ss;
    t.means.df = k - 1;
    t.error.df = t.N - k - 1;
    t.total.df = t.N - 2;
    t.means.ms = t.means.ss / t.means.df;
    t.error.ms = t.error.ss / t.error.df;
    t.total.ms = t.total.ss / t.total.df;
    t.means.F = t.means.ms / t.error.ms;
    t.means.p = fprob(t.means.F, t.means.df, t.error.df);
    t.bwg = Wxy / Wxx;
    // Homogeneity of slopes.
    const double SSslopes = SSreg - Wxy * Wxy / Wxx, SSres = t.error.ss - SSslopes;
    t.df1 = k - 1;
    t.df2 = t.error.df - t.df1;
    t.Fslopes = (SSslopes / t.df1) / (SSres / t.df2);
    t.pslopes = fprob(t.Fslopes, t.df1, t.df2);
    // Means adjusted to the grand mean of x.
    const double grandx = Tx / N;
    for (int g = 1; g <= k; ++g)
        t.adjmean[g] = t.meany[g] - (meanx[g] - grandx) * t.bwg;
    return t;
}
