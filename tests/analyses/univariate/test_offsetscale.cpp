// The analyses of variance, ANCOVA, intraclass correlation and the other univariate statistics that
// do not depend on the data's origin or unit give the same numbers for data shifted by up to 1e8
// or rescaled by 1e-6 and 1e6, and at offset 0 those of R.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyses/univariate/ancova.h"
#include "analyses/univariate/correlation.h"
#include "analyses/univariate/intraclass.h"
#include "analyses/univariate/normality.h"
#include "analyses/univariate/onesample.h"
#include "analyses/univariate/onewayanova.h"
#include "analyses/univariate/onewayrepmeas.h"
#include "analyses/univariate/survival.h"
#include "analyses/univariate/twosamplepaired.h"
#include "analyses/univariate/twowayanova.h"
#include "analyses/univariate/unisummary.h"
#include "numlib/stats.h"
#include "tests/support/offsetscale.h"

namespace {

using offsetscale::Tmove;
using offsetscale::Tshownlist;

void addline(Tshownlist& s, const std::string& name, const Tanovaline& l, bool tested) {
    s.add(name + ".ss", l.ss, 2).add(name + ".df", l.df);
    if (tested)
        s.add(name + ".F", l.F).addp(name + ".p", l.p);
}

// An ANOVA table: its refusal and its lines (name, line, whether it has F and p).
struct Tnamedline {
    const char* name;
    const Tanovaline& line;
    bool tested;
};
Tshownlist anovatable(const std::string& refusal, std::initializer_list<Tnamedline> lines) {
    Tshownlist s;
    s.addtext("refusal", refusal);
    for (const Tnamedline& l : lines)
        addline(s, l.name, l.line, l.tested);
    return s;
}

// A 6 x 4 block of normal values (rows and columns the two factors).
TarrayDD norepdata() { return offsetscale::Tsweepdata(11).matrix(6, 4); }

// 12 cases by 3 raters: a case effect (sd 2) and the raters' noise (sd 0.7), four decimals.
TarrayDD iccdata() {
    offsetscale::Tsweepdata d(12);
    TarrayDD x = d.matrix(12, 3, 0, 0.7);
    for (size_t i = 1; i <= 12; ++i) {
        const double c = d.next(0, 2);
        for (size_t j = 1; j <= 3; ++j)
            x[i][j] = std::round((x[i][j] + c) * 1e4) / 1e4;
    }
    return x;
}

// Two within-subject factors of two levels each, six subjects: rows ordered by A, B, subject.
struct Trepdesign {
    TarrayD x;
    TarrayI a{0}, b{0}, s{0};
    Trepdesign() {
        offsetscale::Tsweepdata d(13);
        x = d.column(24);
        for (int i = 0; i < 24; ++i) {
            a.push_back(i / 12 + 1);
            b.push_back(i / 6 % 2 + 1);
            s.push_back(i % 6 + 1);
            if (a.back() == 2)
                x[static_cast<size_t>(i + 1)] += 0.8;
        }
    }
};

// Three groups of 15 pairs, x ~ N(10, 2), y = 2 + 0.5 x + group effect + noise; the third group has
// a missing y.
TarrayDD ancovadata() {
    offsetscale::Tsweepdata d(14);
    TarrayDD arr = makematrix(15, 6);
    for (int g = 1; g <= 3; ++g)
        for (size_t i = 1; i <= 15; ++i) {
            const double x = d.next(10, 2);
            arr[i][size_t(2 * g - 1)] = x;
            arr[i][size_t(2 * g)] = std::round((2 + 0.5 * x + 0.4 * g + d.next(0, 0.5)) * 1e4) / 1e4;
        }
    arr[7][6] = MISSING;
    return arr;
}
const TarrayI ancovaNall = {0, 15, 15, 15};

Tshownlist shownnorep(const TarrayDD& x) {
    const Ttwowaynorep t = twowaynorep(x, 6, 4);
    return anovatable(
        t.refusal,
        {{"rows", t.rows, true}, {"columns", t.columns, true}, {"error", t.error, false}, {"total", t.total, false}});
}

Tshownlist shownicc(const TarrayDD& x) {
    const Tintraclass t = intraclass(x, 12, 3);
    Tshownlist s;
    s.addtext("refusal", t.refusal);
    s.add("raters.ss", t.raters.ss, 2).add("raters.F", t.raters.F).add("cases.ss", t.cases.ss, 2);
    s.add("cases.F", t.cases.F).add("within.ss", t.within.ss, 2).add("residual.ss", t.residual.ss, 2);
    s.add("total.ss", t.total.ss, 2);
    for (int i = 0; i < 6; ++i) {
        const std::string k = std::to_string(i);
        s.add("icc" + k, t.icc[i]).add("lower" + k, t.lower[i]).add("upper" + k, t.upper[i]);
    }
    return s;
}

Tshownlist shownrepmeas(const Trepdesign& d, const TarrayD& x) {
    const Ttwowayrepmeas t = twowayrepmeas(x, d.a, d.b, d.s, 24, 2, 2, 6);
    return anovatable(t.refusal, {{"A", t.A, true},
                                  {"B", t.B, true},
                                  {"AB", t.AB, true},
                                  {"AxS", t.AxS, false},
                                  {"BxS", t.BxS, false},
                                  {"AxBxS", t.AxBxS, false},
                                  {"total", t.total, false}});
}

Tshownlist shownancova(const TarrayDD& arr) {
    const Tancova t = ancova(arr, ancovaNall, 3);
    Tshownlist s;
    s.addtext("refusal", t.refusal);
    addline(s, "means", t.means, true);
    addline(s, "error", t.error, false);
    addline(s, "total", t.total, false);
    s.add("Fslopes", t.Fslopes).addp("pslopes", t.pslopes).add("bwg", t.bwg);
    s.addall("slope", t.slopes, 3);
    return s;
}

// The one-way and two-way ANOVAs with replication, the repeated-measures ANOVA, the correlation
// matrix, the normality tests and the one-sample t test: the rest of the sweep.
std::vector<TarrayD> onewaydata() {
    offsetscale::Tsweepdata d(15);
    return {d.column(8, 0), d.column(10, 0.7), d.column(9, 0.3)};
}

Tshownlist shownoneway(const std::vector<TarrayD>& samples) {
    const Tonewayanova t = onewayanova(samples);
    Tshownlist s;
    s.add("SSB", t.SSB, 2).add("SSW", t.SSW, 2).add("F", t.F).addp("p", t.p).add("omega2", t.omega2);
    s.add("vargroup", t.vargroup, 2).add("varerror", t.varerror, 2).add("icc", t.icc);
    s.add("levene", t.levene.means.F).addp("levenep", t.levene.means.p).add("levenemed", t.levene.medians.F);
    s.add("Fwelch", t.Fwelch).add("dfwelch", t.dfwelch).addp("pwelch", t.pwelch);
    for (size_t i = 1; i <= 3; ++i)
        for (size_t j = i + 1; j <= 3; ++j)
            s.add("tukeyQ" + std::to_string(i) + std::to_string(j), t.tukey.Q[i][j]);
    const Tkruskal k = kruskalwallis(samples);
    s.add("H", k.H).add("Hc", k.Hc).addp("kwp", k.p);
    return s;
}

Tshownlist showntwoway(const TarrayD& x, Ttwowaymodel model) {
    TarrayI a{0}, b{0};
    for (int i = 0; i < 24; ++i) {
        a.push_back(i / 8 + 1);
        b.push_back(model == Ttwowaymodel::nested ? i / 4 + 1 : i % 2 + 1);
    }
    const Ttwowayanova t = twowayanova(x, a, b, 24, model);
    Tshownlist s = anovatable(t.refusal, {{"A", t.A, true},
                                          {"B", t.B, true},
                                          {"AB", t.AB, true},
                                          {"within", t.within, false},
                                          {"total", t.total, false}});
    // The components of variance are differences of mean squares: compared on the scale of the
    // error mean square.
    s.add("varA", t.varA, 2, t.within.ms).add("varB", t.varB, 2, t.within.ms).add("varAB", t.varAB, 2, t.within.ms);
    return s;
}

Tshownlist shownrepanova(const TarrayDD& arr) {
    const Trepmeasanova t = repmeasanova(arr, 8, 3);
    Tshownlist s;
    s.add("SStreat", t.SStreat, 2).add("SSsubj", t.SSsubj, 2).add("SSerr", t.SSerr, 2).add("F", t.F).addp("p", t.p);
    return s;
}

Tshownlist showncorrelation(const TarrayDD& arr, Tcorrstatistic stat) {
    const Tcorrelationresult t = correlationmatrix(arr, 20, 3, stat, false);
    Tshownlist s;
    s.addtext("error", t.error);
    for (size_t i = 1; i <= 3; ++i)
        for (size_t j = 1; j < i; ++j)
            s.add("r" + std::to_string(i) + std::to_string(j), t.rvals[i][j])
                .addp("p" + std::to_string(i) + std::to_string(j), t.pvals[i][j]);
    return s;
}

Tshownlist shownnormality(const TarrayD& v) {
    const Tnormalityresult t = normalitytests(v, 0);
    Tshownlist s;
    s.add("w", t.w).addp("pw", t.pw).add("a2", t.a2).addp("pa2", t.pa2).add("l", t.l).add("jb", t.jb);
    return s;
}

class UnivariateOffsetScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(UnivariateOffsetScale, TwowayWithoutReplication) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, norepdata(), {1}, shownnorep);
}

