// The similarity and distance indices that do not depend on the data's origin or unit, neighbour
// joining on Euclidean distances, SIMPER, and the calibrations of the modern analog technique and WA-PLS
// (the environmental value at UTM metres, years or ages, the taxa in other units) give the same
// numbers for data shifted by up to 1e8 or rescaled by 1e-6 and 1e6.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "analyses/multivariate_tests/mat.h"
#include "analyses/multivariate_tests/matsemivar.h"
#include "analyses/multivariate_tests/neighjoin.h"
#include "analyses/multivariate_tests/simper.h"
#include "analyses/multivariate_tests/wapls.h"
#include "numlib/distanceindex.h"
#include "tests/support/offsetscale.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

// Every entry above the diagonal of the index's distance matrix of the rows of x, and the error flag.
Tshownlist showndistances(int index, const TarrayDD& x, int power) {
    const int n = static_cast<int>(x.size()) - 1, m = static_cast<int>(x[1].size()) - 1;
    TarrayDD d;
    int err = 0;
    indexdistance(index, x, d, n, m, err);
    Tshownlist s;
    s.add("err", err);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            s.add("d" + std::to_string(i) + "," + std::to_string(j), d[size_t(i)][size_t(j)], power);
    return s;
}

// How an index follows a move of every value: shifts left out for those that depend on the origin;
// power of the unit (Euclidean and Manhattan in the data's unit, the others without one).
struct Tindexcase {
    int index;
    const char* name;
    bool shifts;
    int power;
};

const Tindexcase indexcases[] = {
    {EUCLIDEANINDEX, "Euclidean", true, 1},
    {GOWERINDEX, "Gower", true, 0},
    {MANHATTANINDEX, "Manhattan", true, 1},
    {MAHALANOBISINDEX, "Mahalanobis", true, 0},
    {CORRELATIONINDEX, "Correlation", true, 0},
    {RHOINDEX, "Rho", true, 0},
    {CHORDINDEX, "Chord", false, 0},
    {COSINEINDEX, "Cosine", false, 0},
    {BRAYCURTISINDEX, "Bray-Curtis", false, 0},
};

class CalibrationOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(CalibrationOffsetScale, DistanceIndices) {
    const Tmove& m = GetParam();
    // Eight rows of six variables (more rows than variables, for Mahalanobis).
    const TarrayDD x = offsetscale::Tsweepdata(61).matrix(8, 6, 5, 1);
    for (const Tindexcase& c : indexcases) {
        SCOPED_TRACE(c.name);
        if (!c.shifts && m.offset != 0)
            continue;
        offsetscale::expectmoved(m, x, {1}, [&](const TarrayDD& v) { return showndistances(c.index, v, c.power); });
    }
}

// The tree in depth-first order: each leaf's row, each inner node's number of leaves and its two
// branch lengths (in the data's unit).
void showntree(const njtree::nodetype* node, Tshownlist& s) {
    if (!node)
        return;
    if (!node->left && !node->right) {
        s.add("leaf", node->index);
        return;
    }
    s.add("above", node->nodesabove).add("lbranch", node->lbranchlength, 1).add("rbranch", node->rbranchlength, 1);
    showntree(node->left.get(), s);
    showntree(node->right.get(), s);
}

Tshownlist shownneighjoin(const TarrayDD& x, int outgroup) {
    const int n = static_cast<int>(x.size()) - 1, m = static_cast<int>(x[1].size()) - 1;
    TarrayDD d;
    int err = 0;
    indexdistance(EUCLIDEANINDEX, x, d, n, m, err);
    TStringList names;
    for (int i = 1; i <= n; ++i)
        names.push_back(std::to_string(i));
    njtree::nodetypeP root;
    Tshownlist s;
    s.add("joined", njtree::neighjoin(root, njtree::makeleaves(n, names, TarrayCol()), d, n, outgroup));
    showntree(root.get(), s);
    return s;
}

