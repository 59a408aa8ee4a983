/*
 * Derives the score box's range and step from the independent variable in column 1, and evaluates
 * the fitted lines at a chosen value.
 */
#include "analyses/morphometrics/landreg.h"

#include <algorithm>

namespace landreg {

double scoreincrement(double w) {
    const double limits[] = {10000, 5000, 1000, 500, 100, 50, 10, 1, 0.5, 0.1, 0.05};
    const double steps[] = {500, 100, 50, 10, 5, 1, 0.5, 0.1, 0.05, 0.01, 0.005};
    for (size_t i = 0; i < std::size(limits); ++i)
        if (w > limits[i])
            return steps[i];
    return 0.001;
}

// Needs M >= 1. Values from 2 to 6 give the midpoint 4, limits 4 - 8 = -4 and 4 + 8 = 12, and a
// span of 16, hence the increment 0.5.
Tscorerange scorerange(const TarrayDD& arr, int M) {
    Tscorerange r;
    r.minsco = r.maxsco = arr[1][1];
    for (int i = 1; i <= M; ++i) {
        r.minsco = std::min(r.minsco, arr[i][1]);
        r.maxsco = std::max(r.maxsco, arr[i][1]);
    }
    r.score = (r.minsco + r.maxsco) / 2;
    r.lo = r.score - 4 * (r.score - r.minsco);
    r.hi = r.score + 4 * (r.score - r.minsco);
    r.increment = scoreincrement(4 * (r.maxsco - r.minsco));
    return r;
}

// A single row counts as constant.
bool constantx(const TarrayDD& arr, int M) {
    for (int i = 2; i <= M; ++i)
        if (arr[i][1] != arr[1][1])
            return false;
    return true;
}

TarrayD predicted(const TarrayD& slopes, const TarrayD& intercepts, int d, double x) {
    TarrayD p(static_cast<size_t>(d) + 1, 0.0);
    for (int j = 1; j <= d; ++j)
        p[j] = x * slopes[j] + intercepts[j];
    return p;
}

} // namespace landreg
