/*
 * Turns one row of cells into latitude and longitude, and turns such a pair back into cells, with
 * a format code choosing the branch on each side. readcoords checks the cells, converts them and
 * then checks the position; writecoords takes a position and fills a Tcoordout with numbers plus
 * the flags needed to print them. The grid projections overwrite their arguments in place, so the
 * same two variables hold metres before a call and degrees after it, or the reverse. No state is
 * kept between calls.
 */
#include "analyses/spatial/coordtrans.h"

#include <cmath>

#include "numlib/geomap.h"
#include "numlib/types.h"

namespace {

// |d| + |m|/60 + |s|/3600, negative when any of the cells is.
long double coorddms(double d, double m, double s) {
    // Absolute values are summed and the sign goes on last, so minutes and seconds lead away from
    // zero: -10, 30, 0 gives -10.5, not -9.5.
    const long double size = std::fabs(static_cast<long double>(d)) + std::fabs(static_cast<long double>(m)) / 60 +
                             std::fabs(static_cast<long double>(s)) / 3600;
    // signbit is used because -0 compares equal to 0: the cells -0, 30, 0 must give -0.5.
    const bool negative = std::signbit(d) || std::signbit(m) || std::signbit(s);
    return negative ? -size : size;
}

} // namespace

int coordcolumnsread(int code) {
    // Indexed by Tcoordformat, so the entries must keep the enum's order. An unknown code yields
    // 0, which readcoords treats as failure.
    static constexpr int n[coordformatcount] = {2, 4, 6, 3, 3, 3, 3, 2};
    return code >= 0 && code < coordformatcount ? n[code] : 0;
}

int coordcolumnswritten(int code) { return coordcolumnsread(code); }

bool readcoords(int code, const double* cells, long double& lat, long double& lon) {
    const int n = coordcolumnsread(code);
    if (n == 0)
        return false;
    for (int i = 0; i < n; ++i)
        if (cells[i] == MISSING || !std::isfinite(cells[i]))
            return false;
    switch (code) {
    case cfdegrees:
        lat = cells[0];
        lon = cells[1];
        break;
    case cfdegmin:
        lat = coorddms(cells[0], cells[1], 0);
        lon = coorddms(cells[2], cells[3], 0);
        break;
    case cfdegminsec:
        lat = coorddms(cells[0], cells[1], cells[2]);
        lon = coorddms(cells[3], cells[4], cells[5]);
        break;
    case cfrt90:
        lat = cells[0];
        lon = cells[1];
        rt90togeo(lat, lon);
        break;
    default: {
        // Tested before the cast, so the value is sure to fit an int; 60.7 still passes and
        // becomes zone 60.
        if (std::fabs(cells[2]) >= 61)
            return false;
        const int z = static_cast<int>(cells[2]);
        const int zone = z < 0 ? -z : z;
        // Truncation brings fractions here too: 0.5 and -0.5 both become 0.
        if (zone == 0)
            return false;
        lat = cells[0];
        lon = cells[1];
        void (*inverse)(long double&, long double&, int, bool) = code == cfutmed50    ? utmtogeoed50
                                                                 : code == cfutmwgs84 ? utmtogeowgs84
                                                                 : code == cfutmnad27 ? utmtogeonad27
                                                                                      : utmtogeonad83;
        inverse(lat, lon, zone, z < 0);
    }
    }
    // On failure lat and lon may already be overwritten, so test the result before using them.
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90;
}

bool writecoords(int code, long double lat, long double lon, Tcoordout& out) {
    out = Tcoordout{};
    out.hemisphere = lat >= 0 ? 'N' : 'S';
    const long double value[2] = {lat, lon};
    switch (code) {
    case cfdegrees:
        out.count = 2;
        out.v[0] = static_cast<double>(lat);
        out.v[1] = static_cast<double>(lon);
        break;
    case cfdegmin:
    case cfdegminsec:
        for (int k = 0; k < 2; ++k) {
            const int at = code == cfdegmin ? 2 * k : 3 * k;
            // Truncation towards zero leaves the sign on the degrees and makes the remainder a
            // plain size: -10.5 gives -10 and 30, which coorddms joins again.
            const long double d = std::trunc(value[k]);
            const long double m = std::fabs(value[k] - d) * 60;
            out.v[at] = static_cast<double>(d);
            out.whole[at] = true;
            // For -0.5 the whole degrees are zero and would lose the minus sign when printed as an
            // integer; this flag preserves it.
            out.negzero[at] = value[k] < 0 && d == 0;
            if (code == cfdegmin) {
                out.v[at + 1] = static_cast<double>(m);
            } else {
                const long double mi = std::trunc(m);
                out.v[at + 1] = static_cast<double>(mi);
                out.whole[at + 1] = true;
                out.v[at + 2] = static_cast<double>((m - mi) * 60);
            }
        }
        out.count = code == cfdegmin ? 4 : 6;
        break;
    case cfrt90: {
        long double y = lat, x = lon;
        geotort90(y, x);
        out.count = 2;
        out.v[0] = static_cast<double>(y);
        out.v[1] = static_cast<double>(x);
        break;
    }
    default: {
        if (code < cfutmed50 || code > cfutmnad83)
            return false;
        // Latitude and longitude go in; easting and northing come out in the same variables.
        long double e = lat, n = lon;
        void (*forward)(long double&, long double&, int&) = code == cfutmed50    ? geotoutmed50
                                                            : code == cfutmwgs84 ? geotoutmwgs84
                                                            : code == cfutmnad27 ? geotoutmnad27
                                                                                 : geotoutmnad83;
        forward(e, n, out.zone);
        out.count = 2;
        out.v[0] = static_cast<double>(e);
        out.v[1] = static_cast<double>(n);
    }
    }
    for (int i = 0; i < out.count; ++i)
        if (!std::isfinite(out.v[i]))
            return false;
    return true;
}
