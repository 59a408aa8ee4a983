/*
 * Checks the lowess smoother against reference values from R, then its handling of tied and single
 * points, then the bootstrap band built on it. A shared helper sizes the work arrays and runs one
 * smooth. The band test feeds that fit and its residuals to the bootstrap twice from the same
 * random state, then replays the draws itself. Arrays are 1-based, so slot 0 is a placeholder.
 */
#include <gtest/gtest.h>

#include "analyses/model/loess.h"
#include "numlib/random.h"

namespace {

const TarrayD loessx{0,   0.3, 1.1, 1.9,  2.2,  3.5,  4.1,  4.8,  5.6,  6.0, 7.3,
                     7.9, 8.5, 9.2, 10.4, 11.0, 11.7, 12.9, 13.3, 14.8, 15.5};
const TarrayD loessy{0,   2.1, 2.9, 2.4, 3.8, 4.4,  3.9,  5.7,  5.1,  6.8, 6.2,
                     8.9, 7.4, 7.9, 9.6, 8.8, 11.5, 10.1, 10.9, 12.7, 11.8};

// The point count comes from x alone, so y must be at least as long. Residuals are copied out only
// when res is given.
TarrayD runlowess(const TarrayD& x, const TarrayD& y, double f, TarrayD* res = nullptr) {
    const size_t n = x.size() - 1;
    TarrayD ys(n + 1, 0), rho(n + 1, 0), r(n + 1, 0);
    lowess(x, y, static_cast<int>(n), f, 2, 0, ys, rho, r);
    if (res)
        *res = r;
    return ys;
}

TEST(Lowess, MatchesRLowess) {
    // R 4.2 lowess(x, y, f, iter = 2, delta = 0)$y; f·n = 6.6, 1.4 (two-point neighbourhoods: the
    // data themselves) and 24 (all points).
    struct Case {
        double f;
        // Unlike the data, peer has no placeholder slot, hence the i - 1 when it is read.
        TarrayD peer;
    };
    const Case cases[] = {
        {0.33, {2.1478724199396613, 2.6382087233479701, 3.1609400390642803, 3.3510754873642985, 4.1838714964305659,
                4.5820641485222948, 5.1440827689225905, 5.8527037566292357, 6.0354387444503539, 7.0971809489633282,
                7.3689927195363074, 7.7571411156872623, 8.2086168110617983, 9.1977415326211123, 9.822354885165657,
                10.089929978611202, 10.756840855705178, 10.95702094235472,  11.873911731492484, 12.319397043389559}},
        {0.07,
         {2.1, 2.9, 2.4, 3.8, 4.4, 3.9, 5.7, 5.1, 6.8, 6.2, 8.9, 7.4, 7.9, 9.6, 8.8, 11.5, 10.1, 10.9, 12.7, 11.8}},
        {1.2, {2.0277610216779305, 2.588598226955884,  3.1498553565492591, 3.3603530831173001, 4.2724133845293188,
               4.6931059463097782, 5.183509673269211,  5.7436871668036247, 6.0237713709016267, 6.9364274017746794,
               7.3614478559163414, 7.7741007924730967, 8.2484429101507857, 9.0557084859814641, 9.4586784600306775,
               9.9285003424717519, 10.733040083407326, 11.00064140805007,  12.00121232459038,  12.466659447744856}},
    };
    for (const Case& c : cases) {
        TarrayD res;
        const TarrayD ys = runlowess(loessx, loessy, c.f, &res);
        for (int i = 1; i <= 20; ++i) {
            EXPECT_NEAR(ys[i], c.peer[i - 1], 1e-12) << c.f << " " << i;
            EXPECT_DOUBLE_EQ(res[i], loessy[i] - ys[i]);
        }
    }
}

TEST(Lowess, EqualAbscissaeAndSinglePoint) {
    // Indexes 2 to 4 share x = 2 but have different y, so their fits must be identical.
    const TarrayD x{0, 1, 2, 2, 2, 3, 4, 5, 6}, y{0, 1, 3, 2, 5, 4, 6, 5, 7};
    const TarrayD ys = runlowess(x, y, 0.5);
    EXPECT_EQ(ys[2], ys[3]);
    EXPECT_EQ(ys[3], ys[4]);
    const TarrayD one = runlowess(TarrayD{0, 4}, TarrayD{0, 9}, 0.2);
    EXPECT_EQ(one[1], 9);
}

TEST(Lowess, BootstrapBand) {
    TarrayD res;
    const TarrayD ys = runlowess(loessx, loessy, 0.5, &res);
    TarrayD lo1, hi1, lo2, hi2;
    setseed(-5);
    resetgasdev(0);
    std::vector<int> shown;
    loessbootstrap(
        loessx, loessy, 20, 0.5, ys, res, lo1, hi1, [&](int p) { shown.push_back(p); }, 1);
    // The next draw after the serial run marks how far the generator advanced; the parallel run
    // must leave it at the same place.
    const double next1 = ran1();
    setseed(-5);
    resetgasdev(0);
    loessbootstrap(loessx, loessy, 20, 0.5, ys, res, lo2, hi2, nullptr, 4);
    // Parallel fits give the serial result; one ran1fill of n per replicate: 999·20 draws.
    EXPECT_EQ(lo1, lo2);
    EXPECT_EQ(hi1, hi2);
    EXPECT_EQ(ran1(), next1);
    EXPECT_EQ(shown, (std::vector<int>{19, 39, 59, 79}));
    for (int j = 1; j <= 20; ++j)
        EXPECT_LT(lo1[j], hi1[j]);
    // The 25th and 975th ordered values reflected about the fit: recompute one point by hand.
    setseed(-5);
    resetgasdev(0);
    double m = 0;
    for (int j = 1; j <= 20; ++j)
        m += res[j];
    // Subtracting the mean centres the residuals, so resampling adds no overall shift to y.
    m /= 20;
    std::vector<double> v;
    TarrayD u(21), ystar(21);
    for (int i = 1; i <= 999; ++i) {
        ran1fill(u, 20);
        // Truncation maps u to an index from 1 to 20: u = 0.37 gives 7.4, hence residual 8.
        for (int j = 1; j <= 20; ++j)
            ystar[j] = loessy[j] + res[static_cast<int>(20 * u[j]) + 1] - m;
        v.push_back(runlowess(loessx, ystar, 0.5)[7]);
    }
    std::sort(v.begin(), v.end());
    // Reflection swaps the tails: with a fit of 5 and a 975th value of 5.6, the lower limit is
    // 4.4. v is 0-based, so v[974] is the 975th.
    EXPECT_DOUBLE_EQ(lo1[7], 2 * ys[7] - v[974]);
    EXPECT_DOUBLE_EQ(hi1[7], 2 * ys[7] - v[24]);
}

} // namespace
