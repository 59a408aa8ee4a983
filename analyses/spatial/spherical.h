// Spherical statistics of lines (trend, plunge) on a lower-hemisphere stereonet: the mean
// direction and concentration (sphstat), the equal-area and equal-angle projections, the modified
// Kamb density grid, its contour lines clipped to the net, great circles of planes and Bingham's
// test of uniformity on the orientation tensor. Net coordinates: x east, y north.
#pragma once

#include <string>
#include <vector>

#include "numlib/types.h"

namespace sph {

// Statistics of k directions: a[i][1] colatitude, a[i][2] azimuth (radians), a[i][3] a weight when
// cond. p[1..12]: 1 W, 2 mean colatitude, 3 mean azimuth, 4 R, 5 mean R, 6..8 mean vector,
// 9..11 mean unit vector, 12 kappa. t[1..6]: the orientation tensor xx xy xz yy yz zz.
// ifault 1: resultant below 1e-8 (no mean), 2: weights sum to 0, 4: kappa undefined (R near 1).
void sphstat(const TarrayDD& a, int k, bool cond, TarrayD& p, TarrayD& t, int& ifault);

// The unit vector (east, north, up) of a line with trend and plunge in degrees.
void linevector(double trend, double plunge, double& e, double& n, double& u);
// Projects a vector to the net of radius 1 (proj 1 equal area, 2 equal angle); an upward vector
// is replaced by its opposite.
bool SphereProject2(double dcx, double dcy, double dcz, double& x, double& y, int proj);
// The vector of the net point (x, y) (radius 1).
void SphereBProject(double x, double y, double& dc0, double& dc1, double& dc2, int proj);

// The modified Kamb density grid (nGrid × nGrid nodes over the square of the net) of the unit
// vectors data[0..n-1][0..2]; smooth 1 inverse area, 2 inverse area squared, 3 exponential.
void GridKamb(const TarrayDD& data, int n, double sigma, int proj, int smooth, int nGrid, TarrayDD& grid, double& zMin,
              double& zMax);

struct Tsegment {
    double x1, y1, x2, y2;
};
// Clips a segment to the circle of radius r about the origin; false when nothing of it is inside.
bool ClipLineCircle(double& x1, double& y1, double& x2, double& y2, double r);
// The contour segments of one level of grid over (x1, y1)-(x2, y2), clipped to the circle of radius r.
std::vector<Tsegment> ContourGrid(const TarrayDD& grid, int nGrid, double x1, double y1, double x2, double y2,
                                  double level, double r);
// The 61 points of the great circle of the plane whose pole has the plunge phi (degrees) with c =
// 90 - phi and rotation beta (degrees), on a net of radius 90; a vertical plane is the diameter
// along its strike.
void greatcircle(double c, double beta, int proj, TarrayD& x, TarrayD& y);

struct Tbingham {
    double S = 0, Sstar = 0, p = 1;
};
// Bingham's test of uniformity on the orientation tensor t[1..6] of n directions.
Tbingham bingham(const TarrayD& t, int n);
// A number rounded to three significant digits, then written with one decimal (123.456 → 123.0).
std::string meantext(double v);

} // namespace sph
