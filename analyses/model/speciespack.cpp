/*
 * Estimates a bell-shaped curve for one taxon at a time and evaluates it afterwards. For each
 * taxon the rows with both values present are gathered, their moments give starting values, and
 * lmmin refines these. The outcome goes into vectors indexed by taxon from 1, which
 * speciespackvalue reads back by the same index.
 */
#include "analyses/model/speciespack.h"

#include <algorithm>
#include <cmath>

#include "numlib/levenberg.h"

Tspeciespackresult speciespack(const TarrayDD& arr, int M, int N) {
    Tspeciespackresult r;
    r.N = N;
    r.avec.assign(static_cast<size_t>(N + 1), 0.0);
    r.bvec = r.avec;
    r.cvec = r.avec;
    r.fitted.assign(static_cast<size_t>(N + 1), true);
    double minx = 2147483647.0, maxx = -2147483647.0;
    // The extremes come from every row with a gradient value, whichever taxa occur there, so all
    // taxa share one origin and one plotting range.
    for (int i = 1; i <= M; ++i) {
        const double x = arr[static_cast<size_t>(i)][1];
        if (ismissing(x))
            continue;
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
    }
    r.minx = minx;
    r.maxx = maxx;
    lm_control_struct control;
    control.ftol = control.xtol = control.gtol = control.epsilon = 1e-14;
    control.stepbound = 100;
    control.maxcall = 100;
    control.scale_diag = 1;
    control.printflags = 0;
    for (int j = 1; j <= N; ++j) {
        const auto col = static_cast<size_t>(j + 1);
        // Index 0 is padding, so the number of pairs is the size minus 1.
        TarrayD x(1, 0.0), y(1, 0.0);
        for (int i = 1; i <= M; ++i) {
            const double xi = arr[static_cast<size_t>(i)][1], yi = arr[static_cast<size_t>(i)][col];
            if (!ismissing(xi) && !ismissing(yi)) {
                x.push_back(xi);
                y.push_back(yi);
            }
        }
        const int n = static_cast<int>(x.size()) - 1;
        double A = 0;
        for (int i = 1; i <= n; ++i)
            A = std::max(A, y[static_cast<size_t>(i)]);
        const auto k = static_cast<size_t>(j);
        // Without any positive abundance (also with none present) the starting values are
        // undefined: such a taxon is absent, like one of zeros.
        if (A <= 0) {
            r.avec[k] = 0;
            r.bvec[k] = 1;
            r.cvec[k] = 1;
            continue;
        }
        // Starting values: for x = 1, 2, 3 and y = 1, 2, 1 the optimum is 8 / 4 = 2 and the
        // tolerance sqrt(2 / 3) = 0.82. The spread counts every positive abundance once, whatever
        // its height. A > 0 ensures that count is at least 1.
        double sxy = 0, sy = 0;
        for (int i = 1; i <= n; ++i) {
            sxy += x[static_cast<size_t>(i)] * y[static_cast<size_t>(i)];
            sy += y[static_cast<size_t>(i)];
        }
        const double u = sxy / sy;
        double ss = 0;
        int count = 0;
        for (int i = 1; i <= n; ++i)
            if (y[static_cast<size_t>(i)] > 0) {
                ss += (x[static_cast<size_t>(i)] - u) * (x[static_cast<size_t>(i)] - u);
                ++count;
            }
        const double t = std::sqrt(ss / count);
        double par[3] = {A, u, t};
        if (t == 0) {
            par[2] = (maxx - minx) / 100;
        } else {
            // The fit runs on the gradient measured from its smallest value: the minimiser's
            // difference steps and tolerances are relative to the parameters, so an optimum at
            // calendar years or UTM metres would get steps of whole units.
            TarrayD xs = x;
            for (int i = 1; i <= n; ++i)
                xs[static_cast<size_t>(i)] -= minx;
            // A shift of origin moves the optimum but not the maximum or tolerance, so par[1]
            // alone is shifted and restored.
            par[1] -= minx;
            lm_status_struct status;
            lmmin(3, par, xs, y, n, 8, false, control, status, false);
            par[1] += minx;
            r.fitted[k] = status.info != 0 && std::isfinite(par[0]) && std::isfinite(par[1]) && std::isfinite(par[2]);
        }
        // The values are stored for a rejected fit too, so readers must check fitted first.
        r.avec[k] = par[0];
        r.bvec[k] = par[1];
        r.cvec[k] = par[2];
    }
    return r;
}

double speciespackvalue(const Tspeciespackresult& r, int j, double x) {
    const auto k = static_cast<size_t>(j);
    // One tolerance from the optimum the curve is at exp(-0.5) = 0.61 of its maximum. An absent
    // taxon gives 0 everywhere, its tolerance of 1 keeping the division defined.
    const double d = x - r.bvec[k], c = r.cvec[k];
    return r.avec[k] * std::exp(-d * d / (2 * c * c));
}
