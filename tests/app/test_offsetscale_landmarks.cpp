// Procrustes fitting of landmark configurations digitised at UTM metres or in other units: the
// fitted shapes are the same (in the data's unit when each specimen keeps its size), and the
// centroid sizes follow the unit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/landmarks.h"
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

class ProcrustesOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(ProcrustesOffsetScale, SameShapes) {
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

INSTANTIATE_TEST_SUITE_P(Sweep, ProcrustesOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace
