// The outline and landmark computations whose numbers do not depend on where the specimens sit or
// in which unit they were digitised: elliptic Fourier coefficients (normalised for size), Hangle
// coefficients and the common allometric component, at the offsets 1e4, 1e6, 1e8 and the scales
// 1e-6 and 1e6 against the plain data carrying the same rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "analyses/morphometrics/cac.h"
#include "analyses/morphometrics/efa.h"
#include "analyses/morphometrics/hangle.h"
#include "tests/support/shiftscale.h"

namespace {

using namespace cac;

constexpr int points = 40;

// Outline r of a family of lobed outlines, x, y pairs in [1..2 points], 4 decimals, transformed;
// with back set, carried back to the plain unit (so that it carries the transform's rounding, and
// a result differs from the transformed one's only by the digits its formulas lose).
TarrayD outline(int r, const Tshiftscale& t, bool back = false, double grow = 1) {
    const TarrayD noise = sweepnormals(points, 70 + static_cast<uint64_t>(r), 0, 0.05);
    TarrayD v(2 * points + 1, 0.0);
    for (int p = 1; p <= points; ++p) {
        const double th = 2 * std::numbers::pi * (p - 1) / points;
        const double rad = 10 + (2 + 0.3 * r) * std::cos(3 * th + 0.2 * r) + noise[static_cast<size_t>(p)];
        v[static_cast<size_t>(2 * p - 1)] = t.apply(std::round((rad * std::cos(th) + r) * grow * 1e4) / 1e4);
        v[static_cast<size_t>(2 * p)] = t.apply(std::round((rad * std::sin(th) - 0.5 * r) * grow * 1e4) / 1e4);
    }
    if (back)
        for (size_t i = 1; i < v.size(); ++i)
            v[i] = (v[i] - t.offset) / t.scale;
    return v;
}

class MorphometricsShiftScale : public ::testing::TestWithParam<Tshiftscale> {
protected:
    const Tshiftscale t = GetParam();
    const double tol = t.tolerance();
};

TEST_P(MorphometricsShiftScale, EllipticFourierCoefficients) {
    const int H = 10;
    for (const bool rot : {false, true}) {
        const auto run = [&](bool back, efa::Tefaoutline& out) {
            TarrayDD data(2);
            data[1] = outline(1, t, back);
            efa::Tefawork work;
            work.size(points, H);
            EXPECT_TRUE(efa::computefourier(data, 1, points, rot, H, work, out));
            std::vector<double> c;
            for (int k = 1; k <= H; ++k)
                c.insert(c.end(), {work.a[static_cast<size_t>(k)], work.b[static_cast<size_t>(k)],
                                   work.c[static_cast<size_t>(k)], work.d[static_cast<size_t>(k)]});
            return c;
        };
        efa::Tefaoutline a, b;
        const std::vector<double> ca = run(true, a), cb = run(false, b);
        expectsame(cb, ca, tol, 1e-2, "coefficients");
        expectsame({b.size / t.scale, b.A0, b.C0}, {a.size, a.A0, a.C0}, tol, 1, "size and offsets");
    }
}

TEST_P(MorphometricsShiftScale, HangleCoefficients) {
    for (const int smoothing : {0, 4}) {
        const auto run = [&](bool back) {
            hangle::Tnotices notices;
            TarrayD angle, re, im;
            int winding = 0;
            hangle::SUBFIT(outline(2, t, back), 2 * points, smoothing, angle, winding, notices, "row");
            hangle::SUBPOS(2, angle, re, im, notices, "row");
            EXPECT_TRUE(notices.list().empty());
            std::vector<double> c(re.begin() + 1, re.end());
            c.insert(c.end(), im.begin() + 1, im.end());
            return c;
        };
        // Coefficients of an angle in radians, compared on the scale of 1 (the smoothing stores its
        // points at the data's magnitude, with its rounding).
        expectsame(run(false), run(true), tol, 1, "Hangle coefficients");
    }
}

TEST_P(MorphometricsShiftScale, CommonAllometricComponent) {
    // Twelve specimens of eight landmarks (every fifth point of growing outlines), two groups; sizes
    // are the logs of the centroid sizes.
    const int M = 12, k = 8, N = 2 * k;
    const auto run = [&](bool back, Tcacresult& r) {
        TarrayDD coords(M + 1, TarrayD(N + 1, 0.0));
        Tcacinput in;
        in.sizes.assign(M + 1, 0.0);
        in.groups.assign(M + 1, 0);
        for (int i = 1; i <= M; ++i) {
            const TarrayD v = outline(i, t, back, 1 + 0.02 * i);
            double cx = 0, cy = 0, cs = 0;
            for (int j = 1; j <= k; ++j) {
                coords[i][2 * j - 1] = v[static_cast<size_t>(5 * j - 4)];
                coords[i][2 * j] = v[static_cast<size_t>(5 * j - 3)];
                cx += coords[i][2 * j - 1] / k;
                cy += coords[i][2 * j] / k;
            }
            for (int j = 1; j <= k; ++j)
                cs += std::pow(coords[i][2 * j - 1] - cx, 2) + std::pow(coords[i][2 * j] - cy, 2);
            in.sizes[static_cast<size_t>(i)] = std::log(std::sqrt(cs));
            in.groups[static_cast<size_t>(i)] = i <= M / 2 ? 1 : 2;
        }
        in.coords = &coords;
        in.M = M;
        in.N = N;
        in.numgroups = 2;
        in.reserved = 3;
        EXPECT_EQ(caccompute(in, r), Tcacstatus::done);
    };
    Tcacresult a, b;
    run(true, a);
    run(false, b);
    ASSERT_EQ(b.numcomp, a.numcomp);
    expectsame({b.r2}, {a.r2}, tol, 1, "share explained by size");
    expectsame(std::vector<double>(b.a.begin() + 1, b.a.end()), std::vector<double>(a.a.begin() + 1, a.a.end()), tol, 1,
               "CAC");
    // The residual components of eigenvalue 0 (rounding noise, here the last two) have no direction.
    int rsc = 0;
    while (rsc + 1 < a.numcomp && a.d[static_cast<size_t>(rsc + 1)] > 1e-12 * a.d[1])
        ++rsc;
    ASSERT_EQ(rsc, 9);
    // The plot lists end at the first component of no variation, whatever the origin or unit: the
    // nine residual components, none of the rounding noise.
    EXPECT_EQ(a.listcount, rsc + 1);
    EXPECT_EQ(b.listcount, a.listcount);
    std::vector<double> da, db;
    for (int c = 1; c <= rsc; ++c) {
        da.push_back(a.d[static_cast<size_t>(c)]);
        db.push_back(b.d[static_cast<size_t>(c)] / (t.scale * t.scale));
    }
    expectsame(db, da, tol, da.front(), "RSC eigenvalues");
    const TarrayDD sa = scores(a, rsc + 1, false), sb = scores(b, rsc + 1, false);
    for (int i = 1; i <= M; ++i) {
        std::vector<double> va(sa[static_cast<size_t>(i)].begin() + 1, sa[static_cast<size_t>(i)].end()), vb;
        for (size_t c = 1; c < sb[static_cast<size_t>(i)].size(); ++c)
            vb.push_back(sb[static_cast<size_t>(i)][c] / t.scale);
        expectsame(vb, va, tol, 1, "scores");
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, MorphometricsShiftScale, ::testing::ValuesIn(shiftscales));

} // namespace
