// The stratigraphic range intervals measured on levels at an offset (metres below a datum, ages in
// years) or in another unit: the distribution-free gap bounds move with the levels (the classical
// factors depend on the number of horizons only). CONOP is left out: its level 0 means "not
// observed" and its annealing temperature is in the unit of the penalty.
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/stratigraphy/rangefree.h"
#include "tests/support/shiftscale.h"

namespace {

using namespace rangefree;

TEST(RangeFree, LevelOffsetsAndUnitsMoveTheBoundsWithThem) {
    // 40 levels (4 decimals) in random order.
    const TarrayD z = sweepnormals(40, 81, 50, 20);
    Trangefreecolumn want;
    ASSERT_TRUE(rangefreecolumn(z, 40, want));
    for (const Tshiftscale& t : shiftscales) {
        SCOPED_TRACE(t.name());
        // Against the plain levels carrying the same rounding.
        Trangefreecolumn a, b;
        ASSERT_TRUE(rangefreecolumn(carriedback(z, t), 40, a));
        ASSERT_TRUE(rangefreecolumn(shifted(z, t), 40, b));
        ASSERT_EQ(b.n, a.n);
        const double tol = t.tolerance();
        EXPECT_TRUE(sameresult((b.min - t.offset) / t.scale, a.min, tol, 100));
        EXPECT_TRUE(sameresult((b.max - t.offset) / t.scale, a.max, tol, 100));
        for (size_t g = 1; g < a.gaps.size(); ++g)
            EXPECT_TRUE(sameresult(b.gaps[g] / t.scale, a.gaps[g], 1e-9, 100)) << g;
        for (size_t c = 0; c < a.bounds.size(); ++c) {
            EXPECT_EQ(b.bounds[c].lower, want.bounds[c].lower);
            EXPECT_EQ(b.bounds[c].upper, want.bounds[c].upper);
            ASSERT_EQ(b.bounds[c].lowerdefined, a.bounds[c].lowerdefined);
            ASSERT_EQ(b.bounds[c].upperdefined, a.bounds[c].upperdefined);
            // (An undefined bound is the marker 0 or -1, not a gap.)
            if (a.bounds[c].lowerdefined)
                EXPECT_TRUE(sameresult(b.bounds[c].lo / t.scale, a.bounds[c].lo, 1e-9, 100));
            if (a.bounds[c].upperdefined)
                EXPECT_TRUE(sameresult(b.bounds[c].hi / t.scale, a.bounds[c].hi, 1e-9, 100));
        }
    }
}

} // namespace