TEST_P(UnivariateOffsetScale, Intraclass) {
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, iccdata(), {1}, shownicc);
}

TEST_P(UnivariateOffsetScale, TwowayRepeatedMeasures) {
    const Tmove& m = GetParam();
    const Trepdesign d;
    offsetscale::expectmoved(m, d.x, [&](const TarrayD& x) { return shownrepmeas(d, x); });
}

TEST_P(UnivariateOffsetScale, Ancova) {
    // x and y both moved (at the UTM position x by 5e5 and y by 6.5e6).
    const Tmove& m = GetParam();
    offsetscale::expectmoved(m, ancovadata(), {1, 2, 1, 2, 1, 2}, shownancova);
}

TEST_P(UnivariateOffsetScale, OtherAnovasCorrelationNormality) {
    const Tmove& m = GetParam();
    std::vector<TarrayD> samples, moved;
    for (const TarrayD& v : onewaydata()) {
        moved.push_back(m.applied(v));
        samples.push_back(m.restored(moved.back()));
    }
    offsetscale::expectsame(shownoneway(samples), shownoneway(moved), m);

    const TarrayD x = offsetscale::Tsweepdata(16).column(24);
    for (Ttwowaymodel model : {Ttwowaymodel::fixed, Ttwowaymodel::random, Ttwowaymodel::nested})
        offsetscale::expectmoved(m, x, [&](const TarrayD& w) { return showntwoway(w, model); });

    const TarrayDD rep = offsetscale::Tsweepdata(17).matrix(8, 3);
    offsetscale::expectmoved(m, rep, {1}, shownrepanova);
    offsetscale::expectmoved(m, rep, {1}, [](const TarrayDD& a) {
        const Tfriedman f = friedman(a, 8, 3);
        Tshownlist s;
        s.add("chi2", f.chi2).add("chi2c", f.chi2c).addp("p", f.p);
        return s;
    });

    TarrayDD corr = offsetscale::Tsweepdata(18).matrix(20, 3);
    for (size_t i = 1; i <= 20; ++i)
        corr[i][2] += 0.6 * corr[i][1];
    for (Tcorrstatistic stat :
         {Tcorrstatistic::pearson, Tcorrstatistic::partial, Tcorrstatistic::spearmanrs, Tcorrstatistic::kendall})
        offsetscale::expectmoved(m, corr, {1, 2, 1}, [&](const TarrayDD& a) { return showncorrelation(a, stat); });

    const TarrayD v = offsetscale::Tsweepdata(19).column(30);
    offsetscale::expectmoved(m, v, shownnormality);

    // The summary statistics of spread and shape.
    offsetscale::expectmoved(m, v, [](const TarrayD& w) {
        TarrayD sorted = w;
        heapsort(30, sorted);
        const Tunistats u = unistatistics(sorted);
        Tshownlist s;
        s.add("variance", u[urVariance], 2).add("stdev", u[urStdev], 1).add("stderr", u[urStderr], 1);
        // Shape statistics near 0 are compared on the scale of 1.
        s.add("skewness", u[urSkewness], 0, 1).add("kurtosis", u[urKurtosis], 0, 1);
        return s;
    });

    // The paired t test with its exact sign-flipping p (both columns moved alike).
    TarrayDD pairs = offsetscale::Tsweepdata(20).matrix(15, 2);
    for (size_t i = 1; i <= 15; ++i)
        pairs[i][2] = std::round((pairs[i][2] + 0.5 * pairs[i][1] + 0.3) * 1e4) / 1e4;
    offsetscale::expectmoved(m, pairs, {1}, [](const TarrayDD& a) {
        TarrayD x(16, 0.0), y(16, 0.0), d(16, 0.0);
        for (size_t i = 1; i <= 15; ++i) {
            x[i] = a[i][1];
            y[i] = a[i][2];
            d[i] = x[i] - y[i];
        }
        const Tpairedt t = pairedttest(x, y, d, 15);
        Tshownlist s;
        s.add("t", t.t).addp("p", t.p).add("h", t.h, 1).add("pexact", t.pexact);
        return s;
    });

    // The one-sample t test against a value moved with the data.
    const TarrayD mv = m.applied(v);
    const Tonesamplet t0 = onesamplettest(m.restored(mv), 30, 0.3), t1 = onesamplettest(mv, 30, m.applied(0.3));
    EXPECT_NEAR(t1.t, t0.t, m.tol * std::fabs(t0.t)) << m.name;
    const Tsinglecase c0 = singlecasetest(m.restored(mv), 30, 1.7), c1 = singlecasetest(mv, 30, m.applied(1.7));
    EXPECT_NEAR(c1.z, c0.z, m.tol * std::fabs(c0.z)) << m.name;
    EXPECT_NEAR(c1.t, c0.t, m.tol * std::fabs(c0.t)) << m.name;
}

