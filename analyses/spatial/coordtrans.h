// Conversion of a point between eight coordinate formats: decimal degrees, degrees and decimal
// minutes, degrees-minutes-seconds, UTM on four ellipsoids and the Swedish grid RT90. Every
// conversion goes through latitude and longitude in decimal degrees; no datum shift is applied.
#pragma once

#include <array>

// Position in the format lists is the format's code.
enum Tcoordformat : int {
    cfdegrees = 0,
    cfdegmin = 1,
    cfdegminsec = 2,
    cfutmed50 = 3,
    cfutmwgs84 = 4,
    cfutmnad27 = 5,
    cfutmnad83 = 6,
    cfrt90 = 7,
};
constexpr int coordformatcount = 8;

// Columns a format reads as source and writes as target (the zone letter is part of the zone cell).
int coordcolumnsread(int code);
int coordcolumnswritten(int code);

// Reads one row's cells (cells[0..coordcolumnsread(code)-1]) as latitude and longitude in decimal
// degrees. Degree-minute formats: a value is negative when any of its degree, minute or second
// cells is (a "-0" degree cell counts), and its size is |d| + |m|/60 + |s|/3600. UTM: the zone is
// the integer part of the third cell, negative for the southern hemisphere. Returns false (the row
// gets empty cells) when a cell is missing or not finite, the zone is 0 or beyond 60, or the
// point comes out as no finite position or a latitude beyond ±90.
bool readcoords(int code, const double* cells, long double& lat, long double& lon);

// One row written in a target format.
struct Tcoordout {
    int count = 0;                 // number of value cells
    std::array<double, 6> v{};     // the numbers, in column order
    std::array<bool, 6> whole{};   // cell holds a whole number written as an integer
    std::array<bool, 6> negzero{}; // a whole-degree cell of a negative value under one degree ("-0")
    int zone = 0;                  // UTM targets: zone and hemisphere letter
    char hemisphere = 'N';
};

// Writes latitude and longitude in the target format. Returns false when the result is not finite
// (the row gets empty cells).
bool writecoords(int code, long double lat, long double lon, Tcoordout& out);
