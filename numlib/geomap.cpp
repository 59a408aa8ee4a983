/*
 * Converts between geographic and grid coordinates by two independent methods. For UTM, geotoutm
 * picks a zone, turns geodetic latitude into conformal latitude, projects the sphere with closed
 * formulas and corrects the result with a complex sine series; utmtogeo runs that chain backwards.
 * Both read a constant Tkrueger for one ellipsoid, so the public UTM wrappers differ only in the
 * set they pass. The RT90 pair instead expands in powers of the distance from one fixed central
 * meridian, starting from the meridian arc.
 */
#include "numlib/geomap.h"

#include <cmath>

namespace {

constexpr long double geomappi = 3.14159265358979323846264338327950288L;
constexpr long double geomapdeg = geomappi / 180.0L; // degrees to radians
constexpr long double geomaprad = 180.0L / geomappi; // radians to degrees

constexpr long double utmk0 = 0.9996L;
constexpr long double utmfalseeasting = 500000.0L;
constexpr long double utmfalsenorthing = 10000000.0L;

// The four coefficient sets of Krüger's series of one ellipsoid.
struct Tkrueger {
    long double k0a;     // k0 times the rectifying radius (m)
    Tclenshawcoef gamma; // geodetic -> conformal latitude
    Tclenshawcoef beta;  // forward series
    Tclenshawcoef eps;   // conformal -> geodetic latitude
    Tclenshawcoef delta; // inverse series
    // The two flags reach utmzone only through geotoutm; the inverse takes the zone from its
    // caller and ignores them.
    bool norway;
    bool svalbard;
};

// The series depend on the ellipsoid only through n = f / (2 - f); an inverse flattening of
// 298.257223563 gives n of about 0.001679. k0a is passed in, not derived, so a changed invf needs
// a matching k0a.
constexpr Tkrueger kruegerof(long double invf, long double k0a, bool norway, bool svalbard) {
    const long double f = 1.0L / invf;
    const long double n = f / (2.0L - f);
    const long double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    Tkrueger k{};
    k.k0a = k0a;
    k.gamma = {-2 * n + 2 * n2 / 3 + 4 * n3 / 3 - 82 * n4 / 45, 5 * n2 / 3 - 16 * n3 / 15 - 13 * n4 / 9,
               -26 * n3 / 15 + 34 * n4 / 21, 1237 * n4 / 630};
    k.beta = {n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180, 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440,
              61 * n3 / 240 - 103 * n4 / 140, 49561 * n4 / 161280};
    k.eps = {2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45, 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45,
             56 * n3 / 15 - 136 * n4 / 35, 4279 * n4 / 630};
    k.delta = {n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360, n2 / 48 + n3 / 15 - 437 * n4 / 1440,
               17 * n3 / 480 - 37 * n4 / 840, 4397 * n4 / 161280};
    k.norway = norway;
    k.svalbard = svalbard;
    return k;
}

// The zone exceptions differ between the sets, so one point can get different zones: 78 N, 8 E
// falls in zone 31 with wgs84 but in zone 32 with grs80, which has no Svalbard rule.
constexpr Tkrueger intl1924 = kruegerof(297.0L, 6365107.438257557L, true, true);
constexpr Tkrueger clarke1866 = kruegerof(294.9786982L, 6364852.729293603L, false, false);
constexpr Tkrueger wgs84 = kruegerof(298.257223563L, 6364902.166165091L, true, true);
constexpr Tkrueger grs80 = kruegerof(298.257222101L, 6364902.166112741L, true, false);

// Hyperbolic sine and cosine, exact at zero.
long double geomapsinh(long double x) { return std::fabs(x) < 1e-16L ? 0.0L : std::sinh(x); }
long double geomapcosh(long double x) { return std::fabs(x) < 1e-16L ? 1.0L : std::cosh(x); }

// atan(y / x), plus pi when x is negative.
long double geomapatan(long double y, long double x) {
    // Unlike atan2, this gives results from -pi/2 to 3pi/2: y = -1, x = -1 yields 5pi/4, not
    // -3pi/4.
    const long double a = std::atan(y / x);
    return x < 0 ? a + geomappi : a;
}

// Longitude brought into -180..180 (values already inside are kept as they are).
long double geomaplon(long double lon) {
    if (lon >= -180.0L && lon <= 180.0L)
        return lon;
    // fmod keeps the sign of its first argument, hence the correction below: -190 gives -10, then
    // 350, and returns 170.
    long double r = std::fmod(lon + 180.0L, 360.0L);
    if (r < 0)
        r += 360.0L;
    return r - 180.0L;
}

void geotoutm(const Tkrueger& k, long double& lat, long double& lon, int& zone) {
    const long double lam = geomaplon(lon);
    // The zone must come from the wrapped longitude, and while lat still holds degrees.
    zone = utmzone(lat, lam, k.norway, k.svalbard);
    const long double phi = lat * geomapdeg;
    // The central meridian of a zone is 6 * zone - 183, so zone 32 is measured from 9 E.
    const long double dlam = (lam - (6.0L * zone - 183.0L)) * geomapdeg;
    // The argument is doubled because the series runs over sines of 2, 4, 6 and 8 times the
    // latitude.
    const long double chi = phi + clenshawsin(k.gamma, 2 * phi);
    const long double cdl = std::cos(dlam);
    const long double xip = geomapatan(std::tan(chi), cdl);
    const long double t = std::cos(chi) * std::sin(dlam);
    // This is atanh(t). On the central meridian t is 0, so etap and s2 vanish and the easting is
    // exactly 500000.
    const long double etap = 0.5L * std::log((1 + t) / (1 - t));
    long double s1 = 0, s2 = 0;
    clenshawcomplex(k.beta, 2 * xip, 2 * etap, s1, s2);
    long double northing = (xip + s1) * k.k0a;
    // Has to be tested before lat is overwritten with the easting below. The equator itself counts
    // as northern.
    if (lat < 0)
        northing += utmfalsenorthing;
    lat = (etap + s2) * k.k0a + utmfalseeasting;
    lon = northing;
}

// The northing alone does not tell the hemisphere, so south must match the point: it decides
// whether the 10000000 m offset is removed. The latitude replaces easting and the longitude
// replaces northing.
void utmtogeo(const Tkrueger& k, long double& easting, long double& northing, int zone, bool south) {
    long double north = northing;
    if (south)
        north -= utmfalsenorthing;
    const long double xi = north / k.k0a;
    const long double eta = (easting - utmfalseeasting) / k.k0a;
    const long double lam0 = 6.0L * zone - 183.0L;
    long double sre = 0, sim = 0;
    clenshawcomplex(k.delta, 2 * xi, 2 * eta, sre, sim);
    // The delta series is subtracted here, where the forward direction adds beta; what remains are
    // the coordinates on the conformal sphere.
    const long double xip = xi - sre;
    const long double etap = eta - sim;
    const long double cxi = std::cos(xip);
    long double lon = lam0 + geomaprad * std::atan(geomapsinh(etap) / cxi);
    // atan covers only -90..90 degrees, so points on the far side of the pole need the half turn.
    // The sum is not wrapped: 4 degrees east of zone 60's meridian comes back as 181.
    if (cxi < 0)
        lon += 180.0L;
    const long double chi = std::asin(std::sin(xip) / geomapcosh(etap));
    easting = geomaprad * (chi + clenshawsin(k.eps, 2 * chi));
    northing = lon;
}

// RT90 constants: Bessel 1841.
constexpr long double rt90c = 6398786.84789116L;
constexpr long double rt90e2 = 0.00671921874158154L;
constexpr long double rt90lon0 = 15.808277777777778L;
constexpr long double rt90falseeasting = 1500000.0L;
constexpr long double rt90perdegree = 111120.619607403L;

} // namespace

