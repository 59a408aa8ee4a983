// The landmark regression on an independent variable (a size, a year, an age) and landmarks
// digitised at UTM metres or in other units: the slopes, their errors, the tests and the shape
// predicted at the middle of the variable's range are the same (the shape in the moved units).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/model/regression.h"
#include "analyses/morphometrics/landreg.h"
#include "tests/support/offsetscale.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

constexpr int M = 12, k = 5, N = 1 + 2 * k;

// Column 1 the independent variable, then x, y of five landmarks that grow with it.
TarrayDD landregdata() {
    offsetscale::Tsweepdata g(97);
    TarrayDD a = makematrix(M, N);
    for (int i = 1; i <= M; ++i) {
        const double v = std::round((2 + 0.2 * i + g.next(0, 0.1)) * 1e4) / 1e4;
        a[size_t(i)][1] = v;
        for (int l = 0; l < k; ++l) {
            const double t = 6.283185307179586 * l / k;
            a[size_t(i)][size_t(2 + 2 * l)] =
                std::round((v * std::cos(t) * (1 + 0.1 * l) + g.next(0, 0.05)) * 1e4) / 1e4;
            a[size_t(i)][size_t(3 + 2 * l)] = std::round((v * std::sin(t) + 0.2 * l * v + g.next(0, 0.05)) * 1e4) / 1e4;
        }
    }
    return a;
}

// The independent variable takes the shift of the x coordinates (a year or an age beside UTM
// positions would take its own; the statistics do not mix them).
const std::vector<int> landregroles = {1, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2};

Tshownlist shownlandreg(const TarrayDD& a, const Tmove& m, bool moved) {
    const Tlinmultivarresult r = linmultivar(a, M, N);
    Tshownlist s;
    s.add("zerovarx", r.zerovarx).add("constant", landreg::constantx(a, M));
    s.addall("slope", r.slopes, N - 1).addall("errslope", r.errslopes, N - 1).addall("r", r.rs, N - 1);
    s.addall("p", r.ps, N - 1, 0, 0.05);
    s.add("r2", r.r2).add("mse", r.mse, 2).add("lambda", r.manova.lambda).add("F", r.manova.F).addp("pF", r.manova.p);
    const landreg::Tscorerange range = landreg::scorerange(a, M);
    const auto back = [&](double v, int role) { return moved ? m.restored(v, role) : v; };
    s.add("minsco", back(range.minsco, 1)).add("maxsco", back(range.maxsco, 1)).add("score", back(range.score, 1));
    if (m.scale == 1)
        s.add("increment", range.increment);
    const TarrayD shape = landreg::predicted(r.slopes, r.intercepts, N - 1, range.score);
    for (int j = 1; j <= N - 1; ++j)
        s.add("shape" + std::to_string(j), back(shape[size_t(j)], j % 2 == 1 ? 1 : 2), 0, 1);
    return s;
}

class LandregOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(LandregOffsetScale, SameRegression) {
    const Tmove& m = GetParam();
    const TarrayDD moved = m.applied(landregdata(), landregroles);
    offsetscale::expectsame(shownlandreg(m.restored(moved, landregroles), m, false), shownlandreg(moved, m, true), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, LandregOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace
