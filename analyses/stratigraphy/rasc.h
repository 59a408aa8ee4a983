#pragma once
// Ranking and scaling of stratigraphic events observed in several wells. The ranking counts for
// every pair of events in how many wells one lies before the other, presorts the events and
// exchanges them by Hay's method (cycles of contradicting orders broken at their weakest link and
// restored at the end), then finds the range of every position. The scaling turns the pair
// proportions into normal deviates, estimates the distance between neighbours as a weighted mean
// of deviate differences and sorts by the cumulative distance, up to five passes.
//
// Arrays are used from index 1. The selection arr[1..M][1..C] holds one well per row and one event
// per column; a cell is the depth of the event in the well, 0 (or missing) when it is absent.

#include <string>
#include <vector>

#include "numlib/types.h"

namespace rasc {

inline constexpr double saturation = 1.645; // deviate of a unanimous pair
inline constexpr double nodata = 9.0;       // deviate of a pair without data
inline constexpr double sdnopairs = 999.9999;
inline constexpr double sdnegative = -111.1111;
inline constexpr int maxexchanges = 90000;
inline constexpr int maxcycleindex = 3000;
inline constexpr int maxpasses = 5;

inline constexpr const char* cyclesexceeded = "NUMBER OF CYCLES HAS EXCEEDED THE ALLOWED MAXIMUM";
inline constexpr const char* exchangesexceeded = "NUMBER OF ALLOWED MATRIX TRANSFORMATIONS EXCEEDED";

// True when a cell marks an occurrence (non-zero and present).
inline bool occurs(double v) { return v != 0 && !ismissing(v); }

struct Trasc {
    int M = 0;            // wells
    int C = 0;            // columns of the selection
    int N = 0;            // retained events
    int kc = 1;           // well threshold
    int mc1 = 1;          // pair threshold
    int mc2 = 1;          // scaling threshold
    double tol = 0;       // tolerance of Hay's method
    TarrayI eventindices; // column of each retained event
    TarrayDD events;      // [1..M][1..N] depth, 0 when absent
    TarrayDD s;           // pair scores
    TarrayDD s2;          // pair scores in the current order (by position)
    TarrayD Ai;           // presort scores
    TarrayD rank;         // event number at each position
    TarrayII irange;      // [p][1] = b, [p][2] = c

    // Hay's method: exchanges made, cycles broken, and the limit message when one was reached
    // (then the counters are not meant to be shown).
    int exchanges = 0;
    int cycles = 0;
    std::string rankingerror;

    // Scaling.
    TarrayDD z;
    TarrayD qdar;      // cumulative distances, 1..N+1
    TarrayI mpair;     // deviate pairs of each neighbour pair
    TarrayI jircod;    // event numbers in the order of z
    TarrayI ircode;    // event numbers in the scaled order
    TarrayI temporder; // position in z of each scaled position
    TarrayI ssize;
    TarrayD wgt, st;
    int scalingiterations = 0;
};

// Event selection: the columns with an occurrence in at least kc wells.
void selectevents(Trasc& r, const TarrayDD& arr, int M, int C);
// Pair scores of the events (in event-number order) with the pair threshold mc1.
void compute_s(Trasc& r);
void presort(Trasc& r);
void haymethod(Trasc& r);
void computeranges(Trasc& r);
// The whole ranking: selection, scores, presort, Hay's method, ranges.
void ranking(Trasc& r, const TarrayDD& arr, int M, int C);

// Standard normal distribution function (Abramowitz and Stegun 26.2.17).
double ZTOF(double x);
void compute_s_again(Trasc& r);
void compute_z(Trasc& r, double x);
void dist(Trasc& r, TarrayD& d, TarrayI& n, double x);
void ORDER(Trasc& r, TarrayD& d);
void wdist(Trasc& r, double x);
void REORD(Trasc& r, double x);
// The whole scaling after the ranking (up to five passes).
void scaling(Trasc& r);

// Ranking and scaling of the selection with the thresholds and tolerance already set in r.
void run(Trasc& r, const TarrayDD& arr, int M, int C);

// The "Range" cell of position p: offsets from p joined by "-", empty when both are 0.
std::string rangetext(const Trasc& r, int p);

// Dense ranks of y[1..n] (1 for the smallest, equal values share a rank).
TarrayD denseranks(const TarrayD& y, int n);

// Line of correlation y = c[1] + c[2] x + c[3] x^2 through (x[i], y[i]), i = 1..n, x ascending:
// a quadratic least-squares fit in standardised x, replaced by a straight line when the vertex
// lies strictly inside (x[1], x[n]). False (c untouched) for fewer than three points or no spread
// in x.
bool fitquad(const TarrayD& x, const TarrayD& y, TarrayE& c, int n);
// The curve at x.
inline double quadat(const TarrayE& c, double x) { return double(c[1] + c[2] * x + c[3] * x * x); }

// The points of one well in the scaled order: x = cumulative distance (scaled) or position, y =
// depth or its dense rank, with the column of each point.
struct Twellpoints {
    int n = 0;
    TarrayD x, y;
    TarrayI cols;
};
Twellpoints wellpoints(const Trasc& r, const TarrayDD& arr, int well, bool scaled, bool rankeddepth);

// Occurrences in each well over all columns of the selection, largest first ([1..M]).
TarrayD eventcounts(const TarrayDD& arr, int M, int C);

// One merge of the dendrogram: position j joins the branch at q at the distance d.
struct Tmerge {
    int j = 0, q = 0;
    double d = 0;
};
std::vector<Tmerge> dendrogram(const Trasc& r);

// Deviation from the line of correlation of the event in column col, per well [1..M]; missing
// where the well lacks the event or has no line.
TarrayD deviations(const Trasc& r, const TarrayDD& arr, int col, bool scaled, bool rankeddepth);

} // namespace rasc
