// CABFAC's transfer function with the environmental value at calendar years, ages or UTM metres,
// or in another unit, and the abundances in other units: the factors stay, the regression's fitted
// values and cross-validated reconstructions move with the value. Detrended correspondence
// analysis of abundances in other units gives the same eigenvalues and scores.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/ordination/cabfac.h"
#include "analyses/ordination/dca.h"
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

Tshownlist showndca(const TarrayDD& d) {
    Tshownlist s;
    for (int ira : {0, 1}) {
        dca::Tdca analysis(d, 8, 15, ira, 26, [] {});
        dca::Tdcaresult r;
        s.add("ok", analysis.compute(r)).add("axes", r.axes);
        for (int a = 1; a <= r.axes; ++a)
            s.add("eig" + std::to_string(a), r.eig[size_t(a)]);
        for (size_t a = 1; a <= 3; ++a) {
            for (int i = 1; i <= 15 && size_t(i) < r.samplescore[a].size(); ++i)
                s.add("sample" + std::to_string(a) + "," + std::to_string(i), r.samplescore[a][size_t(i)]);
            for (int j = 1; j <= 8 && size_t(j) < r.speciesscore[a].size(); ++j)
                s.add("species" + std::to_string(a) + "," + std::to_string(j), r.speciesscore[a][size_t(j)]);
        }
    }
    return s;
}

TEST_P(CabfacOffsetScale, DetrendedCorrespondence) {
    const Tmove& m = GetParam();
    // Abundances have their origin at 0: only rescaled. The procedure's absolute floors (1e-10 on
    // the data, 1e-12 in the detrending weights) move the eigenvalues by about 1e-7 for
    // abundances in millionths, as vegan 2.6 decorana does on the same data; so only the larger
    // unit is compared.
    if (m.scale <= 1)
        return;
    offsetscale::Tsweepdata g(103);
    TarrayDD d = makematrix(8, 15);
    for (size_t j = 1; j <= 8; ++j)
        for (size_t i = 1; i <= 15; ++i)
            d[j][i] = std::round(30 * std::exp(-0.5 * std::pow((double(i) - 2 * double(j)) / 3, 2)) +
                                 2 * std::fabs(g.next()));
    offsetscale::expectmoved(m, d, {3}, showndca);
}

INSTANTIATE_TEST_SUITE_P(Sweep, CabfacOffsetScale, ::testing::ValuesIn(offsetscale::moves()), offsetscale::movename);

} // namespace
