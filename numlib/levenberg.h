// Levenberg–Marquardt refinement of the nonlinear curve models: a thin layer over MINPACK's lmdif
// (cminpack), with the residual function of the models as its callback.
//
// Parameter vectors are 0-based (a, b, c, d in positions 0 to 3); x and y are 1-based over the m
// pairs; the residual vector is 0-based (entry i - 1 belongs to pair i).
#pragma once

#include "numlib/types.h"

struct lm_control_struct {
    double ftol = 1e-14;    // relative error desired in the sum of squares
    double xtol = 1e-14;    // relative error between the last two approximations
    double gtol = 1e-14;    // orthogonality desired between the residuals and the Jacobian
    double epsilon = 1e-14; // step of the forward-difference Jacobian (lmdif's epsfcn)
    double stepbound = 100; // initial bound of the steps (lmdif's factor)
    int maxcall = 100;      // evaluations allowed: maxcall·(n + 1)
    int scale_diag = 1;     // automatic scaling of the variables (lmdif's mode 1)
    int printflags = 0;     // no printout
};

// The outcome of lmmin. info is lmdif's code (0 improper input; 1 to 4 converged; 5 the call
// limit was reached; 6 to 8 the tolerances are too small to improve further) or one of the codes
// below for residuals that are not finite numbers.
struct lm_status_struct {
    double fnorm = 0; // Euclidean norm of the residuals at the returned parameters
    int nfev = 0;     // evaluations of the residuals
    int info = 0;
};

// The starting residuals were not finite: lmdif was not called and the parameters are unchanged.
constexpr int lm_nonfinitestart = -1;
// Residuals became non-finite during the refinement: it stopped at the last accepted parameters.
constexpr int lm_nonfinite = -2;

// True when the refinement ended with usable parameters (converged or stopped at a limit).
inline bool lmusable(int info) { return info >= 1 && info <= 8; }

// Residuals y[i] - f(x[i]) of the model with the given code (2 Power … 9 Hill; other codes write
// nothing) at the parameters par; the zero flag drops the constant c of Power and Exponential.
// status is passed through unchanged.
void modelresiduals(const double* par, int m, double* fvec, const TarrayD& x, const TarrayD& y, int& status, int code,
                    bool zero);

// Fits n_par parameters of the model to the m pairs, starting from par and leaving the result in it.
// Returns true when the outcome is usable (lmusable(status.info)). printflag is ignored.
bool lmmin(int n_par, double* par, const TarrayD& x, const TarrayD& y, int m, int code, bool zero,
           const lm_control_struct& control, lm_status_struct& status, bool printflag = false);
