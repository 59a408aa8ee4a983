// Species packing: a Gaussian response curve y = A exp(-(x - u)^2 / (2 t^2)) fitted by
// Levenberg-Marquardt to the abundances of each taxon along one gradient, giving each taxon's
// maximum A, optimum u and tolerance t.
#pragma once

#include <vector>

#include "numlib/types.h"

struct Tspeciespackresult {
    int N = 0;                 // taxa
    TarrayD avec, bvec, cvec;  // maximum, optimum and tolerance of taxa 1 .. N
    std::vector<bool> fitted;  // 1 .. N: the parameters are usable (false: shown as "NA", no curve)
    double minx = 0, maxx = 0; // extremes of the present gradient values
};

// arr[i][1] is the gradient of row i (1 .. M), arr[i][j + 1] the abundance of taxon j (1 .. N);
// missing values are MISSING. A taxon without any positive abundance gets maximum 0, optimum 1 and
// tolerance 1; one present only at a single gradient value gets the tolerance (maxx - minx)/100
// without a fit. The fit starts from the abundance-weighted mean and spread and allows 400
// evaluations; its improved parameters are kept also where it stops at that limit. A fit that
// returns parameters that are not finite numbers, or that the minimiser refuses as improper input
// (fewer pairs than parameters), is marked unfitted.
Tspeciespackresult speciespack(const TarrayDD& arr, int M, int N);

// The fitted curve of taxon j at x.
double speciespackvalue(const Tspeciespackresult& r, int j, double x);
