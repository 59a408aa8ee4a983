#pragma once
// Distribution-free confidence intervals on the end points of a stratigraphic range: from the
// sorted gaps between the levels at which a taxon was found, the ranks of the gaps that bound the
// C-quantile of the gap size with 95 % confidence, for C = 0.5, 0.8 and 0.95.

#include <array>

#include "numlib/types.h"

namespace rangefree {

// The confidence probabilities, in the order of the table's row blocks.
inline constexpr std::array<double, 3> levels = {0.5, 0.8, 0.95};
// Two-sided 95 %.
inline constexpr double tailprobability = 0.025;
// Fewer levels than this in a column are refused.
inline constexpr int minlevels = 6;

// ln of the binomial coefficient (n over k), from lngamma9.
double LnPermute(int n, int k);

// The rank limits for n gaps: with F the binomial distribution function of n trials with
// probability C, lower becomes the largest i in 0..n with F(i) < tail (-1 when there is none) and
// upper the smallest i with F(i) > 1 - tail (n + 1 when there is none). The terms of F are summed
// as exp(LnPermute(n, j) + j ln C + (n - j) ln(1 - C)), which stays finite for any n.
void computeranks(int n, int& lower, int& upper, double C, double tail);

// The bounds of one column at one confidence probability.
struct Trangefreebound {
    int lower = -1, upper = 0; // computeranks
    bool lowerdefined = false; // a gap of rank lower + 1 exists (lower >= 0)
    bool upperdefined = false; // a gap of rank upper + 1 exists (upper < number of gaps)
    double lo = 0;             // the lower gap bound, 0 when undefined
    double hi = -1;            // the upper gap bound, -1 when undefined
};

struct Trangefreecolumn {
    int n = 0;      // levels present
    TarrayD gaps;   // the n - 1 gaps between consecutive levels, ascending, from index 1
    double min = 0; // lowest and highest level
    double max = 0;
    std::array<Trangefreebound, 3> bounds{}; // per entry of levels
};

// The bounds of the present (non-missing) values vec[1..nall]; false when fewer than minlevels
// values are present.
bool rangefreecolumn(const TarrayD& vec, int nall, Trangefreecolumn& out);

} // namespace rangefree
