// CABFAC's transfer function with the environmental value at calendar years, ages or UTM metres,
// or in another unit, and the abundances in other units: the factors stay, the regression's fitted
// values and cross-validated reconstructions move with the value.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/ordination/cabfac.h"
#include "numlib/random.h"
#include "tests/support/offsetscale.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

constexpr int rows = 20, taxa = 6;

// Column 1 the environmental value, columns 2..7 the abundances of taxa with optima along it.
TarrayDD cabfacblock() {
    offsetscale::Tsweepdata d(101);
    TarrayDD a = makematrix(rows, taxa + 1);
    for (size_t i = 1; i <= rows; ++i) {
        const double env = std::round((10 + 0.5 * double(i) + d.next(0, 0.3)) * 1e4) / 1e4;
        a[i][1] = env;
        for (size_t k = 1; k <= taxa; ++k)
            a[i][k + 1] =
                std::round(50 * std::exp(-0.5 * std::pow((env - 10 - 2 * double(k)) / 3, 2)) + 5 * std::fabs(d.next()));
    }
    return a;
}

Tshownlist showncabfac(const TarrayDD& block, const std::function<double(double)>& restore) {
    TarrayDD abundances = makematrix(rows, taxa);
    TarrayD y(rows + 1, 0.0);
    for (size_t i = 1; i <= rows; ++i) {
        y[i] = block[i][1];
        for (size_t k = 1; k <= taxa; ++k)
            abundances[i][k] = block[i][k + 1];
    }
    Tshownlist s;
    for (int f = 1; f <= 3; ++f) {
        cabfac::Tcabfacmodel model;
        int zerorow = 0;
        const std::string c = std::to_string(f) + ",";
        s.add("status" + c, static_cast<int>(cabfac::cabfacfit(abundances, &y, rows, taxa, f, model, zerorow)));
        s.add("regression" + c, model.regression).addall("lambda" + c, model.lambda, taxa, 0, 1);
        for (int i = 1; i <= rows; ++i)
            s.add("fitted" + c + std::to_string(i), restore(model.fitted[size_t(i)]), 0, 1);
        setseed(-2);
        const TarrayD cv = cabfac::cabfaccrossvalidate(abundances, y, rows, taxa, f, 5, false);
        for (int i = 1; i <= rows; ++i)
            s.add("cv" + c + std::to_string(i), restore(cv[size_t(i)]), 0, 1);
    }
    return s;
}

class CabfacOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(CabfacOffsetScale, SameTransferFunction) {
    const Tmove& m = GetParam();
    const std::vector<int> roles = {1, 3};
    const TarrayDD moved = m.applied(cabfacblock(), roles);
    offsetscale::expectsame(showncabfac(m.restored(moved, roles), [](double v) { return v; }),
                            showncabfac(moved, [&](double v) { return m.restored(v); }), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, CabfacOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace
