// The common allometric component (CAC) of shape data and the residual shape components (RSC):
// the coordinates (landmarks, or any shape coefficients) are centred within their groups, the CAC
// is the unit direction of the pooled regression of these deviations on size, and the RSCs are
// the principal components of the deviations once each specimen's projection on the CAC is
// removed. Shared by the 2D and 3D landmark windows and the outline window. Plain computation:
// the windows format the results; messages go through nlmessage.
//
// Matrices and vectors are used from index 1. Component numbering of every output: component 1 is
// the CAC (direction a), component k + 1 is RSC k (column k of V, eigenvalue d[k]).
#pragma once

#include <string>

#include "numlib/types.h"

namespace cac {

struct Tcacinput {
    const TarrayDD* coords = nullptr; // [1..M][1..N] the coordinates as selected, no missing cells
    int M = 0, N = 0;
    TarrayD sizes;     // [1..M] the sizes as they enter (already logged when wanted)
    TarrayI groups;    // [1..M] group 1..numgroups; any other number: no group
    int numgroups = 0; // 0: every specimen in the single group 1
    // numcomp := N - reserved, but M - 1 when M - 1 < N (the landmark windows keep 3 (2D) or 5
    // (3D) components back; 0 gives min(N, M - 1)).
    int reserved = 0;
};

struct Tcacresult {
    int M = 0, N = 0;
    TarrayD meanshape;   // [1..N] column means over all specimens
    TarrayDD landcenter; // [1..M][1..N] coordinates minus meanshape: the scores are taken from it
    TarrayDD X;          // [1..M][1..N] centred within groups (no group: 0), then over all specimens
    TarrayD a;           // [1..N] the CAC, length 1
    int nv = 0;          // columns of V: min(M, N); the other eigenvalues are exactly 0
    TarrayD d;           // [1..N] RSC eigenvalues w² / (M - 1), descending
    TarrayDD V;          // [1..N][1..nv] RSC eigenvectors in the columns, each with a non-negative sum
    int numcomp = 0;     // components offered: the CAC and numcomp - 1 RSCs
    int listcount = 0;   // entries of the component lists: "CAC", then the RSCs before the first
                         // with d < 1e-30
    double total = 0;    // Σ |d[k]|, k = 1..numcomp - 1
    double r2 = 0;       // the share of the group-centred variation X explained by size
};

enum class Tcacstatus {
    done,
    undefined,    // no covariation of X with size: the CAC has no direction (message shown)
    failed,       // the decomposition did not converge (its message shown); nothing else is set
    zerovariance, // "Total variance is zero" shown; d, V, numcomp and listcount are set
};

// True when a cell of the first rows x cols block of m (from index 1) is missing.
bool hasmissing(const TarrayDD& m, int rows, int cols);

// The sizes of column col of m, their natural logarithms when logtransform is set.
TarrayD cacsizes(const TarrayDD& m, int rows, int col, bool logtransform);

// The whole computation. The result is complete only with status done.
Tcacstatus caccompute(const Tcacinput& in, Tcacresult& r);

// The name of component c in lists and table headers: "CAC", "RSC 1", ...
std::string componentname(int c);

// The factor of component c's scores: 1 for the CAC and unscaled RSCs; 1/sqrt(d) with
// eigenvaluescale (0 when d is 0).
double scorefactor(const Tcacresult& r, int c, bool eigenvaluescale);
// The score of specimen i on component c (landcenter times the direction, times scorefactor).
double score(const Tcacresult& r, int i, int c, bool eigenvaluescale);
// The scores of every specimen on components 1..count: [1..M][1..count].
TarrayDD scores(const Tcacresult& r, int count, bool eigenvaluescale);
// Coordinate j of component c's direction: a[j] for the CAC (never scaled), V[j][k] for RSC k,
// times sqrt(d[k]) with eigenvaluescale (0 when d[k] is 0).
double loading(const Tcacresult& r, int j, int c, bool eigenvaluescale);

} // namespace cac