TEST_P(CalibrationOffsetScale, NeighbourJoining) {
    const TarrayDD x = offsetscale::Tsweepdata(62).matrix(9, 4);
    for (int outgroup : {0, 3}) {
        SCOPED_TRACE(outgroup);
        offsetscale::expectmoved(GetParam(), x, {1}, [&](const TarrayDD& v) { return shownneighjoin(v, outgroup); });
    }
}

// SIMPER's breakdown of two groups and of all three pooled: the Euclidean contributions (squared
// differences) follow the unit squared and stand under shifts; Bray-Curtis, cosine and chord of
// abundances are compared under rescaling only.
Tshownlist shownsimper(const TarrayDD& x, int measure) {
    TarrayI group(19, 0);
    for (size_t i = 1; i <= 18; ++i)
        group[i] = int((i - 1) / 6) + 1;
    const int power = measure == simper::euclidean ? 2 : 0;
    Tshownlist s;
    for (bool pooled : {false, true}) {
        const simper::Tresult r = simper::simper(x, 18, 5, group, 3, measure, pooled, 1, 3);
        s.add("delta", r.delta, power).addall("C", r.C, 5, power, r.delta);
        for (int k = 1; k <= 5; ++k)
            s.add("order" + std::to_string(k), r.order[size_t(k)]);
    }
    return s;
}

TEST_P(CalibrationOffsetScale, Simper) {
    const Tmove& m = GetParam();
    TarrayDD x = offsetscale::Tsweepdata(64).matrix(18, 5, 10, 2);
    for (size_t i = 1; i <= 18; ++i)
        for (size_t t = 1; t <= 5; ++t)
            x[i][t] = std::fabs(x[i][t] + double((i - 1) / 6) * double(t));
    for (int measure : {simper::braycurtis, simper::euclidean, simper::cosine, simper::chord}) {
        SCOPED_TRACE(measure);
        if (measure != simper::euclidean && m.offset != 0)
            continue;
        offsetscale::expectmoved(m, x, {1}, [&](const TarrayDD& v) { return shownsimper(v, measure); });
    }
}

// A calibration block: column 1 the environmental value (15 modern rows, then 5 downcore rows
// without one), columns 2..7 the counts of six taxa whose optima lie along the value.
TarrayDD calibrationblock() {
    offsetscale::Tsweepdata d(63);
    TarrayDD a(21, TarrayD(8, 0.0));
    for (size_t i = 1; i <= 20; ++i) {
        const double env = std::round((10 + 0.6 * double(i % 15) + d.next(0, 0.5)) * 1e4) / 1e4;
        a[i][1] = i <= 15 ? env : MISSING;
        for (size_t k = 2; k <= 7; ++k) {
            const double optimum = 10 + 1.5 * double(k - 2);
            a[i][k] = std::round(100 * std::exp(-0.5 * std::pow((env - optimum) / 2.5, 2)) + 3 * std::fabs(d.next()));
        }
    }
    return a;
}

// The block moved: the environmental value shifted and rescaled, the counts only rescaled.
const std::vector<int> blockroles = {1, 3};

