// The diversity t tests: the Shannon and the Simpson index of two samples compared by Welch-type
// t tests with the analytic variances of the indices.
#pragma once

#include "numlib/types.h"

// One sample's present values x[1..n] (zeros included), their real sum N and p = x/N.
struct Tdivtsample {
    int n = 0;
    double N = 0;
    int S = 0;    // values with p > 0
    double D = 0; // sum of p^2
    double varD = 0;
    double H = 0; // -sum of p ln p over p > 0
    double varH = 0;
};

// The sample of the present values of vec[1..]. Its sum must be positive (the caller checks N).
Tdivtsample divtsample(const TarrayD& vec);

// The sum of the present values of vec[1..] (0 for none).
double presentsum(const TarrayD& vec);

struct Tdivttest {
    bool ok = false; // false when the two variances add up to zero or less
    double t = 0, df = 0, p = 0;
};

// t = (I1 - I2)/sqrt(V1 + V2), df = (V1 + V2)^2/(V1^2/N1 + V2^2/N2), two-sided p from betai.
Tdivttest divttest(double I1, double V1, double N1, double I2, double V2, double N2);
