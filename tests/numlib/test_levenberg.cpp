#include <gtest/gtest.h>

#include <cmath>

#include "numlib/levenberg.h"

namespace {

TarrayD lmvec(std::initializer_list<double> v) {
    TarrayD r = {0};
    r.insert(r.end(), v.begin(), v.end());
    return r;
}

TEST(ModelResiduals, GompertzCapsActFromAboveOnly) {
    const TarrayD x = lmvec({1}), y = lmvec({0});
    int status = 7;
    double fvec[1] = {0};
    // c·x = 80 is computed as 70 (b = 1e-40 keeps b·e^t small).
    const double p1[3] = {1, 1e-40, 80};
    modelresiduals(p1, 1, fvec, x, y, status, 7, false);
    EXPECT_DOUBLE_EQ(fvec[0], -std::exp(1e-40 * std::exp(70.0)));
    // b·e^t = 100 is computed as 70.
    const double p2[3] = {1, 100, 0};
    modelresiduals(p2, 1, fvec, x, y, status, 7, false);
    EXPECT_DOUBLE_EQ(fvec[0], -std::exp(70.0));
    // b·e^t = -100 is not capped.
    const double p3[3] = {1, -100, 0};
    modelresiduals(p3, 1, fvec, x, y, status, 7, false);
    EXPECT_DOUBLE_EQ(fvec[0], -std::exp(-100.0));
    EXPECT_EQ(status, 7);
}

TEST(ModelResiduals, LinearCodesWriteNothingAndTheZeroFlagReadsTwoParameters) {
    const TarrayD x = lmvec({2, 4}), y = lmvec({5, 9});
    int status = 0;
    double fvec[2] = {-1, -1};
    const double p[4] = {1, 2, 3, 4};
    for (int code : {0, 1, 10}) {
        modelresiduals(p, 2, fvec, x, y, status, code, false);
        EXPECT_EQ(fvec[0], -1);
        EXPECT_EQ(fvec[1], -1);
    }
    // Power with the zero flag: position 2 is not read.
    const double q[3] = {1, 2, NAN};
    modelresiduals(q, 2, fvec, x, y, status, 2, true);
    EXPECT_DOUBLE_EQ(fvec[0], 1);
    EXPECT_DOUBLE_EQ(fvec[1], -7);
}

TEST(Lmmin, StatusOfTheRefinement) {
    const lm_control_struct control;
    lm_status_struct status;
    // Exponential decay: converges, and the norm is that of the returned parameters.
    const TarrayD x = lmvec({1, 2, 3, 4, 5, 6}), y = lmvec({8.1, 6.0, 4.7, 3.5, 2.9, 2.2});
    double p[3] = {9, -0.2, 0};
    EXPECT_TRUE(lmmin(3, p, x, y, 6, 3, false, control, status));
    EXPECT_GE(status.info, 1);
    EXPECT_LE(status.info, 4);
    EXPECT_GT(status.nfev, 0);
    int dummy = 0;
    double f[6];
    modelresiduals(p, 6, f, x, y, dummy, 3, false);
    double s = 0;
    for (double e : f)
        s += e * e;
    EXPECT_DOUBLE_EQ(status.fnorm, std::sqrt(s));

    // Too few pairs for the parameters (Hill with 3 pairs): improper input.
    double h[4] = {20, 5, 4, 1};
    EXPECT_FALSE(lmmin(4, h, x, y, 3, 9, false, control, status));
    EXPECT_EQ(status.info, 0);

    // Non-finite starting residuals: lmdif is not called and the parameters stay.
    const TarrayD x0 = lmvec({0, 1, 2, 3});
    double m[2] = {2, 0}; // Michaelis with x + b = 0 at x = 0
    EXPECT_FALSE(lmmin(2, m, x0, y, 4, 5, false, control, status));
    EXPECT_EQ(status.info, lm_nonfinitestart);
    EXPECT_EQ(status.nfev, 0);
    EXPECT_EQ(m[0], 2);
    EXPECT_EQ(m[1], 0);

    // The call limit: maxcall·(n + 1) evaluations.
    lm_control_struct few;
    few.maxcall = 1;
    double e[3] = {1, -1, 0};
    EXPECT_TRUE(lmmin(3, e, x, y, 6, 3, false, few, status));
    EXPECT_EQ(status.info, 5);
    EXPECT_LE(status.nfev, 2 * 4);
}

} // namespace
