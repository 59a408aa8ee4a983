// The thin-plate spline map, its Jacobian and the principal strains: against R 4.2 (solve, det,
// svd) and against finite differences of the map; identity, translation and rotation.
#include <cmath>

#include "numlib/thinplate.h"
#include "tests/support/numlibtesting.h"

namespace {

const TarrayD tpx = {0, 0, 1, 1, 0, 0.5}, tpy = {0, 0, 0, 1, 1, 0.4};
const TarrayD tpxt = {0, 0.1, 1, 1.2, 0, 0.5}, tpyt = {0, 0, 0.1, 1, 0.9, 0.6};

using ThinPlate = NumlibTest;

TEST_F(ThinPlate, MapJacobianAndStrainsAgainstR) {
    Tthinplate s;
    ASSERT_TRUE(tpssolve(tpx, tpy, tpxt, tpyt, 5, s));
    // The map carries every source landmark onto its target.
    for (int p = 1; p <= 5; ++p) {
        double x, y;
        tpsmap(s, tpx[p], tpy[p], x, y);
        EXPECT_NEAR(x, tpxt[p], 1e-12);
        EXPECT_NEAR(y, tpyt[p], 1e-12);
    }
    // R 4.2: the map and |det J| at (0.3, 0.7) from W = solve(L, Y).
    double x, y;
    tpsmap(s, 0.3, 0.7, x, y);
    EXPECT_NEAR(x, 0.31327405602914871, 1e-13);
    EXPECT_NEAR(y, 0.78298574254724185, 1e-13);
    EXPECT_NEAR(tpsexpansion(s, 0.3, 0.7), 0.70444499190101872, 1e-12);

    // The Jacobian against central differences of the map, away from and at a landmark.
    for (const auto& [px, py] : {std::pair{0.3, 0.7}, std::pair{-0.4, 1.3}, std::pair{0.5, 0.4}}) {
        double J[2][2];
        tpsjacobian(s, px, py, J);
        const double h = 1e-6;
        double xp, yp, xm, ym;
        tpsmap(s, px + h, py, xp, yp);
        tpsmap(s, px - h, py, xm, ym);
        EXPECT_NEAR(J[0][0], (xp - xm) / (2 * h), 1e-6);
        EXPECT_NEAR(J[1][0], (yp - ym) / (2 * h), 1e-6);
        tpsmap(s, px, py + h, xp, yp);
        tpsmap(s, px, py - h, xm, ym);
        EXPECT_NEAR(J[0][1], (xp - xm) / (2 * h), 1e-6);
        EXPECT_NEAR(J[1][1], (yp - ym) / (2 * h), 1e-6);
    }

    // R 4.2 svd of C = [[1, u + 0.5], [0, v]] at landmarks 2 and 5: the singular values and the
    // directions (the columns of U, up to sign).
    struct Case {
        int landmark;
        double w1, w2, u1[2], u2[2];
    } cases[] = {{2,
                  1.0556855815062294,
                  0.97948203071857087,
                  {-0.54024389028319675, 0.84150849016018692},
                  {-0.84150849016018692, -0.54024389028319675}},
                 {5,
                  1.0383210165337893,
                  0.89646073883298227,
                  {0.8782329132469735, 0.47823315452792875},
                  {-0.47823315452792875, 0.8782329132469735}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.landmark);
        Tprincipalstrains st;
        int err = 0;
        ASSERT_TRUE(tpsstrains(s, tpx[c.landmark], tpy[c.landmark], st, err));
        EXPECT_NEAR(st.w1, c.w1, 1e-9);
        EXPECT_NEAR(st.w2, c.w2, 1e-9);
        EXPECT_NEAR(std::fabs(st.major[0] * c.u1[0] + st.major[1] * c.u1[1]), 1, 1e-9);
        EXPECT_NEAR(std::fabs(st.minor[0] * c.u2[0] + st.minor[1] * c.u2[1]), 1, 1e-9);
        EXPECT_EQ(err, 0);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(ThinPlate, RigidMotionsHaveNoBending) {
    // Identity, a translation and a rotation by 30 degrees about (0.2, 0.1): all kernel weights
    // vanish, the expansion factor is 1 everywhere and both strains are 1.
    const double a = 3.14159265358979323846 / 6;
    struct Case {
        const char* name;
        double dx, dy, angle;
    } cases[] = {{"identity", 0, 0, 0}, {"translation", 2.5, -1, 0}, {"rotation", 0, 0, a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayD xt(6), yt(6);
        for (int p = 1; p <= 5; ++p) {
            const double u = tpx[p] - 0.2, v = tpy[p] - 0.1;
            xt[p] = 0.2 + std::cos(c.angle) * u - std::sin(c.angle) * v + c.dx;
            yt[p] = 0.1 + std::sin(c.angle) * u + std::cos(c.angle) * v + c.dy;
        }
        Tthinplate s;
        ASSERT_TRUE(tpssolve(tpx, tpy, xt, yt, 5, s));
        for (int p = 1; p <= 5; ++p) {
            EXPECT_NEAR(s.W[p][1], 0, 1e-12);
            EXPECT_NEAR(s.W[p][2], 0, 1e-12);
        }
        EXPECT_NEAR(tpsexpansion(s, 0.7, -0.3), 1, 1e-12);
        int err = 0;
        Tprincipalstrains st;
        ASSERT_TRUE(tpsstrains(s, tpx[3], tpy[3], st, err));
        EXPECT_NEAR(st.w1, 1, 1e-6);
        EXPECT_NEAR(st.w2, 1, 1e-6);
    }
    // Coinciding source landmarks make the system singular: gaussj's message and false.
    Tthinplate s;
    const TarrayD twice = {0, 0, 0, 1}, twicey = {0, 0, 0, 1};
    EXPECT_FALSE(tpssolve(twice, twicey, twice, twicey, 3, s));
    EXPECT_FALSE(messages.empty());
}

} // namespace
