// Data for tests of results that must not depend on the data's origin or unit: normal values with
// four decimals (a fixed generator, the same on every machine), the offsets and scales of the sweep
// (calendar years, ages and UTM metres; micro- and mega-units), and a relative comparison.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "numlib/types.h"

struct Tshiftscale {
    double offset = 0, scale = 1;
    // The relative tolerance of a result at this transform: the typed values at 1e8 carry about
    // 1e-8 of rounding, so their results agree to about 1e-6 only.
    double tolerance() const { return std::fabs(offset) >= 1e7 ? 1e-6 : 1e-9; }
    double apply(double v) const { return v * scale + offset; }
    std::string name() const { return "offset " + std::to_string(offset) + ", scale " + std::to_string(scale); }
};

// Offsets 0, 1e4, 1e6, 1e8 at scale 1, and scales 1e-6 and 1e6 at offset 0.
inline const Tshiftscale shiftscales[] = {{0, 1}, {1e4, 1}, {1e6, 1}, {1e8, 1}, {0, 1e-6}, {0, 1e6}};

// n standard normal values rounded to 4 decimals, in [1..n] (Box-Muller on a 64-bit LCG).
inline TarrayD sweepnormals(int n, uint64_t seed, double mean = 0, double sd = 1) {
    TarrayD v(static_cast<size_t>(n) + 1, 0.0);
    uint64_t s = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    auto uniform = [&s] {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return (static_cast<double>(s >> 11) + 0.5) / 9007199254740992.0;
    };
    for (int i = 1; i <= n; ++i) {
        const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(2 * 3.14159265358979323846 * uniform());
        v[static_cast<size_t>(i)] = std::round((mean + sd * z) * 1e4) / 1e4;
    }
    return v;
}

// v[1..] transformed (element 0 kept).
inline TarrayD shifted(const TarrayD& v, const Tshiftscale& t) {
    TarrayD r = v;
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = t.apply(v[i]);
    return r;
}

// The plain values as the transformed ones carry them back: (apply(v) - offset)/scale. An offset
// comes off exactly, so a result of these equals the result of the transformed values but for the
// digits its formula loses (the typed data's own rounding is in both).
inline TarrayD carriedback(const TarrayD& v, const Tshiftscale& t) {
    TarrayD r = v;
    for (size_t i = 1; i < r.size(); ++i)
        r[i] = (t.apply(v[i]) - t.offset) / t.scale;
    return r;
}

// |got - want| <= tol (|want| + floor): floor is the size below which a result counts as 0.
inline ::testing::AssertionResult sameresult(double got, double want, double tol, double floor = 0) {
    if (std::fabs(got - want) <= tol * (std::fabs(want) + floor))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " against " << want << " (relative "
                                         << std::fabs(got - want) / std::fabs(want) << ", tolerance " << tol << ")";
}

// got[i]·unit against want[i] for every i by sameresult; a failure names what and the first three
// numbers that differ.
inline void expectsame(const std::vector<double>& got, const std::vector<double>& want, double tol, double floor,
                       const char* what, double unit = 1) {
    ASSERT_EQ(got.size(), want.size()) << what;
    int differ = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (!sameresult(got[i] * unit, want[i], tol, floor) && ++differ <= 3)
            ADD_FAILURE() << what << " [" << i << "]: " << got[i] * unit << " against " << want[i];
}
