/*
 * Builds a convex hull by walking from vertex to vertex, and tests a point against each edge of
 * such a polygon; both rely on the sign of a cross product and on arrays used from index 1.
 */
#include "numlib/geometry.h"

#include <algorithm>

void convexhull(const TarrayD& x, const TarrayD& y, TarrayD& hx, TarrayD& hy) {
    const int n = static_cast<int>(std::min(x.size(), y.size())) - 1;
    TarrayD xs(1, 0.0), ys(1, 0.0);
    for (int i = 1; i <= n; ++i) {
        if (ismissing(x[i]) || ismissing(y[i]))
            continue;
        // Repeats must go: a copy of the current vertex gives det = 0 against every point and
        // could be taken as the next one.
        bool repeated = false;
        for (size_t j = 1; j < xs.size() && !repeated; ++j)
            repeated = xs[j] == x[i] && ys[j] == y[i];
        if (!repeated) {
            xs.push_back(x[i]);
            ys.push_back(y[i]);
        }
    }
    const int k = static_cast<int>(xs.size()) - 1;
    // The inputs are no longer read from here on, so hx and hy may be the same arrays as x and y.
    hx.assign(1, 0.0);
    hy.assign(1, 0.0);
    if (k == 0)
        return;

    int s = 1;
    for (int j = 2; j <= k; ++j)
        if (ys[j] < ys[s])
            s = j;
    hx.push_back(xs[s]);
    hy.push_back(ys[s]);
    int c = s;
    // The pass limit guarantees an end even if the walk does not return to s.
    for (int pass = 1; pass <= k; ++pass) {
        int taken = 0;
        for (int o = 1; o <= k && taken == 0; ++o) {
            if (o == c)
                continue;
            bool accepted = true;
            for (int p = 1; p <= k; ++p) {
                if (p == o || p == c)
                    continue;
                const double det = (xs[o] - xs[c]) * (ys[p] - ys[c]) - (ys[o] - ys[c]) * (xs[p] - xs[c]);
                // Negative means p lies right of the line from c to o, so o cannot be next.
                if (det < 0) {
                    accepted = false;
                    break;
                }
            }
            if (accepted)
                taken = o;
        }
        if (taken == 0 || taken == s)
            break;
        hx.push_back(xs[taken]);
        hy.push_back(ys[taken]);
        c = taken;
    }
}

bool insidepolygon(const TarrayD& x, const TarrayD& y, double px, double py) {
    const int m = static_cast<int>(std::min(x.size(), y.size())) - 1;
    for (int i = 1; i <= m; ++i) {
        const int j = i == m ? 1 : i + 1;
        // Positive means the point is right of the edge: for (0,0) to (1,0) and point (0.5,-1) it
        // is 1.
        if ((y[i] - py) * (x[j] - px) - (y[j] - py) * (x[i] - px) > 0)
            return false;
    }
    return true;
}
