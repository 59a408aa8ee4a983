// Hangle Fourier analysis of closed outlines: the tangent angle of a smooth curve through the
// outline's points, sampled at 1024 equal steps of arc length, minus the steady turning of a circle,
// described by its Fourier coefficients of frequencies 2 to 24; starting points normalised on one
// coefficient or matched across all outlines; and the outline rebuilt from its coefficients.
// Arrays are used from index 1.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "numlib/types.h"

namespace hangle {

inline constexpr int N = 1024;    // angle samples per outline, the transform's length
inline constexpr int NCOEFF = 25; // transform indices 3..NCOEFF are kept: frequencies 2..24
inline constexpr int maxfrequency = NCOEFF - 1;

// The messages of one computation, each text once, with the rows it concerns (in the order met).
struct Tnotice {
    std::string text;
    bool error = false; // an error dialog, else a warning
    std::vector<std::string> rows;
};
class Tnotices {
public:
    void add(const std::string& text, bool error, const std::string& row);
    const std::vector<Tnotice>& list() const { return notices; }
    // The dialog's text: the message, then "Rows: " and the rows it concerns.
    static std::string dialogtext(const Tnotice& n);
    // The first turn of more than 90 degrees has been reported.
    bool exceededwarning = false;

private:
    std::vector<Tnotice> notices;
};

inline constexpr const char* duplicatemessage = "Warning: Have discarded duplicate of point";
inline constexpr const char* exceededmessage = "Warning: Angle between segments exceeds 90 degrees, row ";
inline constexpr const char* loopmessage = "Error: Approach will fail as this is not a simple loop";
inline constexpr const char* zeromessage =
    "Warning: Have kept initital starting point because coefficient to be used iz zero";
inline constexpr const char* closuremessage = "FAILED: NEED TO CATER FOR THE CASE ARG=0";

// The number of distinct points of an outline of n values (pairs x, y) once repeated points and a
// closing repeat of the first point are dropped, as SUBFIT drops them.
int distinctpoints(const TarrayD& values, int n);

// One smoothing pass after another: each point moves halfway to the mean of its two neighbours
// round the closed polygon x[1..P], y[1..P] (point P + 1 is kept a copy of point 1).
void SUBADJ(int passes, int P, TarrayD& x, TarrayD& y);
// The shape parameter d of one segment from its end tangents and chord direction; the chord length
// len becomes the segment's arc length. At most 100 Newton steps (the last value is kept).
void FITSPL(double& d, double& len, double tstart, double tend, double dir);
// The tangent direction at fraction f of a segment.
double GETSPL(double f, double tstart, double tend, double dir, double d);
// The angle samples angle[1..N] of the outline given by values[1..n] (pairs x, y), cleaned,
// smoothed (count 0: never) and fitted; winding is the outline's winding number. Messages go to
// notices under the row's name.
void SUBFIT(const TarrayD& values, int n, int smoothing, TarrayD& angle, int& winding, Tnotices& notices,
            const std::string& row);
// Fourier coefficients re[1..N], im[1..N] (index i: frequency i - 1) of the deviation of the angle
// samples from a circle's, the starting point normalised on frequency h (0: none).
void SUBPOS(int h, const TarrayD& angle, TarrayD& re, TarrayD& im, Tnotices& notices, const std::string& row);
// (re + i im)^n in polar form.
void complexpow(int n, double& outre, double& outim, double re, double im);

// Starting points matched across outlines 1..M of the store ([m][k - 1] holds frequency k,
// k = 2..24), which is overwritten. events runs pending interface events now and then.
void HMATCH(int M, TarrayDD& re, TarrayDD& im, const std::function<void()>& events);
void HTREE(int M, TarrayDD& re, TarrayDD& im, const std::function<void()>& events);
// The best rotation of cluster c2's mean onto cluster c's: the distance and the angle.
void DIST(int c, int c2, const TarrayDD& re, const TarrayDD& im, double& dist, double& angle);
// Column c := w * (mean c rotated by alpha) + w2 * (mean c2 rotated by alpha2).
void CMEAN(int c, int c2, TarrayDD& re, TarrayDD& im, double w, double w2, double alpha, double alpha2);

// The outline of store row m rebuilt from frequencies 2..K + 1, closed and centred: 1025 points,
// the last equal to the first. False (with no points) when a closure step is singular. At most
// 1000 closure rounds; at the cap the outline reached is given.
bool drawshapepoints(const TarrayD& re, const TarrayD& im, int K, std::vector<double>& x, std::vector<double>& y);

} // namespace hangle