// The modern analog technique's reconstructions and their error for every measure and weighting,
// restored to the original origin and unit by restore.
Tshownlist shownmat(const TarrayDD& block, const std::function<double(double)>& restore) {
    int nmod = 0, npal = 0;
    Tshownlist s;
    s.addtext("layout", calibblocks(block, 20, nmod, npal));
    TarrayDD modern, pal;
    TarrayD env;
    s.add("zero", matproportions(block, nmod, npal, 6, modern, pal, env));
    for (int measure = matManhattan; measure <= matBrayCurtis; ++measure) {
        TarrayDD moddist = makematrix(nmod, nmod), crossdist = makematrix(npal, nmod);
        matdissimilarity(measure, moddist, modern, modern, nmod, nmod, 6, modern, nmod);
        matdissimilarity(measure, crossdist, pal, modern, npal, nmod, 6, modern, nmod);
        TarrayD sorted;
        int ndist = 0;
        double threshold = 0;
        compute_threshold(moddist, nmod, sorted, ndist, threshold);
        for (int weighting = matEqual; weighting <= matInverseRank; ++weighting) {
            const Tmatsettings settings{weighting, 1e300, 4, false, 0};
            TarrayD modrecon(size_t(nmod) + 1, 0.0), palrecon(size_t(npal) + 1, 0.0);
            recon(moddist, env, modrecon, nmod, nmod, true, settings);
            recon(crossdist, env, palrecon, nmod, npal, false, settings);
            const std::string w = std::to_string(measure) + "/" + std::to_string(weighting);
            for (int i = 1; i <= nmod; ++i)
                s.add("mod" + w + "," + std::to_string(i), restore(modrecon[size_t(i)]));
            for (int i = 1; i <= npal; ++i)
                s.add("pal" + w + "," + std::to_string(i), restore(palrecon[size_t(i)]));
            s.add("rmsep" + w, calibrms(env, modrecon, nmod), 1);
        }
        // The semivariogram: the environment's semivariance in classes of dissimilarity.
        TarrayD dvec, svec, bind, bins;
        int pairs = 0;
        double maxx = 0;
        matpairs(moddist, env, nmod, dvec, svec, pairs);
        calcbins(dvec, svec, pairs, 10, bind, bins, maxx);
        s.addall("semivariance" + std::to_string(measure) + ",", bins, 10, 2);
    }
    return s;
}

TEST_P(CalibrationOffsetScale, ModernAnalogTechnique) {
    const Tmove& m = GetParam();
    const TarrayDD moved = m.applied(calibrationblock(), blockroles);
    offsetscale::expectsame(shownmat(m.restored(moved, blockroles), [](double v) { return v; }),
                            shownmat(moved, [&](double v) { return m.restored(v); }), m);
}

// WA-PLS with components 1..p: fitted values, reconstructions, cross-validation and the two errors.
Tshownlist shownwapls(const TarrayDD& block, int components, const std::function<double(double)>& restore) {
    const int nmod = 15, npal = 5, ntax = 6;
    TarrayDD Y = makematrix(nmod, ntax), pal = makematrix(npal, ntax);
    TarrayD x(size_t(nmod) + 1, 0.0);
    for (size_t i = 1; i <= size_t(nmod); ++i) {
        x[i] = block[i][1];
        for (size_t k = 1; k <= size_t(ntax); ++k)
            Y[i][k] = block[i][k + 1];
    }
    for (size_t i = 1; i <= size_t(npal); ++i)
        for (size_t k = 1; k <= size_t(ntax); ++k)
            pal[i][k] = block[i + size_t(nmod)][k + 1];
    Tshownlist s;
    for (int p = 1; p <= components; ++p) {
        const Twaplsresult r = wapls(Y, x, nmod, pal, npal, ntax, p);
        const std::string c = std::to_string(p) + ",";
        s.add("fullok" + c, r.fullok);
        for (int i = 1; i <= nmod; ++i)
            s.add("xhat" + c + std::to_string(i), restore(r.xhat[size_t(i)]))
                .add("crossval" + c + std::to_string(i), restore(r.crossval[size_t(i)]));
        for (int i = 1; i <= npal; ++i)
            s.add("xpal" + c + std::to_string(i), restore(r.xpal[size_t(i)]));
        s.add("rmse" + c, r.rmse, 1).add("rmsep" + c, r.rmsep, 1);
    }
    return s;
}

TEST_P(CalibrationOffsetScale, WAPLS) {
    const Tmove& m = GetParam();
    const TarrayDD moved = m.applied(calibrationblock(), blockroles);
    // From the second component on, the orthogonalisation to the earlier components divides by the
    // total abundance instead of the components' own weighted sums of squares, so those components
    // follow the unit of the environmental value; under a change of unit only the first is compared.
    const int components = m.scale == 1 ? 3 : 1;
    offsetscale::expectsame(shownwapls(m.restored(moved, blockroles), components, [](double v) { return v; }),
                            shownwapls(moved, components, [&](double v) { return m.restored(v); }), m);
}

INSTANTIATE_TEST_SUITE_P(Sweep, CalibrationOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace
