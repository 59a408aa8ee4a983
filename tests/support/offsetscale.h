// Offset and scale invariance: a statistic that does not depend on where the data sit or on their
// unit must give the same numbers for data shifted to UTM metres, calendar years or ages, or
// typed in other units. A test runs its computation once on small generated data and once per
// move of the table below, and compares every shown number with the unmoved run:
//
//   class MyStatistic : public ::testing::TestWithParam<offsetscale::Tmove> {};
//   TEST_P(MyStatistic, SameNumbers) {
//       const Tmove& m = GetParam();
//       offsetscale::expectsame(shown(data), shown(m.applied(data)), m);
//   }
//   INSTANTIATE_TEST_SUITE_P(Sweep, MyStatistic, ::testing::ValuesIn(offsetscale::moves()),
//                            offsetscale::movename);
//
// Vectors and matrices are used from index 1 (element 0 and row 0 are left as they are).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "numlib/types.h"

namespace offsetscale {

// One move of the data: v -> v * scale + offset. A value takes the offset of its role: role 1 (x,
// or every data value) offset, role 2 (y) offset2, which is offset unless given (x + 5e5 and
// y + 6.5e6 is a UTM position); role 3 (a standard error or another spread) is only rescaled;
// role 0 (a group or count column) is not moved. tol is the
// relative tolerance of the comparison: at 1e8 even the mean of the moved values carries a
// rounding of 1e-8.
struct Tmove {
    const char* name;
    double offset = 0;
    double scale = 1;
    double tol = 1e-9;
    double offset2 = NAN;

