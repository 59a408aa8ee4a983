// Elliptic Fourier analysis of closed 2D outlines, one outline per row of x, y pairs: the
// normalised coefficients of each outline (numlib/outlines.h does the arithmetic), the principal
// components of the coefficients with the ordination library's PCA and bootstrap, and the outline
// rebuilt from a coefficient vector. Plain computation, shared by the EFA windows; messages go
// through nlmessage.
//
// Coefficients of harmonic k are kept in the order a_k, b_k, c_k, d_k ("cosx k", "sinx k",
// "cosy k", "siny k"): in a coefficient vector at positions 4k - 3 … 4k. Vectors and matrices are
// used from index 1.
#pragma once

#include <functional>
#include <string>

#include "analyses/ordination/pca.h"
#include "analyses/ordination/pcaresample.h"
#include "numlib/records.h"
#include "numlib/types.h"

namespace efa {

// Harmonics of the coefficient window.
inline constexpr int coeffharmonics = 30;
// Points of a rebuilt outline.
inline constexpr int shapepoints = 100;

// The name of coefficient position p (1-based) of a coefficient vector: "cosx 1", "sinx 1", …
std::string coeffname(int p);

// The first row (1-based) of data.arr with a missing cell among columns 1..2n, 0 when none.
int firstmissingrow(const Tmyarray& data, int n);

// Work arrays of the outline step, sized once for n points and H harmonics.
struct Tefawork {
    TarrayD x, y, dx, dy, dxdt, dydt, dt;
    TarrayD a, b, c, d;
    void size(int n, int H);
};

// One normalised outline: coefficients a, b, c, d [1..H], the size (the semi-major axis of the
// first harmonic's ellipse, 1 when it is 0) and the offsets A0, C0 relative to the centroid,
// divided by the size (and turned with rot).
struct Tefaoutline {
    double size = 1, A0 = 0, C0 = 0;
};

// The outline step for row r of data (points x = data[r][2p - 1], y = data[r][2p], p = 1..n) with H
// harmonics: increments, Kuhl-Giardina coefficients with the first point taken relative to the
// centroid, then normalisation for size always and for rotation and starting point together when
// rot is set. The coefficients are left in work.a … work.d. Returns false (after the library's
// "Consecutive points identical - can not compute") when two consecutive points coincide, the
// closing pair included.
bool computefourier(const TarrayDD& data, int r, int n, bool rot, int H, Tefawork& work, Tefaoutline& out);

// Progress of a loop over outlines: called with the number of rows done; false ends the loop.
using Tefaprogress = std::function<bool(int done)>;

// The coefficients of rows 1..M with H harmonics into coeffs[1..M][1..4H] (sized here) and the
// sizes into sizes[1..M] (when given); ea0, ec0 receive the offsets of the last row computed.
// progress (when given) runs after every interval-th row. Returns false when an outline failed
// (coeffs then hold the rows before it) or progress gave false.
bool coefficients(const TarrayDD& data, int M, int n, bool rot, int H, TarrayDD& coeffs, TarrayD* sizes, double& ea0,
                  double& ec0, int interval = 100, const Tefaprogress& progress = {});

// A coefficient matrix with the names and groups of the outlines' rows, for the PCA.
Tmyarray coefficientarray(const TarrayDD& coeffs, int M, int KM, const Tmyarray& rows);

// The principal components of the coefficients (plain, within or between group 1's groups,
// groupsitem 0, 1, 2 as in pca::pcacompute, the variance-covariance matrix). bootfrom, when given,
// receives the uncentred coefficients. result.means is the mean outline's coefficient vector.
pca::Tpcastatus efapca(const Tmyarray& coefficients, int groupsitem, pca::Tpcaresult& result, TarrayDD* bootfrom);

// The bootstrap of the percentages of variance: the ordination library's, with pending events
// every 1000th replicate; limits of components 1..numcomp.
bool efabootstrap(const TarrayDD& arr_bootfrom, const pca::Tpcaresult& r, int bootn, pca::Tbootstraplimits& limits,
                  const pca::Tbootstrapprogress& progress);

// One run of the outline PCA.
struct Tefapcarun {
    int kmax = 0;
    double ea0 = 0, ec0 = 0;      // the offsets of the last outline
    pca::Tpcaresult pca;          // of the 4 kmax coefficients; means: the mean outline
    int bootn = 0;                // the replicates asked for; 0 after a refused bootstrap
    pca::Tbootstraplimits limits; // empty unless the bootstrap ran to its end
};

enum class Tefastatus {
    done,
    efafailed, // an outline failed (after the library's message): "Error in EFA" follows
    failed,    // the PCA failed or stopped (after its message)
    stopped    // progress gave false: the caller is gone
};

// The whole analysis of the outlines of data (n = numcolumns / 2 points each) with kmax harmonics:
// the coefficients (progress before the first outline, after every 100th and after the last), their PCA
// (efapca), and with bootn > 0 the bootstrap (refused with "Bootstrapping not yet supported for
// within- or between-group PCA" for a group analysis; a failed bootstrap leaves no limits).
Tefastatus efapcarun(const Tmyarray& data, int kmax, bool rot, int groupsitem, int bootn, Tefapcarun& run,
                     const pca::Tbootstrapprogress& progress);

// The outline of kmax harmonics given by base + s · direction (coefficient vectors of 4 kmax, a
// null direction for the base alone), rebuilt at shapepoints points around the offsets ea0, ec0:
// x[1..100], y[1..100].
void shapeoutline(const TarrayD& base, const TarrayD* direction, double s, int kmax, double ea0, double ec0, TarrayD& x,
                  TarrayD& y);

} // namespace efa
