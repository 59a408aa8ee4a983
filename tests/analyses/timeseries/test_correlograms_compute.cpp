// Autocorrelation and cross-correlation of series with gaps, against R.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/analyses/timeseries/seriesvalues.h"
#include "analyses/timeseries/correlograms.h"

namespace {

const double NAC = MISSING;

TEST(Correlograms, AutocorrMatchesLaggedPairs) {
    struct Case {
        TarrayD y;
        TarrayD expected; // lag 0, 1, ...
    };
    const Case cases[] = {
        // R: sapply(0:3, function(k) cor(x[1:(9-k)], x[(1+k):9]))
        {seriesof({2, 5, 3, 8, 6, 9, 7, 12, 10}), {1, 0.4273937576, 0.9315438681, 0.1690308509}},
        // A gap keeps its position; each half keeps its own mean and sum of squares over all its
        // present values (R, the same sums written out with na.rm = TRUE).
        {seriesof({2, 5, 3, NAC, 6, 9, 7, 12, 10, 4}),
         {1, 0.29527883670, 0.27681922619, 0.04454354032, -0.16903085095}},
        // Lag 2: no present value in the first half; lag 1: one, so no variance. Both give 0.
        {seriesof({NAC, NAC, NAC, NAC, 1, 2}), {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.y.size()) - 1;
        const int rn = static_cast<int>(c.expected.size());
        TarrayD r;
        autocorr(c.y, n, r, rn);
        ASSERT_EQ(r.size(), static_cast<size_t>(rn) + 1);
        for (int k = 0; k < rn; ++k)
            EXPECT_NEAR(r[static_cast<size_t>(k) + 1], c.expected[static_cast<size_t>(k)], 1e-9) << n << " lag " << k;
    }
    // 9 rows give 4 lags; the band is 1.76 / sqrt(L - h + 2).
    EXPECT_NEAR(autocorrband(4, 0), 0.71852, 5e-6);
    EXPECT_NEAR(autocorrband(4, 3), 1.0161, 5e-5);
}

TEST(Correlograms, CrosscorrMatchesCorTestPerLag) {
    const TarrayD y1 = seriesof({1.2, 3.4, 2.2, 5.1, 4.0, 6.3, 5.5, 7.9, 6.1, 8.4});
    const TarrayD y2 = seriesof({2.0, 1.5, 3.8, 2.9, 5.2, 4.4, 6.8});
    TarrayD r, p;
    crosscorr(y1, y2, 10, 7, r, 5, p);
    ASSERT_EQ(r.size(), 12u);
    ASSERT_EQ(p.size(), 12u);
    // R: cor.test(y1[t], y2[t - lag]) over the pairs of each lag.
    struct Lag {
        int lag;
        double r, p;
    };
    const Lag lags[] = {
        {-5, 1, 1}, // two pairs: r = 1 (t = 999999) but df = 0, so p = 1
        {-4, -0.3764037046, 0.754321145},
        {-3, 0.9901176768, 0.009882323222},
        {-2, 0.2262790589, 0.7143704144},
        {-1, 0.994280095, 4.898239964e-05},
        {0, 0.5539462311, 0.1969680694},
        {1, 0.9934933271, 6.536357115e-06},
        {2, 0.4640070041, 0.2942629197},
        {3, 0.9655767999, 0.0004145011345},
        {4, 0.3387393819, 0.5113251454},
        {5, 0.9402126687, 0.01739057803},
    };
    for (const Lag& l : lags) {
        const size_t e = static_cast<size_t>(l.lag + 5 + 1);
        EXPECT_NEAR(r[e], l.r, 1e-9) << l.lag;
        EXPECT_NEAR(p[e], l.p, 1e-8 + 1e-6 * l.p) << l.lag;
    }
}

TEST(Correlograms, CrosscorrDegenerateLags) {
    const TarrayD z1 = seriesof({1, 2, 3, NAC, NAC});
    const TarrayD z2 = seriesof({NAC, NAC, NAC, 4, 5});
    TarrayD r, p;
    crosscorr(z1, z2, 5, 5, r, 2, p);
    // Entry e stands for lag e - 3, pairing z1[t] with z2[t - lag]. Lags 0, 1 and 2 find no pair of
    // present values: correlation 0, p 1.
    for (size_t e : {3u, 4u, 5u}) {
        EXPECT_EQ(r[e], 0.0) << e;
        EXPECT_EQ(p[e], 1.0) << e;
    }
    // Lag -2: the pairs (2, 4) and (3, 5), r = 1 with df = 0; lag -1: the one pair (3, 4).
    EXPECT_EQ(r[1], 1.0);
    EXPECT_EQ(p[1], 1.0);
    EXPECT_EQ(r[2], 1.0);
    EXPECT_EQ(p[2], 1.0);
    // A constant half gives r = 1, tested with t = 999999.
    crosscorr(seriesof({1, 2, 4, 3, 5}), seriesof({3, 3, 3, 3, 3}), 5, 5, r, 2, p);
    EXPECT_EQ(r[3], 1.0);
    EXPECT_LT(p[3], 1e-12);
    EXPECT_GT(p[3], 0.0);
}

} // namespace
