// Procrustes fitting of landmark configurations digitised at UTM metres or in other units: the
// fitted shapes are the same (in the data's unit when each specimen keeps its size), and the
// centroid sizes follow the unit. Regular interpolation of a series at calendar years or in other
// units: the same number of points, at the same positions, with the same values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/landmarks.h"
#include "app/transforms.h"
#include "tests/support/offsetscale.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

// Eight specimens of k landmarks in d dimensions: a common shape, stretched, turned and moved per
// specimen, with noise.
TarrayDD configurations(int k, int d) {
    offsetscale::Tsweepdata g(91 + static_cast<uint32_t>(d));
    TarrayDD a = makematrix(8, k * d);
    for (int i = 1; i <= 8; ++i) {
        const double size = 1 + 0.1 * i, turn = 0.2 * i;
        for (int l = 0; l < k; ++l) {
            const double x = std::cos(6.283185307179586 * l / k) * (1 + 0.3 * (l % 2)),
                         y = std::sin(6.283185307179586 * l / k);
            const double xs = size * (x * std::cos(turn) - y * std::sin(turn)) + 0.5 * i;
            const double ys = size * (x * std::sin(turn) + y * std::cos(turn)) - 0.2 * i;
            const double coords[3] = {xs, ys, 0.3 * std::sin(l + 0.5 * i)};
            for (int c = 0; c < d; ++c)
                a[size_t(i)][size_t(l * d + c + 1)] = std::round((coords[c] + g.next(0, 0.05)) * 1e4) / 1e4;
        }
    }
    return a;
}

Tshownlist shownprocrustes(const TarrayDD& data, const Tprocrustesoptions& options) {
    TarrayDD a = data;
    TarrayD cs;
    const int m = static_cast<int>(a[1].size()) - 1;
    Tshownlist s;
    s.add("status", static_cast<int>(procrustesfit(a, 8, m, options, cs)));
    s.addall("size", cs, 8, 1);
    for (int i = 1; i <= 8; ++i)
        s.addall("specimen" + std::to_string(i) + ",", a[size_t(i)], m, options.keepsize ? 1 : 0, 1);
    return s;
}

class TransformsOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(TransformsOffsetScale, SameShapes) {
    for (int d : {2, 3})
        for (bool majoraxis : {false, true})
            for (bool keepsize : {false, true}) {
                SCOPED_TRACE(std::to_string(d) + "D" + (majoraxis ? " major axis" : "") + (keepsize ? " sizes" : ""));
                Tprocrustesoptions options;
                options.dims = d;
                options.majoraxis = majoraxis;
                options.keepsize = keepsize;
                // x, y (and z) of the landmarks take the x, y roles of a UTM position.
                const std::vector<int> roles = d == 2 ? std::vector<int>{1, 2} : std::vector<int>{1, 2, 1};
                std::vector<int> all;
                for (int l = 0; l < 6; ++l)
                    all.insert(all.end(), roles.begin(), roles.end());
                offsetscale::expectmoved(GetParam(), configurations(6, d), all,
                                         [&](const TarrayDD& v) { return shownprocrustes(v, options); });
            }
}

// Twenty-two positions a tenth apart with a little jitter inside (the first and the last 2.1
// apart, 21 spacings of 0.1 that rounding makes a little more or less) and a value column,
// interpolated at spacings 0.01 and 0.3 by the nearest, linear and quadratic methods (the windowed
// sinc's weights between the positions do not sum to 1, as it filters while it resamples, so its
// values do not follow a shift).
Tshownlist shownregular(const TarrayDD& a, double unit, const Tmove& m, bool moved) {
    const Tseries s = sortseries(a, 22, 2);
    Tshownlist l;
    for (double dt : {0.01, 0.3}) {
        const double range = s.xvals[22] - s.xvals[1];
        const double points = regularpoints(range, dt * unit);
        l.add("points", points);
        for (Tinterpolation method : {Tinterpolation::nearest, Tinterpolation::linear, Tinterpolation::quadratic}) {
            TarrayDD out;
            reginterpolate(a, s, dt * unit, static_cast<int>(points), method, out);
            const std::string at = std::to_string(static_cast<int>(method)) + "," + std::to_string(dt) + ",";
            for (size_t k = 1; k < out.size(); ++k)
                l.add("x" + at + std::to_string(k), moved ? m.restored(out[k][1], 1) : out[k][1], 0, 1)
                    .add("y" + at + std::to_string(k), moved ? m.restored(out[k][2], 2) : out[k][2], 0, 1);
        }
    }
    return l;
}

TEST_P(TransformsOffsetScale, RegularInterpolation) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata g(95);
    TarrayDD a = makematrix(22, 2);
    for (size_t i = 1; i <= 22; ++i) {
        // Inner positions end in 3e-5, so that no point of the grids lies midway between two of
        // them (a tie of the nearest neighbour that rounding would decide).
        a[i][1] = i == 1 || i == 22 ? 0.1 * double(i - 1)
                                    : std::round((0.1 * double(i - 1) + 0.02 * g.next()) * 1e4) / 1e4 + 3e-5;
        a[i][2] = std::round((std::sin(a[i][1]) + g.next(0, 0.1)) * 1e4) / 1e4;
    }
    const std::vector<int> roles = {1, 2};
    const TarrayDD moved = m.applied(a, roles);
    offsetscale::expectsame(shownregular(m.restored(moved, roles), 1, m, false), shownregular(moved, m.scale, m, true),
                            m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, TransformsOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace
