#pragma once
// Classical confidence intervals on the end points of a stratigraphic range, assuming randomly
// distributed fossil horizons: from the number of horizons H, factors that extend the observed
// range by a fraction of its length, for each end alone and for the whole range.

#include <array>

namespace rangeconf {

// The confidence levels of the result, in the order of the result lines.
inline constexpr std::array<double, 3> levels = {0.8, 0.95, 0.99};

// The confidence that the range extended by the fraction gamma of its length at both ends covers
// the true range, minus C: 1 - 2 (1 + gamma)^-(H-1) + (1 + 2 gamma)^-(H-1) - C.
double fx(double gamma, int H, double C);

// The root of fx between gammalow and gammahigh by bisection: 0 when fx has the same sign at both
// ends (no root bracketed); otherwise halves the step until it is below accuracy, fx is exactly 0
// at the midpoint, or 100 halvings were made, and returns the end where fx < 0.
double rtbis(double gammalow, double gammahigh, double accuracy, int H, double C);

struct Trangeconfresult {
    std::array<double, 3> alpha{}; // one-end factors at 80, 95 and 99 %
    std::array<double, 3> gamma{}; // whole-range factors at 80, 95 and 99 %
};

// The factors for H horizons (H > 1).
Trangeconfresult rangefactors(int H);

} // namespace rangeconf
