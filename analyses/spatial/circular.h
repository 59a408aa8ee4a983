// Circular statistics of angles in degrees: the one-sample analysis (mean direction with a
// parametric and a bootstrap interval, von Mises kappa, Watson's U² test of fit and the Rayleigh,
// Rao spacing and chi-square tests of uniformity), the two-sample tests (Watson-Williams,
// Mardia-Watson-Wheeler) and the circular correlation (Jammalamadaka-SenGupta).
// Axial data (orientations) are doubled before their sines and cosines are taken; means are halved.
#pragma once

#include <string>

#include "numlib/types.h"

// The von Mises kappa estimator and its helpers; the names are shared with other libraries, so
// they live in a namespace of their own.
namespace circ {

// I1(x)/I0(x).
double A(double x);
// r - A(x); n is ignored.
double fx(double x, double r, double n);
// Bisection root of fx in x on [x1, x2] to xacc, at most 100 halvings, taken from the side where fx
// is negative; 0 when the root is not bracketed.
double rtbis(double x1, double x2, double xacc, double r, double n);
// aX - aY floor(aX / aY).
double fmod(double aX, double aY);
// The von Mises distribution function from 0 to theta (radians): the left Riemann sum with 1000
// steps, each term exp(kappa (cos(.) - 1) - (ln I0(kappa) - kappa)) so that large kappa does not
// overflow.
double vonmises_cdf(double theta, double theta0, double kappa);
// The p value of Rayleigh's test for the mean resultant length r of n angles (with the n and n²
// corrections).
double rayleigh(double r, int n);
// Upper-tail p of Rao's spacing statistic U (degrees) for n angles, from the table.
double raop(int n, double U);
// The p text of Watson's U² for the von Mises fit at kappa, with "&lt;" and "&gt;".
std::string watsonptext(double kappa, double U2);
// Chi-square of observed bins[1..nbins] against expected ebins[1..nbins]; df = nbins - knstrn and
// prob = gammq(df/2, chsq/2).
void chsone(const TarrayD& bins, const TarrayD& ebins, int nbins, int knstrn, double& df, double& chsq, double& prob);

} // namespace circ

// The one-sample results. Angles in the text fields are in the user's convention.
struct Tcircone {
    int n = 0;
    double theta = 0;                 // mean direction, degrees
    double conflow = 0, confhigh = 0; // parametric 95% interval (not wrapped)
    double bconflow = 0, bconfhigh = 0;
    double kappa = 0; // after the small-sample correction
    double Rbar = 0;  // mean resultant length
    double rayleighp = 1;
    double U = 0, raop = 1; // Rao's spacing test (degrees)
    double chi2 = 0, chip = 1, df = 0;
    double U2 = 0;
    std::string watsonp;
    TarrayD vec;     // 1..n: the angles in plotting form (converted, folded, wrapped)
    TarrayD vecd;    // 1..2n: axial data only, each folded angle and the same minus 180
    TarrayI origrow; // 1..n: the row (1-based within the column) of each angle
};

// Mean direction (degrees, 0 <= theta < 360, or < 180 for axial data) of a[1..n] in degrees.
double circmeandirection(const TarrayD& a, int n, bool axial);
// The bootstrap of the mean direction: boot[1..5000] := the sorted differences of the resample
// means from thetaorg (wrapped into -180..180, or -90..90 for axial data). Draws from ran1; the
// event hook runs before every 1000th resample.
void meanbootstrap(const TarrayD& vec, TarrayD& boot, int n, double thetaorg, bool axial);
// The whole one-sample analysis of the present values of column[1..nall]; at least one present.
// The event hook runs where the window lets pending events run.
Tcircone circonecompute(const TarrayD& column, int nall, bool axial, bool geographic);

struct Tcirctwo {
    int n1 = 0, n2 = 0;
    double mean1 = 0, mean2 = 0; // degrees
    double R1 = 0, R2 = 0;       // resultant lengths (sums)
    double kappa = 0, R = 0;
    double F = 0, p = 1;  // Watson-Williams
    double W = 0, pw = 1; // Mardia-Watson-Wheeler
};
// a[1..n1] and b[1..n2] in degrees, both at least 2.
Tcirctwo circtwocompute(const TarrayD& a, int n1, const TarrayD& b, int n2, bool axial);

struct Tcirccorr {
    int N = 0;
    double mean1 = 0, mean2 = 0; // degrees
    double r = 0, T = 0, p = 1;
};
// The pairs a[i], b[i], i = 1..N, in degrees.
Tcirccorr circcorrcompute(const TarrayD& a, const TarrayD& b, int N, bool axial);
