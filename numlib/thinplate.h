// The interpolating thin-plate spline of 2D landmarks: the map that carries the source landmarks
// exactly onto the target landmarks with the least bending energy, its Jacobian and the principal
// strains of the deformation at a point. The kernel is U(r) = r² ln r (U(0) = 0); the spline is
// the solution of the (n + 3)-square system of the kernel matrix bordered by 1, x and y (gaussj).
// Vectors and matrices are used from index 1.
#pragma once

#include "numlib/types.h"

// The spline's right-hand sides as gaussj leaves them, B[1..n + 3][1..2]: rows 1..n the kernel
// weights of x' and y', row n + 1 the constants, rows n + 2 and n + 3 the coefficients of x and y.
// False (after gaussj's message) when the system is singular: then B holds what the solver left.
bool tpsweights(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, TarrayDD& B);

struct Tthinplate {
    int n = 0;
    TarrayD xs, ys; // the source landmarks [1..n]
    TarrayDD W;     // tpsweights' B
    // The affine part: x' = c1 + A11 x + A12 y + ..., y' = c2 + A21 x + A22 y + ...
    double c1() const { return W[n + 1][1]; }
    double c2() const { return W[n + 1][2]; }
    double A11() const { return W[n + 2][1]; }
    double A12() const { return W[n + 3][1]; }
    double A21() const { return W[n + 2][2]; }
    double A22() const { return W[n + 3][2]; }
};

// Solves the spline from the n source onto the n target landmarks; false (after gaussj's message)
// when the system is singular (coinciding source landmarks, fewer than three, all on one line).
bool tpssolve(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, Tthinplate& s);

// The image (mx, my) of the point (x, y).
void tpsmap(const Tthinplate& s, double x, double y, double& mx, double& my);

// The Jacobian of the map at (x, y): J[0][0] = ∂x'/∂x, J[0][1] = ∂x'/∂y, J[1][0] = ∂y'/∂x,
// J[1][1] = ∂y'/∂y; a landmark at the point itself contributes nothing.
void tpsjacobian(const Tthinplate& s, double x, double y, double J[2][2]);
// The expansion factor |det J| at (x, y): the local change of area.
double tpsexpansion(const Tthinplate& s, double x, double y);

// The principal strains at (x, y): the images Q0, Q1, Q2 of the point and of the point moved by
// 0.00001 in x and in y give the Bookstein coordinates (u, v) of Q2 on the baseline Q0 -> Q1; the
// singular value decomposition (svdcmp) of C = [[1, u + 0.5], [0, v]] gives the strains w1 >= w2
// with their directions (the columns of U) major and minor, in the x-y frame.
struct Tprincipalstrains {
    double w1 = 0, w2 = 0;
    double major[2] = {0, 0}, minor[2] = {0, 0};
};
// False (after svdcmp's message, err set) when the decomposition does not converge.
bool tpsstrains(const Tthinplate& s, double x, double y, Tprincipalstrains& strains, int& err);
