// What the landmark regressions (2D and 3D) add to the multivariate regression of the model
// library (analyses/model/regression.h): the range and increment of the value of the independent
// variable at which the predicted shape is shown, and the predicted coordinates themselves.
// Vectors are used from index 1.
#pragma once

#include "numlib/types.h"

namespace landreg {

// The independent variable's range and the score box set from it: minimum, maximum, midpoint, the
// box's limits midpoint -+ 4 (midpoint - minimum) and its increment from the span 4 (max - min).
struct Tscorerange {
    double minsco = 0, maxsco = 0, score = 0;
    double lo = 0, hi = 0, increment = 0.001;
};
// The increment for a span w: 500 above 10000, 100 above 5000, 50 above 1000, 10 above 500, 5
// above 100, 1 above 50, 0.5 above 10, 0.1 above 1, 0.05 above 0.5, 0.01 above 0.1, 0.005 above
// 0.05, else 0.001.
double scoreincrement(double w);
// The range of column 1 of arr[1..M].
Tscorerange scorerange(const TarrayDD& arr, int M);
// True when column 1 of arr[1..M] holds one value only.
bool constantx(const TarrayDD& arr, int M);
// The coordinates predicted at x: x·slope[j] + intercept[j], j = 1..d.
TarrayD predicted(const TarrayD& slopes, const TarrayD& intercepts, int d, double x);

} // namespace landreg
