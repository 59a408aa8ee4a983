// Ordinary least-squares regression with an intercept: the multiple regression (one dependent, n
// independent), the multivariate regression (one independent, n dependent, each by its own line)
// and the multivariate multiple regression, with the regression coefficient table and the Wilks'
// lambda test they share. Matrices are used from index 1 ([row][column]); the data matrices have
// their missing values already replaced by column means.
#pragma once

#include <vector>

#include "numlib/types.h"

// Least squares of the columns of Y[1..n][1..d] on the design X[1..n][1..k] (column 1 the constant):
// C := (XᵀX)⁻¹ and B[1..k][1..d] := C·Xᵀ·Y, computed from the columns 2..k and Y centred on their
// means (the cross-products of the centred columns inverted by Gauss-Jordan elimination), so that
// data far from 0 keep their digits. False (after the message of the elimination) when the
// centred cross-products cannot be inverted; C and B are then meaningless.
bool olsfit(const TarrayDD& X, const TarrayDD& Y, int n, int k, int d, TarrayDD& C, TarrayDD& B);

// One row of the coefficient table. Values that cannot be computed (no error degrees of freedom)
// are NaN; r2 is NaN for the constant's row.
struct Tcoeffrow {
    double coeff = 0, se = 0, t = 0, p = 0, r2 = 0;
};
// The coefficient table of one dependent variable y[1..n] with coefficients b[1..k] (b[1] the
// intercept), the inverse C of XᵀX, the residual sum of squares sse and df error degrees of freedom:
// standard error sqrt(C[k][k]·sse/df) (2147483647 when C[k][k] < 0), t, two-sided p, and for each
// independent column j of X its squared Pearson correlation with y (0 when either has no spread).
// Rows 1..k of the result (row 0 unused).
std::vector<Tcoeffrow> coefficienttable(const TarrayDD& C, const TarrayD& b, double sse, int df, const TarrayD& y,
                                        const TarrayDD& X, int n, int k);

// Wilks' lambda test of a multivariate regression: error matrix E and hypothesis matrix H (d x d),
// q hypothesis and nu error degrees of freedom; lambda = det E / det(E + H) with Rao's F. An E
// that is singular within the relative pivot tolerance singularpivot (numlib/linalg.h) gives no
// lambda: its determinant would be rounding noise.
enum class Twilksstatus {
    failed,      // E or E + H could not be factorized, or det(E + H) = 0: no lambda
    singular,    // E factorized but singular within the tolerance: no lambda
    nonpositive, // lambda computed, but F <= 0
    ok
};
struct Twilksresult {
    Twilksstatus status = Twilksstatus::failed;
    double lambda = 0, df1 = 0, df2 = 0, F = 0, p = 1;
};
Twilksresult wilkstest(const TarrayDD& E, const TarrayDD& H, int d, int q, double nu);

// Multiple regression of column 1 of arr[1..n][1..p+1] on columns 2..p+1.
enum class Tregstatus { ok, singular, constant };
struct Tlinmultipleresult {
    Tregstatus status = Tregstatus::ok;
    int n = 0, p = 0, df1 = 0, df2 = 0;
    double r2 = 0, r2adj = 0;
    // F and its p value; not defined (NaN) with p = 0 or a perfect fit.
    double F = 0, pF = 1;
    std::vector<Tcoeffrow> coeffs; // 1..p+1, row 1 the constant
};
Tlinmultipleresult linmultiple(const TarrayDD& arr, int n, int p);

// Multivariate regression: x = column 1 of arr[1..M][1..N], the dependent variables columns 2..N.
struct Tlinmultivarresult {
    bool zerovarx = false;                                        // constant x: nothing else computed
    bool zerovardep = false;                                      // a constant dependent variable: no MANOVA
    bool toofew = false;                                          // M < N + 1: no MANOVA
    TarrayD slopes, intercepts, errslopes, errintercepts, rs, ps; // 1..N-1
    double r2 = 0, mse = 0;
    Twilksresult manova; // status failed when zerovardep or toofew
};
Tlinmultivarresult linmultivar(const TarrayDD& arr, int M, int N);

// Multivariate multiple regression: dependent variables columns 1..d of arr[1..n][1..d+p], the
// independent variables columns d+1..d+p; requires d >= 1, p >= 1 and n > p.
struct Tindependenttest {
    bool singular = false; // the model without the variable could not be fitted
    double df2 = 0;
    Twilksresult wilks;
};
struct Tdependenttest {
    double r2 = 0, F = 0, p = 1;
    bool Fok = false; // F > 0 (and defined)
};
struct Tlinmultimultiresult {
    bool singular = false; // XᵀX not invertible: nothing else computed
    int n = 0, p = 0, d = 0;
    double df1 = 0, df2 = 0;
    bool toofew = false; // n < d + 2: no MANOVA
    Twilksresult overall;
    std::vector<Tindependenttest> independents;       // 1..p
    std::vector<Tdependenttest> dependents;           // 1..d
    std::vector<std::vector<Tcoeffrow>> coefficients; // 1..d, each rows 1..p+1
};
Tlinmultimultiresult linmultimulti(const TarrayDD& arr, int n, int d, int p);