INSTANTIATE_TEST_SUITE_P(Sweep, UnivariateOffsetScale, ::testing::ValuesIn(offsetscale::moves()),
                         offsetscale::movename);

// At offset 0 the four mended analyses give R's numbers on the sweep's data.
TEST(UnivariateOffsetScaleR, MatchR) {
    {
        // R 4.2 summary(aov(y ~ factor(row) + factor(col))).
        const Ttwowaynorep t = twowaynorep(norepdata(), 6, 4);
        ASSERT_TRUE(t.refusal.empty());
        EXPECT_NEAR(t.rows.F, 3.13222936956, 1e-6);
        EXPECT_NEAR(t.columns.F, 1.58396980204, 1e-6);
        EXPECT_NEAR(t.error.ss, 12.3744257833, 1e-6);
    }
    {
        // The intraclass correlations from the mean squares of R's aov (Shrout and Fleiss).
        const Tintraclass t = intraclass(iccdata(), 12, 3);
        ASSERT_TRUE(t.refusal.empty());
        EXPECT_NEAR(t.icc[0], 0.866238934014, 1e-9);
        EXPECT_NEAR(t.icc[2], 0.866444376316, 1e-9);
        EXPECT_NEAR(t.icc[4], 0.870455146728, 1e-9);
    }
    {
        // R 4.2 summary(aov(y ~ A * B + Error(subj / (A * B)))).
        const Trepdesign d;
        const Ttwowayrepmeas t = twowayrepmeas(d.x, d.a, d.b, d.s, 24, 2, 2, 6);
        EXPECT_NEAR(t.A.F, 3.55296847934, 1e-6);
        EXPECT_NEAR(t.B.F, 0.215450308242, 1e-6);
        EXPECT_NEAR(t.AB.F, 0.50333863688, 1e-6);
    }
    {
        // R 4.2 anova(lm(y ~ x + g)) and anova(lm(y ~ x + g), lm(y ~ x * g)).
        const Tancova t = ancova(ancovadata(), ancovaNall, 3);
        ASSERT_TRUE(t.refusal.empty());
        EXPECT_NEAR(t.means.F, 4.36473331447, 1e-6);
        EXPECT_NEAR(t.error.ss, 12.2140492085, 1e-8);
        EXPECT_NEAR(t.Fslopes, 0.402241826094, 1e-6);
    }
}

// A 10 m transect at a UTM northing, x = 9.9e6 + (0 .. 10), against R 4.2 lm on the same values.
TEST(UnivariateOffsetScaleR, AncovaOnATransect) {
    TarrayDD arr = ancovadata();
    for (size_t i = 1; i <= 15; ++i)
        for (size_t c : {1, 3, 5})
            arr[i][c] = 9.9e6 + std::round((arr[i][c] - 4) * 1e4 * 10 / 12) / 1e4;
    const Tancova t = ancova(arr, ancovaNall, 3);
    ASSERT_TRUE(t.refusal.empty());
    EXPECT_NEAR(t.error.ss, 12.2141405882, 1e-7);
    EXPECT_NEAR(t.means.F, 4.36463944054, 1e-6);
}

// Really degenerate data are still refused: exactly additive tables, points on one line, equal x.
TEST(UnivariateOffsetScaleR, DegenerateDataStillRefusedWhenMoved) {
    for (const Tmove& m : offsetscale::moves()) {
        TarrayDD add = makematrix(4, 3);
        for (int i = 1; i <= 4; ++i)
            for (int j = 1; j <= 3; ++j)
                add[size_t(i)][size_t(j)] = m.applied(0.1 * i + 0.25 * j);
        EXPECT_EQ(twowaynorep(add, 4, 3).refusal, "Zero error sum-of-squares, can not continue") << m.name;
        EXPECT_EQ(intraclass(add, 4, 3).refusal, "Zero error sum-of-squares, can not continue") << m.name;
        TarrayDD line = makematrix(3, 4);
        for (int i = 1; i <= 3; ++i) {
            line[size_t(i)][1] = m.applied(0.5 * i);
            line[size_t(i)][2] = m.applied(0.5 * i, 2);
            line[size_t(i)][3] = m.applied(0.5 * i);
            line[size_t(i)][4] = m.applied(0.3 * i * i, 2);
        }
        EXPECT_EQ(ancova(line, {0, 3, 3}, 2).refusal, "Group contains all equal y values") << m.name;
        for (int i = 1; i <= 3; ++i)
            line[size_t(i)][1] = m.applied(0.7);
        EXPECT_EQ(ancova(line, {0, 3, 3}, 2).refusal, "Group contains all equal x values") << m.name;
    }
}

} // namespace

