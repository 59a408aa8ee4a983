// The diversity indices that depend on the proportions of the taxa only (dominance, Simpson,
// Shannon, evenness, equitability, Berger-Parker, all without the unbiased option) are the same
// for counts multiplied by 10^4 and 10^6; the others depend on the number of individuals, and
// counts have no origin to shift.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/diversity/diversity.h"
#include "tests/support/shiftscale.h"

namespace {

TEST(DiversityIndices, ProportionIndicesDoNotDependOnTheUnitOfTheCounts) {
    const TarrayD z = sweepnormals(25, 91);
    TarrayD counts(26, 0.0);
    for (size_t i = 1; i <= 25; ++i)
        counts[i] = std::round(std::exp(1.5 * z[i]) * 10);
    const Tdivobserved want = computeone(divsample(counts), false);
    for (const double scale : {1e4, 1e6}) {
        SCOPED_TRACE(scale);
        TarrayD c = counts;
        for (size_t i = 1; i < c.size(); ++i)
            c[i] *= scale;
        const Tdivobserved got = computeone(divsample(c), false);
        EXPECT_EQ(got.S, want.S);
        for (const Tdivrow row : {dvDominance, dvSimpson, dvShannon, dvEvenness, dvEquitability, dvBerger})
            EXPECT_TRUE(sameresult(got.value(row), want.value(row), 1e-9)) << row;
    }
}

} // namespace
