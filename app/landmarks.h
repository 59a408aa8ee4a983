// Landmark tools without widgets: generalized Procrustes superimposition of 2D and 3D landmark
// configurations, Bookstein shape coordinates and the rotation and flip of a 2D landmark set.
//
// Configurations are the rows 1..n of a matrix used from index 1; each row holds its landmarks one
// after the other: x1, y1, x2, y2, … in 2D and x1, y1, z1, x2, y2, z2, … in 3D.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

// ---- Procrustes --------------------------------------------------------------------------------

struct Tprocrustesoptions {
    int dims = 2;          // 2 or 3
    bool majoraxis = true; // rotate the whole set onto its principal axes
    bool keepsize = false; // give each specimen back its centroid size from before the fit
};

enum class Tprocrustesstatus { Done, TooSmall, WrongColumns, Missing, ZeroVariance, SvdFailed };

// The message for a status other than Done (SvdFailed has been reported by the decomposition and
// gives an empty text).
std::string procrustesmessage(Tprocrustesstatus status);

// Fits the configurations a[1..n][1..m] in place and fills cs[1..n] with each specimen's centroid
// size from before the fit. Checks, in this order: at least 2 rows and 4 columns; m a multiple of
// the dimension; no missing value; no configuration whose landmarks all coincide. On any failure a
// and cs are unchanged (cs may be resized).
Tprocrustesstatus procrustesfit(TarrayDD& a, int n, int m, const Tprocrustesoptions& options, TarrayD& cs);

// The building blocks, on prepared configurations x[1..n] each held as a flat vector of k·d
// coordinates from index 0 (landmark l, axis a at l·d + a). Each returns false when a singular
// value decomposition failed (the configurations are then partly fitted).
using Tconfigs = std::vector<std::vector<double>>;
// Centres each configuration and scales it to centroid size 1; cs[i] receives the size before.
// False when a configuration has centroid size 0 (nothing is changed then).
bool prepareconfigs(Tconfigs& x, int d, std::vector<double>& cs);
// Replaces x (k × d) by its best orthogonal fit onto target (reflections allowed).
bool orthogonalfit(std::vector<double>& x, const std::vector<double>& target, int d);
// Generalized least squares with scaling in 2D, the first configuration as first target.
bool RohlfSliceLs2D(Tconfigs& x);
// Generalized fit in 3D: leave-one-out targets, scaling by the correlations of the specimens.
bool procrustes3d(Tconfigs& x);
// Σ over pairs i < j of the squared distances between corresponding landmarks.
double pairwisespread(const Tconfigs& x);

// ---- Bookstein ---------------------------------------------------------------------------------

// Replaces the first 2·(m div 2) columns of a[1..n] by Bookstein coordinates with landmarks 1 and 2
// as baseline. Returns 0, or the first row (1..n) whose two baseline landmarks coincide; then a
// is unchanged.
int booksteinfit(TarrayDD& a, int n, int m);

// ---- rotation and flip of a 2D set -------------------------------------------------------------

enum class Tlandrotation { None, Minus90, Plus90, Half, Arbitrary };
enum class Tlandflip { None, TopBottom, LeftRight };

// Moves the landmarks (the first 2·(m div 2) columns) of a[1..n] to their common centroid, turns
// them by the rotation (Arbitrary: angle degrees counter-clockwise) and flips them.
void landtransform(TarrayDD& a, int n, int m, Tlandrotation rotation, double angle, Tlandflip flip);
