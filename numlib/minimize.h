// Minimisation of a function of one variable: bracketing of a minimum and Brent's method.
#pragma once

#include <functional>

using Tfunction1 = std::function<double(double)>;

// Golden-ratio bracketing with parabolic extrapolation (growth 1.618034, largest parabolic step 100
// times the interval, denominators kept from zero by 1e-20) from ax, bx: on return fb <= fa, fc with
// bx between ax and cx, and fa, fb, fc the function values there.
void mnbrak(const Tfunction1& func, double& ax, double& bx, double& cx, double& fa, double& fb, double& fc);
// Brent's method over the bracket (ax, bx, cx): parabolic interpolation with golden-section steps of
// 0.381966, tolerance tol * |x| + 1e-10, at most 100 iterations (then the line "pause in routine
// BRENT - too many iterations" on standard output and the best point so far). xmin receives the
// minimiser; the minimum is returned.
double brent(const Tfunction1& func, double ax, double bx, double cx, double tol, double& xmin);
// The same with the absolute tolerance zeps (tol * |x| + zeps) and no message: converged is false
// when the 100 iterations ran out.
double brent(const Tfunction1& func, double ax, double bx, double cx, double tol, double zeps, double& xmin,
             bool& converged);