    double roleoffset(int role) const { return role == 3 ? 0.0 : role == 2 && !std::isnan(offset2) ? offset2 : offset; }
    double applied(double v, int role = 1) const {
        return role == 0 || v == MISSING ? v : v * scale + roleoffset(role);
    }
    // The inverse: a moved value taken back to the origin and unit (exact for the shifts, whose
    // subtraction of the offset loses nothing).
    double restored(double v, int role = 1) const {
        return role == 0 || v == MISSING ? v : (v - roleoffset(role)) / scale;
    }
    // Every entry 1..n.
    TarrayD applied(const TarrayD& v, int role = 1) const { return mapped(v, role, false); }
    TarrayD restored(const TarrayD& v, int role = 1) const { return mapped(v, role, true); }
    // Every entry [1..][1..] with the role of its column: column j takes roles[j - 1], columns
    // beyond the list its last role.
    TarrayDD applied(const TarrayDD& m, const std::vector<int>& roles = {1}) const { return mapped(m, roles, false); }
    TarrayDD restored(const TarrayDD& m, const std::vector<int>& roles = {1}) const { return mapped(m, roles, true); }

private:
    TarrayD mapped(const TarrayD& v, int role, bool inverse) const {
        TarrayD w = v;
        for (size_t i = 1; i < w.size(); ++i)
            w[i] = inverse ? restored(w[i], role) : applied(w[i], role);
        return w;
    }
    TarrayDD mapped(const TarrayDD& m, const std::vector<int>& roles, bool inverse) const {
        TarrayDD w = m;
        for (size_t i = 1; i < w.size(); ++i)
            for (size_t j = 1; j < w[i].size(); ++j) {
                const int role = roles[std::min(j, roles.size()) - 1];
                w[i][j] = inverse ? restored(w[i][j], role) : applied(w[i][j], role);
            }
        return w;
    }
};

// The sweep: shifts by 1e4, 1e6 and 1e8, a UTM position and the scales 1e-6 and 1e6.
inline const std::vector<Tmove>& moves() {
    static const std::vector<Tmove> table = {
        {"offset1e4", 1e4, 1, 1e-9},  {"offset1e6", 1e6, 1, 1e-9},  {"offset1e8", 1e8, 1, 1e-6},
        {"utm", 5e5, 1, 1e-8, 6.5e6}, {"scale1em6", 0, 1e-6, 1e-9}, {"scale1e6", 0, 1e6, 1e-9},
    };
    return table;
}
// Only the shifts (for statistics that depend on the unit but not on the origin).
inline std::vector<Tmove> shifts() {
    std::vector<Tmove> s;
    for (const Tmove& m : moves())
        if (m.scale == 1)
            s.push_back(m);
    return s;
}
inline std::string movename(const ::testing::TestParamInfo<Tmove>& info) { return info.param.name; }

// One number a window shows, with how it follows a change of unit: value x scale^power (0 for F,
// p, R² and correlations, 1 for slopes of y on x both in the data's unit and for standard
// deviations, 2 for sums of squares). floor is the magnitude below which the comparison is
// absolute (a p value near 0, a share near 0): |moved - reference| <= tol x max(|reference|,
// floor).
struct Tshown {
    std::string name;
    double value = 0;
    int power = 0;
    double floor = 0;
};

class Tshownlist {
public:
    Tshownlist& add(const std::string& name, double value, int power = 0, double floor = 0) {
        items.push_back({name, value, power, floor});
        return *this;
    }
    // A probability: compared on the scale of 0.05 (small p values carry the rounding of the
    // statistic times the steepness of the tail).
    Tshownlist& addp(const std::string& name, double p) { return add(name, p, 0, 0.05); }
    // Entries [1..n] of v as name1, name2, ...
    Tshownlist& addall(const std::string& name, const TarrayD& v, int n, int power = 0, double floor = 0) {
        for (int i = 1; i <= n; ++i)
            add(name + std::to_string(i), v[static_cast<size_t>(i)], power, floor);
        return *this;
    }
    // A text that must be the same (a refusal, a message): compared exactly.
    Tshownlist& addtext(const std::string& name, const std::string& text) {
        texts.emplace_back(name, text);
        return *this;
    }
    std::vector<Tshown> items;
    std::vector<std::pair<std::string, std::string>> texts;
};

// Every number of moved equals that of reference (in the moved unit) within the move's tolerance;
// the lists must hold the same entries in the same order.
inline void expectsame(const Tshownlist& reference, const Tshownlist& moved, const Tmove& m) {
    ASSERT_EQ(reference.items.size(), moved.items.size()) << m.name;
    ASSERT_EQ(reference.texts.size(), moved.texts.size()) << m.name;
    for (size_t i = 0; i < reference.texts.size(); ++i)
        EXPECT_EQ(reference.texts[i], moved.texts[i]) << m.name;
    for (size_t i = 0; i < reference.items.size(); ++i) {
        const Tshown& r = reference.items[i];
        const Tshown& s = moved.items[i];
        ASSERT_EQ(r.name, s.name) << m.name;
        const double expected = r.value * std::pow(m.scale, r.power);
        const double magnitude = std::max(std::fabs(expected), r.floor * std::pow(m.scale, r.power));
        EXPECT_TRUE(std::isfinite(s.value) == std::isfinite(expected)) << m.name << ' ' << r.name << ": " << s.value;
        if (std::isfinite(expected))
            EXPECT_LE(std::fabs(s.value - expected), m.tol * magnitude)
                << m.name << ' ' << r.name << ": " << s.value << " against " << expected;
    }
}

// shown(moved data) against shown(the same values restored), for a matrix whose columns take
// roles, a vector, and a pair of x (role 1) and y (role 2) vectors.
template <typename Shown>
void expectmoved(const Tmove& m, const TarrayDD& data, const std::vector<int>& roles, Shown shown) {
    const TarrayDD moved = m.applied(data, roles);
    expectsame(shown(m.restored(moved, roles)), shown(moved), m);
}
template <typename Shown> void expectmoved(const Tmove& m, const TarrayD& data, Shown shown) {
    const TarrayD moved = m.applied(data);
    expectsame(shown(m.restored(moved)), shown(moved), m);
}
template <typename Shown> void expectmoved(const Tmove& m, const TarrayD& x, const TarrayD& y, Shown shown) {
    const TarrayD mx = m.applied(x, 1), my = m.applied(y, 2);
    expectsame(shown(m.restored(mx, 1), m.restored(my, 2)), shown(mx, my), m);
}

// Normal values with four decimals from a fixed seed: the sweep's data. The generator is
// mt19937 with Box-Muller, so every run draws the same values.
class Tsweepdata {
public:
    explicit Tsweepdata(uint32_t seed) : gen(seed) {}
    double next(double mean = 0, double sd = 1) {
        const double u1 = (static_cast<double>(gen()) + 0.5) / 4294967296.0;
        const double u2 = (static_cast<double>(gen()) + 0.5) / 4294967296.0;
        const double z = std::sqrt(-2 * std::log(u1)) * std::cos(6.283185307179586 * u2);
        return std::round((mean + sd * z) * 1e4) / 1e4;
    }
    // A vector [1..n].
    TarrayD column(int n, double mean = 0, double sd = 1) {
        TarrayD v(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i)
            v[static_cast<size_t>(i)] = next(mean, sd);
        return v;
    }
    // A matrix [1..rows][1..cols], filled row by row.
    TarrayDD matrix(int rows, int cols, double mean = 0, double sd = 1) {
        TarrayDD m(static_cast<size_t>(rows) + 1, TarrayD(static_cast<size_t>(cols) + 1, 0.0));
        for (int i = 1; i <= rows; ++i)
            for (int j = 1; j <= cols; ++j)
                m[static_cast<size_t>(i)][static_cast<size_t>(j)] = next(mean, sd);
        return m;
    }

private:
    std::mt19937 gen;
};

} // namespace offsetscale
