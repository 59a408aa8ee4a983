// Combination of repeated measurements with their own standard deviations: the inverse-variance
// weighted mean with its standard error, and the histogram of the values with the mean of the
// measurements' normal error curves.
#pragma once

#include <string>

#include "numlib/types.h"

struct Tcombineerrors {
    int n = 0;
    TarrayD x, sigma; // the complete rows, 1..n
    double mean = 0, se = 0;
    std::string error; // the message that refuses the data
};

// Keeps the rows 1..rows where both the value and its standard deviation are present. No complete
// row gives "More than one value must be given"; a kept standard deviation <= 0 gives "Standard
// deviations must be positive".
Tcombineerrors combineerrors(const TarrayD& values, const TarrayD& sds, int rows);

// The area of the histogram of x[1..n] in bins bins from s to e: bin width times the number of
// values with a bin trunc((x - s) bins/(e - s)) + 1 in 1..bins (a quotient of exactly bins in the
// last bin). 0 when e <= s or bins < 1.
double histogramarea(const TarrayD& x, int n, double s, double e, int bins);
// The error curve: 101 points from 1.1 s - 0.1 e to 1.1 e - 0.1 s, each the mean of the normal
// densities of the measurements scaled by area, into cx[1..101], cy[1..101].
void errorcurve(const Tcombineerrors& m, double s, double e, double area, TarrayD& cx, TarrayD& cy);
