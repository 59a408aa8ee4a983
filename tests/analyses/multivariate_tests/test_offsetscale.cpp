// MANOVA with its pairwise Hotelling tests, Box's M, multivariate normality, the Mantel test and
// one-way PERMANOVA on Euclidean distances give the same statistics for data shifted by up to 1e8
// or rescaled by 1e-6 and 1e6.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/multivariate_tests/boxm.h"
#include "analyses/multivariate_tests/cluster.h"
#include "analyses/multivariate_tests/kmeans.h"
#include "analyses/multivariate_tests/manova.h"
#include "analyses/multivariate_tests/mantel.h"
#include "analyses/multivariate_tests/multinorm.h"
#include "analyses/multivariate_tests/permanova.h"
#include "numlib/distanceindex.h"
#include "numlib/distances.h"
#include "numlib/random.h"
#include "tests/support/numlibtesting.h"
#include "tests/support/offsetscale.h"
#include "tests/support/pcadata.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

// Three groups of 10 rows in three correlated variables.
TarrayDD groupeddata() {
    TarrayDD x = offsetscale::Tsweepdata(51).matrix(30, 3);
    for (size_t i = 1; i <= 30; ++i) {
        // The integer division comes before the conversion, so g is 0 for rows 1-10, 1 for rows
        // 11-20 and 2 for rows 21-30.
        const double g = double((i - 1) / 10);
        x[i][1] = std::round((x[i][1] + 0.8 * g) * 1e4) / 1e4;
        // Column 1 is read after its group shift, so half of that shift, 0.5 * 0.8 g = 0.4 g,
        // comes along and the term -0.4 g cancels it. Column 2 thus follows column 1 but, up to
        // rounding, adds no group shift of its own.
        x[i][2] = std::round((x[i][2] + 0.5 * x[i][1] - 0.4 * g) * 1e4) / 1e4;
    }
    return x;
}
TarrayI groupsof30() {
    // Element 0 is a filler that keeps the indices 1-based, hence 31 elements for 30 rows. Row 10
    // falls in group 1, row 11 in group 2 and row 30 in group 3.
    TarrayI g(31, 0);
    for (int i = 1; i <= 30; ++i)
        g[size_t(i)] = (i - 1) / 10 + 1;
    return g;
}

Tshownlist shownmanova(const TarrayDD& x) {
    Tmanovasetup setup;
    Tshownlist s;
    s.addtext("refusal", manovasetup(x, 30, 3, groupsof30(), 3, setup));
    // The tests work on what manovasetup puts into setup, so this call has to come first.
    const Tmanovaresult r = manovatests(setup, 0);
    s.add("lambda", r.lambda).add("F", r.F).addp("pW", r.pW).add("pillai", r.pillai).add("Fp", r.Fp);
    // The 2 is the number of eigenvalues to compare, not a power of the unit: three groups allow
    // at most 3 - 1 = 2 that differ from zero.
    s.addp("pV", r.pV).addall("eval", setup.eval, 2);
    for (size_t i = 1; i <= 3; ++i)
        for (size_t j = i + 1; j <= 3; ++j)
            s.add("D2" + std::to_string(i) + std::to_string(j), r.d2arr[i][j])
                .addp("hotp" + std::to_string(i) + std::to_string(j), r.hotparr[i][j]);
    return s;
}

Tshownlist shownboxm(const TarrayDD& x) {
    // Reseeding inside the function gives every call the same random state, so the runs on
    // original and moved data can be compared number by number.
    setseed(-2);
    const Tboxmresult r = boxm(x, 30, 3, groupsof30(), 3, 0);
    Tshownlist s;
    s.addtext("error", r.error).add("M", r.M).add("F", r.F).addp("p", r.p);
    return s;
}

Tshownlist shownmultinorm(const TarrayDD& x) {
    const Tmultinormresult r = multinormtests(x, 30, 3, nullptr, 0);
    Tshownlist s;
    s.addtext("error", r.error).add("b1p", r.b1p).add("A", r.A).addp("pA", r.pA).add("Ac", r.Ac);
    s.add("b2p", r.b2p).add("z", r.z).addp("pz", r.pz).add("Ep", r.Ep).addp("pEp", r.pEp);
    return s;
}

// The Mantel test of the Euclidean distances of columns 1-2 and of column 3 (standardised).
Tshownlist shownmantel(const TarrayDD& x) {
    TarrayDD a = makematrix(30, 2), b = makematrix(30, 1), da, db;
    for (size_t i = 1; i <= 30; ++i) {
        a[i][1] = x[i][1];
        a[i][2] = x[i][2];
        // Mixing in 0.6 of column 1 ties the second distance matrix to the first. A constant added
        // to a column moves all 30 values of b equally, so their distances stand; a common factor
        // multiplies them.
        b[i][1] = x[i][3] + 0.6 * x[i][1];
    }
    int err = 0;
    eucliddist(a, da, 30, 2, err);
    eucliddist(b, db, 30, 1, err);
    mantel::standardize(da, 30);
    mantel::standardize(db, 30);
    // p comes from random permutations and agrees between two calls only if both draw the same
    // ones, so the seed is set right before the test.
    setseed(-2);
    const mantel::Tresult r = mantel::manteltest(da, db, nullptr, 30, 999, 1);
    Tshownlist s;
    s.add("R", r.R).add("p", r.p);
    return s;
}

