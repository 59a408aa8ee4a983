// Non-metric multidimensional scaling: points in two or three dimensions whose distances follow the
// rank order of the rows' dissimilarities, from eleven starts (principal coordinates, then ten
// random configurations of the platform generator), the run of lowest rank stress kept, rotated
// onto its principal axes and oriented; then the share of the dissimilarities each axis explains and
// the correlations of environmental variables with the axes. Plain computation: the window
// formats the results; messages go through nlmessage on the calling thread.
//
// Vectors are used from index 1; a configuration is held dimension by dimension, point by point,
// 0-based (o[s * M + p] is coordinate s of point p).
#pragma once

#include <functional>
#include <vector>

#include "numlib/types.h"

namespace nmds {

inline constexpr int NUMRUNS = 11;
inline constexpr int MAXITERATIONS = 500;
// A run ends when PROGRESSTRIES tries left the stress above PROGRESSRATIO times what it was.
inline constexpr int PROGRESSTRIES = 5;
inline constexpr double PROGRESSRATIO = 0.999;

// The target ranks of the M(M - 1)/2 pairs, listed row by row over the upper triangle
// (0,1), (0,2), ..., (0,M-1), (1,2), ...: pair k (1-based) joins the 0-based points pi[k] < pj[k];
// its dissimilarities sorted ascending by SPSORT, a run of exactly equal values occupying the
// positions lo..hi gives each of its pairs the interval lo[k]..hi[k] (lo = hi without ties).
// interval holds lo and hi of each pair side by side (one memory access for a pair met in the order
// of its distance).
struct Tinterval {
    int32_t lo, hi;
};
struct Tpairranks {
    int M = 0;
    int ntbnd = 0;
    std::vector<int32_t> pi, pj, lo, hi;
    std::vector<Tinterval> interval;
};
Tpairranks prep(const TarrayDD& carr, int M);

// The starting configurations: from principal coordinates of carr (B = -0.5 carr², Gower-centred,
// symmetriceigen without events, eigsrt, negative eigenvalues among the first nd set to 0, coordinate s of
// point p = sqrt(eigenvalue s + 1) times its eigenvector), and nd M uniform numbers of the platform
// generator in the order of o.
std::vector<double> pcostart(const TarrayDD& carr, int M, int nd);
std::vector<double> randomstart(int M, int nd);

// One run from the configuration o (nd x M).
struct Tmdsrun {
    TarrayD x, y, z;        // [1..M] the best configuration reached (z only in 3D), centred and scaled
    TarrayI iperm;          // [1..ntbnd] the pairs of that configuration by ascending distance
    double stress = 0;      // its stress sqrt(Σ (t_r - r)² / Σ r²), t_r = lo of the pair of obtained rank r
    double startstress = 0; // the stress of the start
    int iterations = 0;     // moves tried
    int moves = 0;          // moves made
    int coincide = 0;       // times renorm found every point in one place ("All points coincide")
};
// The iteration: the configuration centred and scaled, its distances ranked (a radix sort; SPSORT
// where two distances are equal, which makes its order of ties the one used), the forces of the
// pairs ranked outside their target interval give every point its direction, and the move by the
// step h is tried: made when the stress of the moved configuration is not above the stress before
// (then h doubles), refused otherwise (then h halves and the move is tried again from the same
// configuration). h starts at 1/M³ (M³ as a single-precision power). The run ends when the stress
// after a try (from the first move made on) is above 0.999 times the stress five tries before, when
// no point would move (every pair ranked within its target interval, or all points in one place),
// or after 500 tries; however small the step has become, the run goes on while it gains. So the
// stress never ends above the start's, and the run returns the last configuration reached (its
// best) with the stress and ranking of that very configuration. Allocates nothing per iteration.
// Shows no message (see coincide).
void mds(const Tpairranks& ranks, int nd, std::vector<double> o, Tmdsrun& run);

// The pairs of the distances dist[1..ntbnd] (non-negative) by ascending distance into
// iperm[1..ntbnd], as a run ranks the distances of its configurations (equal distances in SPSORT's
// order).
void rankpairs(TarrayD& dist, int ntbnd, TarrayI& iperm);

// The solution of a whole ordination.
struct Tnmdsresult {
    int M = 0;
    int nd = 0;
    int envN = 0;
    TarrayD vec1, vec2, vec3; // [1..M]
    double beststress = 0;
    TarrayD shepvec1, shepvec2; // [1..ntbnd] target and obtained rank
    double ax1r2 = 0, ax2r2 = 0, ax3r2 = 0;
    TarrayD envcorr1, envcorr2, envcorr3; // [1..envN]
};

// The eleven runs on the dissimilarities carr[1..M][1..M] in nd dimensions. The runs after the
// first start from random configurations drawn first, in run order; the runs may go on worker
// threads, and the best is chosen in run order (a later run only when its stress is strictly
// lower). beforerun(run) is called on the calling thread before run 1..11 is taken into account
// (the window shows its progress and lets events run); false from it stops everything and gives
// false. Then the kept configuration is aligned on its principal axes, each axis negated when its
// coordinate of row 1 exceeds that of row M, and the axis shares are formed; result is written only
// when true is returned.
bool ordinate(const TarrayDD& carr, int M, int nd, const std::function<bool(int run)>& beforerun, Tnmdsresult& result);

// The share of the variance of the dissimilarities carr[i][j] (pairs i = 1..M, j < i) explained by
// the absolute coordinate differences on one axis: r² of their correlation, r limited to 0..1 (0
// when either has no spread).
double axisshare(const TarrayDD& carr, const TarrayD& axis, int M);
// The correlation of an axis with a variable (present values only), limited to -1..1; 0 when either
// has no spread.
double envcorrelation(const TarrayD& axis, const TarrayD& variable, int M);

// The correlations of the environmental variables, columns 1..E of data[1..M], with the axes of r
// (envcorr1..3, envN := E).
void envcorrelations(Tnmdsresult& r, const TarrayDD& data, int E);

// The distances of the rows' points from the centroid of their group (group column 1): one list per
// group 1..numgroups, the members in row order; rows without a group are left out.
std::vector<TarrayD> groupspreads(const Tnmdsresult& r, const TarrayI& groups, int numgroups);

} // namespace nmds
