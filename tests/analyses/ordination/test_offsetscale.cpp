// Discriminant analysis, principal components and two-block partial least squares give the same
// eigenvalues, shares, coefficients and classifications for data shifted by up to 1e8 or
// rescaled by 1e-6 and 1e6 (and discriminant analysis also at 1e-5, where a fixed threshold
// dropped every axis).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/ordination/ca.h"
#include "analyses/ordination/discrim.h"
#include "analyses/ordination/pca.h"
#include "analyses/ordination/pls.h"
#include "analyses/ordination/rda.h"
#include "numlib/random.h"
#include "tests/support/numlibtesting.h"
#include "tests/support/offsetscale.h"
#include "tests/support/pcadata.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

// Three groups of 12 rows in three variables, the group means apart by about one deviation.
TarrayDD discrimdata() {
    TarrayDD x = offsetscale::Tsweepdata(41).matrix(36, 3);
    for (size_t i = 1; i <= 36; ++i) {
        const double g = double((i - 1) / 12);
        x[i][1] = std::round((x[i][1] + 0.9 * g) * 1e4) / 1e4;
        x[i][2] = std::round((x[i][2] - 0.6 * g * g + 0.4 * x[i][1]) * 1e4) / 1e4;
    }
    return x;
}
TarrayI discrimgroups() {
    TarrayI g(37, 0);
    for (int i = 1; i <= 36; ++i)
        g[size_t(i)] = (i - 1) / 12 + 1;
    return g;
}

// Coefficients and scores up to the sign of each axis: each axis is turned so that its first
// coefficient is positive.
Tshownlist showndiscrim(const TarrayDD& data) {
    TarrayDD x = data;
    discrim::Tcvaresult res;
    const int status = discrim::cva(x, 36, 3, discrimgroups(), 3, res);
    Tshownlist s;
    s.add("status", status).add("degenerate", res.degenerate);
    s.addall("eig", res.eig, 2).addall("percent", res.percent, 2);
    for (int k = 1; k <= 2; ++k) {
        const double sign = res.CV[1][size_t(k)] < 0 ? -1 : 1;
        for (int l = 1; l <= 3; ++l)
            s.add("CV" + std::to_string(l) + std::to_string(k), sign * res.CV[size_t(l)][size_t(k)], -1);
        for (int i = 1; i <= 36; i += 5)
            s.add("score" + std::to_string(i) + std::to_string(k), sign * res.CVscores[size_t(i)][size_t(k)], 0, 1);
    }
    for (int i = 1; i <= 36; ++i)
        s.add("class" + std::to_string(i), res.classified[size_t(i)]).add("jack", res.jackknifed[size_t(i)]);
    return s;
}

Tshownlist shownpca(const TarrayDD& data, bool correlation) {
    std::vector<std::vector<double>> rows;
    for (size_t i = 1; i < data.size(); ++i)
        rows.emplace_back(data[i].begin() + 1, data[i].end());
    const TmyarrayP block = pcablock(rows);
    pca::Tpcaoptions o;
    o.correlation = correlation;
    pca::Tpcaresult r;
    const pca::Tpcastatus status = pca::pcacompute(*block, 0, o, r, nullptr);
    Tshownlist s;
    s.add("status", static_cast<int>(status)).addall("eig", r.d, 4, correlation ? 0 : 2);
    for (size_t j = 1; j <= 4; ++j)
        for (size_t c = 1; c <= 2; ++c)
            s.add("V" + std::to_string(j) + std::to_string(c), r.V[j][c], 0, 1);
    return s;
}

Tshownlist shownpls(const TarrayDD& data) {
    pls::Tplsresult r;
    const pls::Tplsstatus status = pls::plscompute(data, 25, 2, 2, false, 0, r);
    Tshownlist s;
    s.add("status", static_cast<int>(status)).addall("D", r.D, 2, 2).add("sqcovar", r.sqcovar);
    return s;
}

TarrayDD fourcolumns(uint32_t seed) {
    TarrayDD x = offsetscale::Tsweepdata(seed).matrix(25, 4);
    for (size_t i = 1; i <= 25; ++i)
        x[i][3] = std::round((x[i][3] + 0.7 * x[i][1] - 0.3 * x[i][2]) * 1e4) / 1e4;
    return x;
}

class OrdinationOffsetScale : public NumlibTest, public ::testing::WithParamInterface<Tmove> {};

TEST_P(OrdinationOffsetScale, Discriminant) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, discrimdata(), {1}, showndiscrim);
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_P(OrdinationOffsetScale, PrincipalComponentsAndPls) {
    const Tmove& m = GetParam();
    for (bool correlation : {false, true})
        offsetscale::expectmoved(m, fourcolumns(42), {1}, [&](const TarrayDD& d) { return shownpca(d, correlation); });
    offsetscale::expectmoved(m, fourcolumns(43), {1}, shownpls);
}

// Redundancy analysis of three responses on two explanatory variables (both blocks moved): the
// eigenvalues in the squared unit, R², F and the permutation p.
TEST_P(OrdinationOffsetScale, Redundancy) {
    const Tmove& m = GetParam();
    TarrayDD data = offsetscale::Tsweepdata(45).matrix(20, 5);
    for (size_t i = 1; i <= 20; ++i)
        for (size_t j = 3; j <= 5; ++j)
            data[i][j] = std::round((data[i][j] + 0.6 * data[i][1] - 0.3 * double(j) * data[i][2]) * 1e4) / 1e4;
    offsetscale::expectmoved(m, data, {1, 1, 2}, [](const TarrayDD& a) {
        constrained::Tcounts counts;
        counts.M = 2;
        counts.P = 3;
        counts.N = 20;
        TarrayDD X = makematrix(20, 2), Y = makematrix(20, 3);
        for (size_t i = 1; i <= 20; ++i) {
            X[i] = {0, a[i][1], a[i][2]};
            Y[i] = {0, a[i][3], a[i][4], a[i][5]};
        }
        setseed(-2);
        rda::Trdaresult r;
        const rda::Tstatus status = rda::rdacompute(counts, X, Y, TarrayDD(1), r, [](int) { return true; });
        Tshownlist s;
        s.add("status", static_cast<int>(status)).addall("d", r.d, 2, 2).addall("dnon", r.dnon, 3, 2);
        s.add("R2", r.R2).add("R2adj", r.R2adj).add("F", r.Fstat).add("p", r.p).addall("corr", r.corr, 2);
        return s;
    });
}

// Correspondence analysis of a table of counts: the same shares and coordinates for the table in
// other units (the offsets would change its proportions).
TEST_P(OrdinationOffsetScale, CorrespondenceInOtherUnits) {
    const Tmove& m = GetParam();
    if (m.offset != 0)
        return;
    TarrayDD counts = offsetscale::Tsweepdata(44).matrix(8, 5, 0, 3);
    for (size_t i = 1; i <= 8; ++i)
        for (size_t j = 1; j <= 5; ++j)
            counts[i][j] = std::round(std::fabs(counts[i][j]) + double(i * j % 4));
    offsetscale::expectmoved(m, counts, {1}, [](const TarrayDD& a) {
        double T = 0;
        TarrayD r, c;
        ca::Tcaresult res;
        Tshownlist s;
        s.addtext("rows", ca::rowmasses(a, 8, 5, T, r)).addtext("columns", ca::columnmasses(a, 8, 5, T, c));
        s.add("ok", ca::decompose(a, 8, 5, T, r, c, false, res)).add("inertia", res.inertia);
        for (int k = 1; k <= 3; ++k) {
            s.add("share" + std::to_string(k), ca::share(res, k));
            const double sign = res.F[1][size_t(k)] < 0 ? -1 : 1;
            for (int i = 1; i <= 8; ++i)
                s.add("F" + std::to_string(i) + std::to_string(k), sign * res.F[size_t(i)][size_t(k)], 0, 1);
        }
        return s;
    });
}

std::vector<Tmove> ordinationmoves() {
    std::vector<Tmove> m = offsetscale::moves();
    m.push_back({"scale1em5", 0, 1e-5, 1e-9});
    return m;
}

INSTANTIATE_TEST_SUITE_P(Sweep, OrdinationOffsetScale, ::testing::ValuesIn(ordinationmoves()), offsetscale::movename);

class DiscrimDegenerate : public NumlibTest {};

// A variable constant within every group is still dropped at every scale (its eigenvalue of W is
// rounding); rows that all equal their group means leave no direction at all: no axes.
TEST_F(DiscrimDegenerate, DroppedAxesAndNoAxesAtEveryScale) {
    for (double scale : {1e-6, 1.0, 1e6}) {
        SCOPED_TRACE(scale);
        TarrayDD x = discrimdata();
        for (size_t i = 1; i <= 36; ++i)
            for (size_t j = 1; j <= 3; ++j)
                x[i][j] *= scale;
        for (size_t i = 1; i <= 36; ++i)
            x[i][3] = scale * double((i - 1) / 12);
        discrim::Tcvaresult res;
        messages.clear();
        EXPECT_EQ(discrim::cva(x, 36, 3, discrimgroups(), 3, res), discrim::cvaclassfailed);
        EXPECT_FALSE(res.degenerate);
        EXPECT_GT(res.eig[1], 0);

        TarrayDD same = makematrix(36, 3);
        for (size_t i = 1; i <= 36; ++i)
            for (size_t j = 1; j <= 3; ++j)
                same[i][j] = scale * double(((i - 1) / 12 + 1) * j);
        messages.clear();
        EXPECT_EQ(discrim::cva(same, 36, 3, discrimgroups(), 3, res), discrim::cvaclassfailed);
        EXPECT_TRUE(res.degenerate);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "Degenerate input matrix for eigenanalysis - aborting");
    }
}

} // namespace
