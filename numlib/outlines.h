// Elliptic Fourier description of closed outlines (Kuhl and Giardina 1982) and the complex
// transform of the Hangle outline analysis. All arrays are used from index 1.
#pragma once

#include "numlib/types.h"

// The message shown when two consecutive points of an outline coincide.
inline constexpr const char* efaidenticalmessage = "Consecutive points identical - can not compute";

// Increments of the closed outline x[1..n], y[1..n]: dx[p], dy[p] is the step from point p to
// point p+1, the last one from n back to 1. cx, cy: the mean of the points; x1, y1: the first point.
void efaincrements(int n, const TarrayD& x, const TarrayD& y, TarrayD& dx, TarrayD& dy, double& cx, double& cy,
                   double& x1, double& y1);

// Elliptic Fourier coefficients a, b, c, d [1..N] of the outline given by its increments, the
// offsets A0, C0 (relative to x1, y1) and the perimeter T. dxdt, dydt, dt: work arrays of at
// least n+1, filled. err is set to 0, or to 1 (with a message, coefficients and A0, C0, T left
// untouched) when two consecutive points coincide. The first argument is not used.
void efacoeff(int unused, int n, const TarrayD& dx, const TarrayD& dy, double x1, double y1, int N, TarrayD& a,
              TarrayD& b, TarrayD& c, TarrayD& d, double& A0, double& C0, double& T, TarrayD& dxdt, TarrayD& dydt,
              TarrayD& dt, int& err);

// Normalises the coefficients in place for size (sizeflag), rotation (rotflag) and starting point
// (startflag) from the first harmonic; a flag of 0 leaves that normalisation out.
void efanormalize(int N, TarrayD& a, TarrayD& b, TarrayD& c, TarrayD& d, int sizeflag, int rotflag, int startflag,
                  double& scale, double& psi, double& theta, double& A0, double& C0);

// The outline rebuilt from N harmonics at npoints equally spaced parameter values into
// x[1..npoints], y[1..npoints].
void efainverse(int N, const TarrayD& a, const TarrayD& b, const TarrayD& c, const TarrayD& d, int npoints, double A0,
                double C0, TarrayD& x, TarrayD& y);

// In-place complex transform of nn points (a power of 2) stored from index 1, unscaled:
// Σ x_j e^{isign·2πijk/nn}.
void four1hangle(TarrayD& data, int nn, int isign);
