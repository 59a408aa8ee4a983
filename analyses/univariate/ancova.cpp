#include "analyses/univariate/ancova.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "analyses/univariate/groupcomparisons.h"
#include "numlib/stats.h"

namespace {

// The share of a sum of squares below which a residual is rounding only.
constexpr double ancroundoff = 16 * std::numeric_limits<double>::epsilon();

// A group's complete pairs and their mean (taken about the first pair, so that equal values have
// exactly their own mean).
struct Tancgroup {
    TarrayD x{0.0}, y{0.0};
    double mx = 0, my = 0;
};

} // namespace

Tancova ancova(const TarrayDD& arr, const TarrayI& Nall, int k) {
    Tancova t;
    t.k = k;
    for (TarrayD* v : {&t.intercepts, &t.slopes, &t.xmin, &t.xmax, &t.meany, &t.adjmean})
        v->assign(static_cast<size_t>(k + 1), 0.0);
    t.n.assign(static_cast<size_t>(k + 1), 0);
    // Sums of squares and products are taken about the group means and the grand means: the
    // textbook Sxx - Sx^2/n cancels every digit of data far from 0 (a transect at a UTM northing).
    std::vector<Tancgroup> groups(static_cast<size_t>(k + 1));
    double gx0 = 0, gy0 = 0, gsx = 0, gsy = 0;
    for (int g = 1; g <= k; ++g) {
        const int cx = 2 * g - 1, cy = 2 * g;
        Tancgroup& G = groups[static_cast<size_t>(g)];
        for (int i = 1; i <= Nall[g]; ++i) {
            const double x = arr[i][cx], y = arr[i][cy];
            if (ismissing(x) || ismissing(y))
                continue;
            if (t.N == 0) {
                gx0 = x;
                gy0 = y;
            }
            G.x.push_back(x);
            G.y.push_back(y);
            gsx += x - gx0;
            gsy += y - gy0;
            ++t.N;
        }
        const int n = static_cast<int>(G.x.size()) - 1;
        t.n[g] = n;
        if (n > 0) {
            G.mx = shiftedmean(G.x.data(), n);
            G.my = shiftedmean(G.y.data(), n);
        }
    }
    const double N = t.N, grandx = gx0 + gsx / N, grandy = gy0 + gsy / N;
    double Wxx = 0, Wyy = 0, Wxy = 0, Txx = 0, Tyy = 0, Txy = 0, SSreg = 0;
    for (int g = 1; g <= k; ++g) {
        const Tancgroup& G = groups[static_cast<size_t>(g)];
        const int n = t.n[g];
        double sxx = 0, syy = 0, sxy = 0;
        for (int i = 1; i <= n; ++i) {
            const double x = G.x[i], y = G.y[i];
            if (i == 1 || x < t.xmin[g])
                t.xmin[g] = x;
            if (i == 1 || x > t.xmax[g])
                t.xmax[g] = x;
            const double dx = x - G.mx, dy = y - G.my;
            sxx += dx * dx;
            syy += dy * dy;
            sxy += dx * dy;
            const double ex = x - grandx, ey = y - grandy;
            Txx += ex * ex;
            Tyy += ey * ey;
            Txy += ex * ey;
        }
        Wxx += sxx;
        Wyy += syy;
        Wxy += sxy;
        if (sxx == 0) {
            t.refusal = "Group contains all equal x values";
            return t;
        }
        // Points on one line (all y equal among them) leave a residual of rounding size only (the
        // within-group sums are centred, so the residual keeps its digits).
        if (Wyy - Wxy * Wxy / Wxx <= ancroundoff * Wyy) {
            t.refusal = "Group contains all equal y values";
            return t;
        }
        SSreg += sxy * sxy / sxx;
        double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
        bool err = false;
        linfit(G.x, G.y, n, TarrayD(), false, a, b, siga, sigb, chi2, q, false, err);
        t.intercepts[g] = a;
        t.slopes[g] = b;
        t.meany[g] = G.my;
    }
    // The sums are about the means already: what is left of y after its regression on x.
    t.total.ss = Tyy - Txy * Txy / Txx;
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
    for (int g = 1; g <= k; ++g)
        t.adjmean[g] = t.meany[g] - (groups[static_cast<size_t>(g)].mx - grandx) * t.bwg;
    return t;
}
