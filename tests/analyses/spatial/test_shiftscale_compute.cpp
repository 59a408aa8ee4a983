// The spatial windows whose numbers do not depend on where the points sit or in which unit: each
// compute routine on points at UTM offsets (x + 5e5, y + 6.5e6), at the offsets 1e4, 1e6, 1e8 and
// at the scales 1e-6 and 1e6, against the plain run (distances scaled back). Gridding has its own
// test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "analyses/spatial/alignments.h"
#include "analyses/spatial/kerneldensity.h"
#include "analyses/spatial/pointpattern.h"
#include "analyses/spatial/spatautocorr.h"
#include "tests/support/shiftscale.h"

namespace {

// Number of points; every array below is 1-based and so has n + 1 elements, with element 0 unused.
constexpr int n = 60;

// A shift and scale applied to the plain field: a coordinate is multiplied by scale first and then
// moved by x0 or y0, so the offsets are in the scaled unit. The defaults leave the points where
// they are.
struct Tplace {
    double x0 = 0, y0 = 0, scale = 1;
    // Near 1e8 neighbouring doubles lie about 1.5e-8 apart, so coordinate differences have lost
    // digits before any routine sees them; 1e-9 would then test the input's rounding rather than
    // the computation.
    double tolerance() const { return std::max(std::fabs(x0), std::fabs(y0)) >= 1e7 ? 1e-6 : 1e-9; }
    std::string name() const {
        // std::to_string prints six decimals, so a scale of 1e-6 still shows as 0.000001, but
        // anything below half of that would read as zero.
        return std::to_string(x0) + ", " + std::to_string(y0) + " at scale " + std::to_string(scale);
    }
};

// The UTM-like place plus the shared sweep, without its identity entry, which would only compare
// the plain run with itself.
std::vector<Tplace> places() {
    std::vector<Tplace> p = {{5e5, 6.5e6, 1}};
    for (const Tshiftscale& s : shiftscales)
        if (s.offset != 0 || s.scale != 1)
            p.push_back({s.offset, s.offset, s.scale});
    return p;
}

// Points in a 100 × 70 field with 4 decimals, and a value trending across it.
struct Tfield {
    TarrayD x, y, z;
    explicit Tfield(const Tplace& at = {}) {
        // The same three calls are made for the plain and the moved field, so that point k is the
        // same point in both and results can be compared index by index.
        const TarrayD u = sweepnormals(n, 61), v = sweepnormals(n, 62), w = sweepnormals(n, 63);
        x = y = z = TarrayD(static_cast<size_t>(n) + 1, 0.0);
        for (size_t k = 1; k <= static_cast<size_t>(n); ++k) {
            // Folded normals: spread over the field, denser near one corner.
            const double px = std::round(std::fmod(std::fabs(u[k]) * 61.8, 100.0) * 1e4) / 1e4;
            // Rounding comes before the shift and scale, so both fields start from identical
            // decimals. For example, v = -2 gives 94.6, which folds to 24.6.
            const double py = std::round(std::fmod(std::fabs(v[k]) * 47.3, 70.0) * 1e4) / 1e4;
            x[k] = px * at.scale + at.x0;
            y[k] = py * at.scale + at.y0;
            z[k] = (std::round((0.05 * px + std::sin(py / 9) + 0.5 * w[k]) * 1e4) / 1e4) * at.scale + at.x0;
        }
    }
};

// Multiplies by a factor and drops the unused element 0; a factor of 1 only does the dropping.
std::vector<double> scaled(const TarrayD& v, double by, size_t first = 1) {
    std::vector<double> r;
    for (size_t i = first; i < v.size(); ++i)
        r.push_back(v[i] * by);
    return r;
}

class SpatialShiftScale : public ::testing::TestWithParam<Tplace> {
protected:
    // The order of these members matters: they are initialised as declared, and both moved and tol
    // read at.
    const Tfield plain;
    const Tplace at = GetParam();
    const Tfield moved{at};
    const double tol = at.tolerance();
};

TEST_P(SpatialShiftScale, NearestNeighbours) {
    for (const Tnnarea area : {Tnnarea::Convexhull, Tnnarea::Rectangle})
        for (const Tnnedge edge : {Tnnedge::None, Tnnedge::Wraparound, Tnnedge::Donnelly}) {
            SCOPED_TRACE(static_cast<int>(area) * 3 + static_cast<int>(edge));
            const Tneighbours a = nearestneighbours(plain.x, plain.y, n, area, edge);
            const Tneighbours b = nearestneighbours(moved.x, moved.y, n, area, edge);
            const double s = at.scale;
            // Areas go back by the square of the scale and lengths by the scale; R, Z and p have
            // no unit and must agree as they are.
            expectsame({b.area / (s * s), b.delta / s, b.se / s, b.dmean / s, b.R, b.Z, b.p},
                       {a.area, a.delta, a.se, a.dmean, a.R, a.Z, a.p}, tol, 1e-3, "Clark-Evans");
            expectsame(scaled(b.dists, 1 / s), scaled(a.dists, 1), tol, 1, "neighbour distances");
            expectsame(scaled(b.directions, 1), scaled(a.directions, 1), tol, 180, "neighbour directions");
        }
}

TEST_P(SpatialShiftScale, RipleyCorrelationLengthAndSpanningTree) {
    const Tpointrect ra = studyrectangle(boundingrect(plain.x, plain.y, n)),
                     rb = studyrectangle(boundingrect(moved.x, moved.y, n));
    const int bins = 20;
    TarrayD da(bins + 1, 0.0), db = da, Ka(bins + 1, 0.0), Kb = Ka;
    for (int i = 1; i <= bins; ++i) {
        da[static_cast<size_t>(i)] = 2.0 * i;
        // The distances grow with the field, so each class asks about the same pairs; K is an area
        // and is divided by the squared scale below.
        db[static_cast<size_t>(i)] = 2.0 * i * at.scale;
    }
    computeripley(plain.x, plain.y, Ka, da, bins, n, ra.width() * ra.height(), ra);
    computeripley(moved.x, moved.y, Kb, db, bins, n, rb.width() * rb.height(), rb);
    expectsame(scaled(Kb, 1 / (at.scale * at.scale)), scaled(Ka, 1), tol, 1, "Ripley's K");
    // Both routines have the same signature, so one loop over function pointers covers them.
    for (const auto f : {&computecorr, &computemst}) {
        TarrayD ca(bins + 1, 0.0), cb = ca, ma(bins + 1, 0.0), mb = ma;
        const double va = f(plain.x, plain.y, n, bins, ra.width(), ra.height(), ca, ma);
        const double vb = f(moved.x, moved.y, n, bins, rb.width(), rb.height(), cb, mb);
        expectsame({vb / at.scale}, {va}, tol, 1, "length");
        // Zero tolerance: not one pair or tree edge may change its class.
        expectsame(scaled(cb, 1), scaled(ca, 1), 0, 0, "distance counts");
        expectsame(scaled(mb, 1 / at.scale), scaled(ma, 1), tol, 1, "class centres");
    }
}

TEST_P(SpatialShiftScale, KernelDensityAndAlignments) {
    const Tpointrect sa = densitysquare(plain.x, plain.y, n), sb = densitysquare(moved.x, moved.y, n);
    for (const Tdensitykernel k :
         {Tdensitykernel::Gaussian, Tdensitykernel::Paraboloid, Tdensitykernel::Triangular, Tdensitykernel::Uniform}) {
        // Room for 8 rows and 9 columns, counted from 1.
        TarrayDD ga(9, TarrayD(10, 0.0)), gb = ga;
        ASSERT_TRUE(kerneldens(plain.x, plain.y, n, sa, 12, k, 8, 9, ga));
        ASSERT_TRUE(kerneldens(moved.x, moved.y, n, sb, 12 * at.scale, k, 8, 9, gb));
        // Relative to the largest density (its unit is per area).
        double peaka = 0, peakb = 0;
        for (size_t i = 1; i < ga.size(); ++i)
            for (size_t j = 1; j < ga[i].size(); ++j) {
                // Each grid is divided by its own peak, which cancels the per-area unit: at scale
                // 1e6 the densities are 1e12 times smaller.
                peaka = std::max(peaka, ga[i][j]);
                peakb = std::max(peakb, gb[i][j]);
            }
        ASSERT_GT(peaka, 0);
        for (size_t i = 1; i < ga.size(); ++i)
            expectsame(scaled(gb[i], 1 / peakb), scaled(ga[i], 1 / peaka), tol, 1, "density");
    }
    const Talignments a = pointalignments(plain.x, plain.y, n, boundingrect(plain.x, plain.y, n), 15, 0.2, true);
    const Talignments b =
        pointalignments(moved.x, moved.y, n, boundingrect(moved.x, moved.y, n), 15 * at.scale, 0.2, true);
    // Without any alignment in the plain run the loop below would compare nothing and pass; equal
    // counts also keep its reads of b within the found entries.
    ASSERT_GT(a.count, 0);
    ASSERT_EQ(b.count, a.count);
    for (int i = 1; i <= a.count; ++i) {
        EXPECT_EQ(b.index[static_cast<size_t>(i)], a.index[static_cast<size_t>(i)]);
        EXPECT_TRUE(sameresult(b.theta[static_cast<size_t>(i)], a.theta[static_cast<size_t>(i)], tol, 3.2));
    }
}

TEST_P(SpatialShiftScale, MoransI) {
    Tmoranpoints pa, pb;
    TarrayI rows;
    ASSERT_EQ(moranprepare(plain.x, plain.y, plain.z, n, pa, rows), "");
    ASSERT_EQ(moranprepare(moved.x, moved.y, moved.z, n, pb, rows), "");
    Tmoranbins ba, bb;
    moranbins(pa, 8, ba);
    moranbins(pb, 8, bb);
    // The class vectors are only comparable element by element if both runs formed the same number
    // of classes.
    ASSERT_EQ(bb.numbins, ba.numbins);
    expectsame(scaled(bb.binsvec, 1), scaled(ba.binsvec, 1), tol, 1, "I");
    // Of these results only the class distances carry the unit of the coordinates; I, its critical
    // values and its variance are compared unscaled, and the pair counts exactly.
    expectsame(scaled(bb.bindvec, 1 / at.scale), scaled(ba.bindvec, 1), tol, 1, "class distances");
    expectsame(scaled(bb.bincrit, 1), scaled(ba.bincrit, 1), tol, 1, "critical values");
    expectsame(scaled(bb.binNvec, 1), scaled(ba.binNvec, 1), 0, 0, "pairs");
    expectsame(scaled(bb.binvar, 1), scaled(ba.binvar, 1), tol, 1e-3, "variance of I");
}

INSTANTIATE_TEST_SUITE_P(Sweep, SpatialShiftScale, ::testing::ValuesIn(places()));

} // namespace
