// Point alignments: points whose neighbours within a search radius share a common axis (a
// Rayleigh test on doubled angles), optionally with the neighbours spread over the whole circle.
#pragma once

#include "analyses/spatial/pointpattern.h"
#include "numlib/types.h"

struct Tneighbourhood {
    int m = 0;       // neighbours closer than the radius
    double Rbar = 0; // mean resultant length of the doubled angles
    double phi = 0;  // axis direction, radians (m >= 2)
    double p = 1;    // p value of the axis
    double D = 0;    // mean neighbour distance / radius (m >= 2)
};

// The neighbourhood test of point k (1-based) with radius R: the corrected Rayleigh statistic with
// the chi-square p value, replaced for 2 <= m <= 7 neighbours by the table of critical values
// (0.07, 0.03 or 0 above the 0.10, 0.05 and 0.01 levels).
Tneighbourhood insidecircle(const TarrayD& x, const TarrayD& y, int n, int k, double R);

struct Talignments {
    TarrayI index; // 1..count: point numbers of the accepted points
    TarrayD theta; // 1..count: their axis directions, radians
    int count = 0;
};

// Points at least R inside the bounding box b whose test gives p < alpha and, with the dispersion
// filter, 0.6 < D < 0.74 (without it D passes as 0.666).
Talignments pointalignments(const TarrayD& x, const TarrayD& y, int n, const Tpointrect& b, double R, double alpha,
                            bool dispersionfilter);

// The axis direction in degrees, 0 <= angle < 180.
double axisdegrees(double phi);
