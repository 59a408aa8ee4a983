/*
 * Finds how far a range must be extended for a given confidence: the one-end factor has a closed
 * form, while the whole-range factor is the root of fx, which rtbis closes in on by halving.
 */
#include "analyses/stratigraphy/rangeconf.h"

#include <cmath>

namespace rangeconf {

double fx(double gamma, int H, double C) {
    const double e = -(H - 1.0);
    return 1.0 - 2.0 * std::pow(1.0 + gamma, e) + std::pow(1.0 + 2.0 * gamma, e) - C;
}

double rtbis(double gammalow, double gammahigh, double accuracy, int H, double C) {
    const double flo = fx(gammalow, H, C), fhi = fx(gammahigh, H, C);
    if (flo * fhi >= 0.0)
        return 0.0;
    double start = gammalow, step = gammahigh - gammalow;
    // Puts start at the end where fx is negative and points step towards the root, whichever way
    // fx runs.
    if (flo >= 0.0) {
        start = gammahigh;
        step = gammalow - gammahigh;
    }
    for (int halving = 0; halving < 100; ++halving) {
        step /= 2.0;
        const double mid = start + step;
        const double fmid = fx(mid, H, C);
        if (fmid < 0.0)
            start = mid;
        if (std::fabs(step) < accuracy || fmid == 0.0)
            break;
    }
    return start;
}

Trangeconfresult rangefactors(int H) {
    // The upper end of each bisection bracket.
    constexpr std::array<double, 3> gammamax = {7.0, 29.0, 150.0};
    constexpr std::array<double, 3> tails = {0.2, 0.05, 0.01}; // 1 - C
    Trangeconfresult r;
    for (size_t i = 0; i < levels.size(); ++i) {
        // For H = 5 and C = 0.95 this is 20^(1/4) - 1, about 1.115.
        r.alpha[i] = std::pow(tails[i], -1.0 / (H - 1.0)) - 1.0;
        // At gamma = 0 fx is -C, and even for H = 2 each upper end gives a positive fx, so a root
        // is bracketed.
        r.gamma[i] = rtbis(0.0, gammamax[i], 5e-5, H, levels[i]);
    }
    return r;
}

} // namespace rangeconf
