// SPSORT: the permutation sort with Singleton's quicksort, in its four modes.
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "numlib/spsort.h"

namespace {

TEST(Spsort, ModesAndErrors) {
    TarrayD x = {0, 3, 1, 2, 5, 4};
    TarrayI p(6, 0);
    int ier = -1;
    SPSORT(x, 5, p, 1, ier);
    EXPECT_EQ(ier, 0);
    EXPECT_EQ(p, (TarrayI{0, 2, 3, 1, 5, 4}));
    EXPECT_EQ(x, (TarrayD{0, 3, 1, 2, 5, 4})); // permutation only
    SPSORT(x, 5, p, -1, ier);
    EXPECT_EQ(p, (TarrayI{0, 4, 5, 1, 3, 2}));
    EXPECT_EQ(x, (TarrayD{0, 3, 1, 2, 5, 4}));
    SPSORT(x, 5, p, 2, ier);
    EXPECT_EQ(x, (TarrayD{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(p, (TarrayI{0, 2, 3, 1, 5, 4}));
    SPSORT(x, 5, p, -2, ier);
    EXPECT_EQ(x, (TarrayD{0, 5, 4, 3, 2, 1}));

    const TarrayI before = p;
    SPSORT(x, 0, p, 1, ier);
    EXPECT_EQ(ier, 1);
    SPSORT(x, 5, p, 3, ier);
    EXPECT_EQ(ier, 2);
    EXPECT_EQ(p, before);
    TarrayD one = {0, 7};
    TarrayI q(2, 0);
    SPSORT(one, 1, q, 1, ier);
    EXPECT_EQ(q[1], 1);
}

// Random vectors with many ties and without: a permutation that orders the values, whatever the
// length (the short pieces go through the insertion phase, long ones through the stack).
TEST(Spsort, OrdersRandomVectors) {
    std::mt19937 gen(11);
    for (int t = 0; t < 400; ++t) {
        const int n = 1 + static_cast<int>(gen() % (t < 300 ? 40 : 5000));
        const int values = t % 2 ? 3 : 1000000;
        TarrayD x(static_cast<size_t>(n) + 1, 0.0);
        for (int i = 1; i <= n; ++i)
            x[i] = static_cast<double>(gen() % values);
        TarrayI p(static_cast<size_t>(n) + 1, 0);
        int ier = 0;
        SPSORT(x, n, p, 1, ier);
        TarrayI sorted(p.begin() + 1, p.end());
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(sorted[static_cast<size_t>(i)], i + 1);
        for (int i = 1; i < n; ++i)
            ASSERT_LE(x[static_cast<size_t>(p[i])], x[static_cast<size_t>(p[i + 1])]);
    }
}

} // namespace
