// Logarithmic (r = a e^(b theta)) and Archimedean (r = a + b theta) spirals fitted to points in
// spiral order: a Nelder-Mead simplex searches the centre; for each trial centre a and b come from a
// least-squares line through the radii (their logarithms for the logarithmic spiral) against the
// unwrapped angles, and the root mean square radial misfit is minimised.
//
// Point arrays x, y are used from index 1 .. N.
#pragma once

#include "numlib/types.h"

enum Tspiraltype { spirallogarithmic = 1, spiralarchimedean = 2 };

// The fit of one trial centre.
struct Tspiraltrial {
    double afit = 0, bfit = 0, rms = 0;
};

// The objective at centre (cx, cy): the root mean square radial misfit, with a and b of the trial in
// trial. +infinity (trial unchanged) when the fit is impossible there: a radius of 0 for the
// logarithmic spiral, or angles without spread.
double eval_logspiral(double cx, double cy, const TarrayD& x, const TarrayD& y, int N, int spirtype,
                      Tspiraltrial& trial);

// The starting centre from the local curvature of the point sequence; the mean of the points when
// a coordinate of the curvature centre exceeds 1e6 in absolute value (or is not a number).
void spiralstart(const TarrayD& x, const TarrayD& y, int N, double& cx, double& cy);

struct Tspiralfit {
    int spirtype = spirallogarithmic;
    double xfit = 0, yfit = 0; // centre (vertex 1 of the final simplex)
    double rms = 0;            // its objective value
    double afit = 0, bfit = 0; // a and b of the objective's last finite evaluation
    double th_min = 0, th_max = 0;
    bool capped = false; // the search stopped at the evaluation limit (5000)
    int nfunk = 0;
};
// Starting centre, then the simplex search with ftol 1e-8. The start simplex is the centre and the
// centre moved by a tenth of each coordinate; a coordinate of 0 moves by a tenth of the points'
// range along that axis instead.
Tspiralfit logspiralfit(const TarrayD& x, const TarrayD& y, int N, int spirtype);

// The unwrapped angles of the points about (cx, cy) into theta[1..N] (sized by the routine).
void spiralangles(const TarrayD& x, const TarrayD& y, int N, double cx, double cy, TarrayD& theta);