Tshownlist shownpermanova(const TarrayDD& x) {
    std::vector<std::vector<double>> rows;
    std::vector<int> groups;
    for (size_t i = 1; i <= 30; ++i) {
        // Drops the filler at index 0, since pcablock gets plain vectors that start at 0.
        rows.emplace_back(x[i].begin() + 1, x[i].end());
        groups.push_back(int(i - 1) / 10 + 1);
    }
    const TmyarrayP a = pcablock(rows, groups);
    Tindexoptions o;
    setseed(-2);
    const permanova::Toneway r = permanova::onewaytest(*a, EUCLIDEANINDEX, o, 999, false, {}, 1);
    Tshownlist s;
    // SSE is a sum of squared distances and follows the unit squared: data times 1e-6 give SSE
    // times 1e-12. F and p are ratios and have no unit.
    s.addtext("error", r.error).add("F", r.F).add("SSE", r.SSE, 2).add("p", r.p);
    return s;
}

// NumlibTest already brings in the googletest base class, so the parameter is added through
// WithParamInterface; TestWithParam would bring in that base a second time.
class MultivariateOffsetScale : public NumlibTest, public ::testing::WithParamInterface<Tmove> {};

TEST_P(MultivariateOffsetScale, ManovaBoxMNormality) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, groupeddata(), {1}, shownmanova);
    offsetscale::expectmoved(m, groupeddata(), {1}, shownboxm);
    offsetscale::expectmoved(m, groupeddata(), {1}, shownmultinorm);
}

TEST_P(MultivariateOffsetScale, MantelAndPermanova) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, groupeddata(), {1}, shownmantel);
    offsetscale::expectmoved(m, groupeddata(), {1}, shownpermanova);
}

TEST_P(MultivariateOffsetScale, KmeansFromMovedCentres) {
    // Lloyd's iterations from the first row of each group, moved with the data: the same clusters.
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, groupeddata(), {1}, [](const TarrayDD& x) {
        TarrayDD C = makematrix(3, 3);
        // Rows 1, 11 and 21 of the data passed in, so the starting centres move with the data.
        // Their fixed order also keeps the cluster numbers comparable between runs.
        for (size_t g = 1; g <= 3; ++g)
            C[g] = x[10 * (g - 1) + 1];
        TarrayI cluster;
        kmeanslloyd(x, 30, 3, 3, C, cluster);
        Tshownlist s;
        for (size_t i = 1; i <= 30; ++i)
            s.add("cluster" + std::to_string(i), cluster[i]);
        return s;
    });
}

// The levels of a tree in depth-first order, left before right.
void treelevels(const clustertree::nodetype* node, Tshownlist& s, int power) {
    // A node without a left child counts as a leaf and adds no level; a null root adds nothing at
    // all.
    if (!node || !node->left)
        return;
    s.add("level", node->level, power, 1e-3);
    treelevels(node->left.get(), s, power);
    treelevels(node->right.get(), s, power);
}

TEST_P(MultivariateOffsetScale, ClusteringOnEuclideanDistances) {
    // Paired-group, single-linkage and Ward joiners: the same merges, levels in the data's unit.
    using namespace clustertree;
    const Tmove& m = GetParam();
    for (Tjoiner joiner : {Tjoiner::pairedgroup, Tjoiner::singlelinkage, Tjoiner::ward}) {
        SCOPED_TRACE(static_cast<int>(joiner));
        offsetscale::expectmoved(m, groupeddata(), {1}, [&](const TarrayDD& x) {
            TarrayDD Z;
            int err = 0, clevel = 0;
            // Ward's joiner gets the data x itself and leaves Z empty; the other two joiners need
            // the distances in Z.
            if (joiner != Tjoiner::ward)
                indexsimilarity(EUCLIDEANINDEX, x, Z, 30, 3, err);
            nodetypeP root = buildtree(joiner, Tconstraint::none, Z, x, 3, makeleaves(30, {}, {}, {}, 0), err, clevel);
            Tshownlist s;
            s.add("err", err);
            treelevels(root.get(), s, 1);
            // Receives the second result of cophenetic. In the chain below the left-hand call runs
            // before the next add reads r, an order that C++ guarantees from C++17 on. Ward is
            // left out because its Z is empty.
            double r = 0;
            if (joiner != Tjoiner::ward && root)
                s.add("cophenetic", cophenetic(Z, 30, root.get(), r)).add("r", r);
            return s;
        });
    }
}

INSTANTIATE_TEST_SUITE_P(Sweep, MultivariateOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

} // namespace