// Runs from the highest coefficient down, needing one cosine and one sine for all four terms. With
// only g[1] = 1, b ends as 2 cos x, and the product with sin x is sin 2x.
long double clenshawsin(const Tclenshawcoef& g, long double x) {
    const long double c2 = 2 * std::cos(x);
    long double b = g[3], b1 = 0;
    for (int k = 2; k >= 0; --k) {
        const long double nb = c2 * b - b1 + g[k];
        b1 = b;
        b = nb;
    }
    return b * std::sin(x);
}

// The same recurrence as clenshawsin with complex b, held as separate real and imaginary parts.
// With y = 0 the imaginary part stays 0 and re equals the real sum.
void clenshawcomplex(const Tclenshawcoef& g, long double x, long double y, long double& re, long double& im) {
    const long double sx = std::sin(x), cx = std::cos(x);
    const long double shy = geomapsinh(y), chy = geomapcosh(y);
    // 2 cos(x + iy)
    const long double ar = 2 * cx * chy, ai = -2 * sx * shy;
    long double br = g[3], bi = 0, b1r = 0, b1i = 0;
    for (int k = 2; k >= 0; --k) {
        // Both new parts must be computed before br and bi change, since each uses both old
        // values.
        const long double nr = ar * br - ai * bi - b1r + g[k];
        const long double ni = ar * bi + ai * br - b1i;
        b1r = br;
        b1i = bi;
        br = nr;
        bi = ni;
    }
    // times sin(x + iy)
    const long double sr = sx * chy, si = cx * shy;
    re = br * sr - bi * si;
    im = br * si + bi * sr;
}

long double besselarc(long double phi) {
    const long double c2 = std::cos(2 * phi);
    // A linear term in degrees plus a periodic correction that vanishes at the equator and the
    // pole; at 90 degrees the arc is 90 * 111120.6196, about 10000856 m.
    return rt90perdegree * geomaprad * phi -
           std::sin(2 * phi) *
               (15988.6165685108L - c2 * (33.4598159509944L - c2 * (0.0871254230857056L - 0.000237760430025504L * c2)));
}

int utmzone(long double lat, long double lon, bool norway, bool svalbard) {
    if (norway && lat > 56 && lat < 64 && lon > 3 && lon < 12)
        return 32;
    if (svalbard && lat > 72 && lat < 84) {
        if (lon > 0 && lon < 9)
            return 31;
        if (lon > 9 && lon < 21)
            return 33;
        if (lon > 21 && lon < 33)
            return 35;
        if (lon > 33 && lon < 42)
            return 37;
    }
    // Zones are 6 degrees wide and start at -180: longitude 5 gives 191 / 6, truncated to 31.
    // Longitude 180 would give 61, which the clamp turns into 60.
    const int z = static_cast<int>((lon + 186.0L) / 6.0L);
    return z < 1 ? 1 : (z > 60 ? 60 : z);
}

void geotoutmed50(long double& lat, long double& lon, int& zone) { geotoutm(intl1924, lat, lon, zone); }
void geotoutmnad27(long double& lat, long double& lon, int& zone) { geotoutm(clarke1866, lat, lon, zone); }
void geotoutmwgs84(long double& lat, long double& lon, int& zone) { geotoutm(wgs84, lat, lon, zone); }
void geotoutmnad83(long double& lat, long double& lon, int& zone) { geotoutm(grs80, lat, lon, zone); }

void utmtogeoed50(long double& easting, long double& northing, int zone, bool south) {
    utmtogeo(intl1924, easting, northing, zone, south);
}
void utmtogeonad27(long double& easting, long double& northing, int zone, bool south) {
    utmtogeo(clarke1866, easting, northing, zone, south);
}
void utmtogeowgs84(long double& easting, long double& northing, int zone, bool south) {
    utmtogeo(wgs84, easting, northing, zone, south);
}
void utmtogeonad83(long double& easting, long double& northing, int zone, bool south) {
    utmtogeo(grs80, easting, northing, zone, south);
}

void geotort90(long double& lat, long double& lon) {
    // Written as a negated range test so that NaN coordinates are rejected too.
    if (!(lat >= 55 && lat <= 70 && lon >= 10 && lon <= 25)) {
        lat = 0;
        lon = 0;
        return;
    }
    const long double phi = lat * geomapdeg;
    const long double cphi = std::cos(phi);
    const long double eta2 = rt90e2 * cphi * cphi;
    const long double n = rt90c / std::sqrt(1 + eta2);
    const long double t = std::tan(phi), t2 = t * t;
    // l is the longitude difference in radians times the cosine of latitude; at l = 0 the easting
    // is 1500000 and the northing is the plain meridian arc.
    const long double l = (lon - rt90lon0) * cphi * geomapdeg, l2 = l * l;
    const long double x = besselarc(phi) + t * n * l2 * (0.5L + (5 - t2 + 9 * eta2) * l2 / 24);
    const long double y =
        rt90falseeasting + n * l * (1 + l2 * ((1 - t2 + eta2) / 6 + (5 - 18 * t2 + t2 * t2) * l2 / 120));
    lat = y;
    lon = x;
}

void rt90togeo(long double& y, long double& x) {
    // mu is the latitude at which a uniform arc length per degree would give x; the series below
    // turns it into phif, the latitude on the central meridian with that northing.
    const long double mu = x / rt90perdegree * geomapdeg;
    const long double c2 = std::cos(2 * mu);
    const long double phif =
        mu + std::sin(2 * mu) * (0.00251126583988562L + c2 * (7.3575728939209e-06L + 2.95217897705328e-08L * c2));
    const long double cf = std::cos(phif);
    const long double eta2 = rt90e2 * cf * cf;
    const long double n = rt90c / std::sqrt(1 + eta2);
    // q is the easting offset in units of the radius n. Its even powers correct the latitude and
    // its odd powers give the longitude.
    const long double q = (y - rt90falseeasting) / n, q2 = q * q;
    const long double t = std::tan(phif), t2 = t * t;
    const long double lon =
        rt90lon0 + geomaprad * q / cf * (1 - q2 * ((1 + 2 * t2 + eta2) / 6 - q2 * (5 + 28 * t2 + 24 * t2 * t2) / 120));
    const long double lat =
        geomaprad * (phif - t * q2 * ((1 + eta2) / 2 - q2 * (5 + 3 * t2 + 6 * eta2 - 6 * eta2 * t2) / 24));
    y = lat;
    x = lon;
}