namespace {

// Survival times of two groups in another unit (times start at 0, so they are only rescaled): the
// Kaplan-Meier steps keep their survival and follow the unit with their times, mean time and
// hazard; the three tests stay as they are. Times of one decimal, so that events tie.
Tshownlist shownsurvival(const std::vector<TarrayD>& times, const std::vector<TarrayD>& codes) {
    const Tsurvivalresult r = survivalanalysis(times, codes);
    Tshownlist s;
    s.addtext("error", r.error).add("tested", r.tested);
    for (const Tkaplanmeier& km : r.groups) {
        s.add("n", km.n).add("nt", km.nt).add("maxt", km.maxt, 1);
        s.addall("t", km.t, km.nt, 1).addall("S", km.S, km.nt).addall("D", km.D, km.nt);
        s.add("meantime", km.meantime, 1).add("hazard", km.hazard, -1);
    }
    for (const Tsurvivaltest* t : {&r.logrank, &r.wilcoxon, &r.taroneware})
        s.add("chi2", t->chi2).addp("p", t->p).add("failed", t->failed);
    return s;
}

class SurvivalScale : public ::testing::TestWithParam<Tmove> {};

TEST_P(SurvivalScale, SameCurvesAndTests) {
    const Tmove& m = GetParam();
    offsetscale::Tsweepdata d(81);
    std::vector<TarrayD> times(2, TarrayD(21, 0.0)), codes(2, TarrayD(21, 0.0)), moved = times;
    for (size_t g = 0; g < 2; ++g)
        for (size_t i = 1; i <= 20; ++i) {
            times[g][i] = std::round(10 * std::exp(0.5 * d.next() + 0.3 * double(g)) * 10) / 10;
            codes[g][i] = d.next() > -0.6 ? 1 : 0;
            moved[g][i] = m.applied(times[g][i], 3);
            times[g][i] = m.restored(moved[g][i], 3);
        }
    offsetscale::expectsame(shownsurvival(times, codes), shownsurvival(moved, codes), m);
}

std::vector<Tmove> rescalings() {
    std::vector<Tmove> r;
    for (const Tmove& m : offsetscale::moves())
        if (m.scale != 1)
            r.push_back(m);
    return r;
}

INSTANTIATE_TEST_SUITE_P(Sweep, SurvivalScale, ::testing::ValuesIn(rescalings()), offsetscale::movename);

} // namespace
