// Array types and the missing value of the numerical library.
// Vectors and matrices are used from index 1; element 0 is allocated and left unused.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using TarrayD = std::vector<double>;
using TarrayDD = std::vector<TarrayD>;
using TarrayDDD = std::vector<TarrayDD>;
using TarrayE = std::vector<long double>;
using TarrayEE = std::vector<TarrayE>;
using TarrayI = std::vector<int32_t>;
using TarrayII = std::vector<TarrayI>;
using TarrayIII = std::vector<TarrayII>;
using TarrayCol = std::vector<uint32_t>; // 32-bit ARGB colours

// A string list, indexed from 0.
using TStringList = std::vector<std::string>;

// The missing value: an entry counts as missing only when it equals this exactly.
inline constexpr double MISSING = 2147483647.0;
// Group numbers of rows without a group.
inline constexpr int32_t MISSINGINT = 2147483647;

inline bool ismissing(double x) { return x == MISSING; }

// An (rows+1) x (cols+1) matrix filled with v, used from index 1.
inline TarrayDD makematrix(int rows, int cols, double v = 0.0) {
    return TarrayDD(static_cast<size_t>(rows + 1), TarrayD(static_cast<size_t>(cols + 1), v));
}

// The whole number nearest to x, halves to the even neighbour (Round(2.5) = 2, Round(3.5) = 4,
// Round(-2.5) = -2), whatever rounding mode the processor is in.
inline int64_t Round(double x) {
    const double f = std::floor(x);
    const double d = x - f;
    double r = f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0))
        r = f + 1;
    return static_cast<int64_t>(r);
}
