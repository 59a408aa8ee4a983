// Map projections: UTM on four reference ellipsoids (Krüger's series in the third flattening n to
// n^4, summed by Clenshaw's recurrence) and the Swedish national grid RT90 (Gauss–Krüger on the
// Bessel 1841 ellipsoid). The routines project and unproject only: no datum shift is applied, so a
// latitude and longitude mean the same numbers on every ellipsoid. All arithmetic is long double.
//
// Every routine reads its two coordinates from the two variables and overwrites them:
//   geotoutm…: (latitude, longitude) in decimal degrees -> (easting, northing) in metres + zone;
//   utmtogeo…: (easting, northing) in metres, zone and southern flag -> (latitude, longitude);
//   geotort90: (latitude, longitude) -> (Y easting, X northing); both 0 outside 55..70 N,
//              10..25 E (bounds inside);
//   rt90togeo: (Y easting, X northing) -> (latitude, longitude), no range check.
// Longitudes outside -180..180 are first brought into that range; longitude 180 lies in zone 60.
// Latitudes beyond the poles are not rejected: the results there are not meaningful.
#pragma once

#include <array>

using Tclenshawcoef = std::array<long double, 4>;

// Sum of g[k-1] sin(k x), k = 1..4, by Clenshaw's recurrence.
long double clenshawsin(const Tclenshawcoef& g, long double x);
// Real and imaginary parts of sum of g[k-1] sin(k (x + i y)), k = 1..4.
void clenshawcomplex(const Tclenshawcoef& g, long double x, long double y, long double& re, long double& im);
// Meridian arc of the Bessel 1841 ellipsoid (m) at latitude phi in radians.
long double besselarc(long double phi);

// UTM zone of a point, with the Norway and Svalbard exceptions when asked for.
int utmzone(long double lat, long double lon, bool norway, bool svalbard);

void geotoutmed50(long double& lat, long double& lon, int& zone);  // International 1924
void geotoutmnad27(long double& lat, long double& lon, int& zone); // Clarke 1866
void geotoutmwgs84(long double& lat, long double& lon, int& zone); // WGS84
void geotoutmnad83(long double& lat, long double& lon, int& zone); // GRS80

void utmtogeoed50(long double& easting, long double& northing, int zone, bool south);
void utmtogeonad27(long double& easting, long double& northing, int zone, bool south);
void utmtogeowgs84(long double& easting, long double& northing, int zone, bool south);
void utmtogeonad83(long double& easting, long double& northing, int zone, bool south);

void geotort90(long double& lat, long double& lon);
void rt90togeo(long double& y, long double& x);
