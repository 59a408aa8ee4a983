#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analyses/univariate/contingency.h"
#include "analyses/univariate/fexact.h"
#include "analyses/univariate/proportions.h"
#include "numlib/random.h"

namespace {

using Rows = std::vector<std::vector<int32_t>>;

TarrayII contingencytable(const Rows& rows) {
    TarrayII t(rows.size() + 1, TarrayI(rows[0].size() + 1, 0));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            t[i + 1][j + 1] = rows[i][j];
    return t;
}

struct Fisherrun {
    double prt = -1, pre = -1;
    bool err = false, cancelled = false;
    std::string msg;
};

Fisherrun runfisher(const Rows& rows, const std::atomic<int32_t>* seconds = nullptr,
                    std::function<bool()> cancel = {}) {
    Tfexact fx;
    fx.seconds = seconds;
    fx.cancel = std::move(cancel);
    Fisherrun r;
    const auto nrow = static_cast<int32_t>(rows.size()), ncol = static_cast<int32_t>(rows[0].size());
    fx.fexact(nrow, ncol, contingencytable(rows), nrow, -1.0, 0.0, 0.0, r.prt, r.pre);
    r.err = fx.exact_err;
    r.cancelled = fx.cancelled;
    r.msg = fx.errmsg;
    return r;
}

// ln of the probability of a table given its margins.
double logprob(const Rows& t) {
    const size_t nr = t.size(), nc = t[0].size();
    std::vector<double> r(nr, 0), c(nc, 0);
    double n = 0, s = 0;
    for (size_t i = 0; i < nr; ++i)
        for (size_t j = 0; j < nc; ++j) {
            r[i] += t[i][j];
            c[j] += t[i][j];
            n += t[i][j];
            s -= std::lgamma(t[i][j] + 1.0);
        }
    for (double v : r)
        s += std::lgamma(v + 1);
    for (double v : c)
        s += std::lgamma(v + 1);
    return s - std::lgamma(n + 1);
}

// Fisher's p by listing every 3 x 3 table with the margins of t.
double fisherbyenumeration(const Rows& t) {
    int r[3], c[3];
    for (int i = 0; i < 3; ++i) {
        r[i] = t[i][0] + t[i][1] + t[i][2];
        c[i] = t[0][i] + t[1][i] + t[2][i];
    }
    const double obs = logprob(t);
    double p = 0;
    for (int a = 0; a <= std::min(r[0], c[0]); ++a)
        for (int b = 0; b <= std::min(r[0] - a, c[1]); ++b) {
            const int cc = r[0] - a - b;
            if (cc > c[2])
                continue;
            for (int d = 0; d <= std::min(r[1], c[0] - a); ++d)
                for (int e = 0; e <= std::min(r[1] - d, c[1] - b); ++e) {
                    const int f = r[1] - d - e;
                    const int g = c[0] - a - d, h = c[1] - b - e, k = c[2] - cc - f;
                    if (f < 0 || f > c[2] - cc || g < 0 || h < 0 || k < 0)
                        continue;
                    const Rows u{{a, b, cc}, {d, e, f}, {g, h, k}};
                    const double lp = logprob(u);
                    if (lp <= obs + 1e-7)
                        p += std::exp(lp);
                }
        }
    return p;
}

} // namespace

TEST(FisherExact, MatchesRAndEnumeration) {
    // R 4.2 fisher.test(O)$p.value.
    const struct {
        Rows t;
        double p;
    } cases[] = {
        {{{3, 1}, {1, 3}}, 0.4857142857},
        {{{1, 2, 1, 0}, {3, 3, 6, 1}, {10, 10, 14, 9}, {6, 7, 12, 11}}, 0.782684939}, // job satisfaction
        {{{12, 5, 7, 7}, {2, 9, 3, 4}, {8, 6, 10, 3}}, 0.0907377821},
        {{{2, 10, 15, 3, 19}, {5, 8, 29, 12, 17}}, 0.1056567649}, // total 120
        {{{1, 0, 2, 4, 0}, {3, 1, 1, 2, 5}, {0, 0, 3, 1, 2}, {0, 1, 1, 4, 2}}, 0.2270544004},
        {{{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}, 7.928579357e-06},
        {{{100, 200, 300}, {150, 250, 50}}, 2.172281034e-42}, // a 2 x 3 table with any total
        {{{0, 1, 2}, {1, 0, 3}, {4, 0, 0}, {1, 2, 0}}, 0.01569858713},
        {{{1, 2, 0, 3, 1, 1}, {0, 2, 1, 4, 0, 2}, {3, 1, 0, 1, 1, 1}, {0, 2, 2, 0, 1, 1}, {1, 3, 0, 0, 2, 1}},
         0.4204783728},
        // Empty rows and columns take no part.
        {{{2, 0, 7}, {0, 0, 0}, {1, 0, 9}}, 0.5820433437},
        {{{7, 1, 0, 1}, {0, 0, 1, 8}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 5}}, 9.544903878e-05},
        {{{0, 1}, {24, 0}, {0, 6}, {0, 0}, {1, 4}, {43, 6}, {0, 2}}, 5.091154883e-10},
    };
    for (const auto& c : cases) {
        const Fisherrun r = runfisher(c.t);
        ASSERT_FALSE(r.err) << r.msg;
        EXPECT_NEAR(r.pre, c.p, 1e-7 * c.p + 1e-12) << c.t.size() << " x " << c.t[0].size();
    }
    // The observed table's own probability: hypergeometric of [[3,1],[1,3]] = 16/70.
    EXPECT_NEAR(runfisher({{3, 1}, {1, 3}}).prt, 16.0 / 70.0, 1e-12);

    // Random 3 x 3 tables against the sum over every table with their margins.
    setplatformseed(35);
    for (int k = 0; k < 40; ++k) {
        Rows t(3, std::vector<int32_t>(3));
        for (auto& row : t)
            for (auto& v : row)
                v = platformrandomint(k % 2 ? 9 : 4);
        const Fisherrun r = runfisher(t);
        if (r.err) {
            EXPECT_EQ(r.msg, "Exact: All elements of table are zero");
            continue;
        }
        EXPECT_NEAR(r.pre, fisherbyenumeration(t), 1e-9) << k;
    }
}

TEST(FisherExact, RefusalsAndTimeOut) {
    const std::string toolarge = "Table too large for Fisher\u00B4s exact test";
    Rows big7x9(7, std::vector<int32_t>(9, 0));
    big7x9[0][0] = 1;
    const struct {
        Rows t;
        std::string msg;
    } cases[] = {
        {{{15, 15, 15, 16}, {15, 15, 15, 15}}, toolarge}, // 2 x 4 with total 121
        {big7x9, toolarge},
        {{{1}, {2}, {3}}, "Exact: NCOL must be greater than 1"},
        {{{0, 0}, {0, 0}}, "Exact: All elements of table are zero"},
        {{{1, -1}, {2, 3}}, "Exact: All elements of table must be positive"},
        {{{5000000, 5000000}, {1, 0}}, toolarge}, // beyond ten million counts
    };
    for (const auto& c : cases) {
        const Fisherrun r = runfisher(c.t);
        EXPECT_TRUE(r.err);
        EXPECT_EQ(r.msg, c.msg);
        EXPECT_EQ(r.pre, -1); // no p value
    }
    // 2 x 4 with total 120 is taken.
    EXPECT_FALSE(runfisher({{15, 15, 15, 15}, {15, 15, 15, 15}}).err);

    // The counter past 60 seconds ends the run at its first node; a cancel likewise.
    const Rows job{{1, 2, 1, 0}, {3, 3, 6, 1}, {10, 10, 14, 9}, {6, 7, 12, 11}};
    std::atomic<int32_t> seconds{61};
    Fisherrun r = runfisher(job, &seconds);
    EXPECT_TRUE(r.err);
    EXPECT_EQ(r.msg, "Fisher exact test timed out after 60 seconds");
    EXPECT_EQ(r.pre, -1);
    seconds = 60;
    EXPECT_FALSE(runfisher(job, &seconds).err);
    r = runfisher(job, nullptr, [] { return true; });
    EXPECT_TRUE(r.err);
    EXPECT_TRUE(r.cancelled);
}

TEST(ChiSquare, MatchesRWithResiduals) {
    const TarrayII t = contingencytable({{12, 5, 7, 7}, {2, 9, 3, 4}, {8, 6, 10, 3}});
    double chisq, df, p, v, c;
    cntab1(t, 3, 4, chisq, df, p, v, c);
    // R 4.2 chisq.test(O, correct = FALSE).
    EXPECT_NEAR(chisq, 11.43042406, 1e-7);
    EXPECT_EQ(df, 6);
    EXPECT_NEAR(p, 0.07595039537, 1e-6);
    EXPECT_NEAR(v, std::sqrt(11.43042406 / (76 * 2.0)), 1e-8);
    EXPECT_NEAR(c, std::sqrt(11.43042406 / (11.43042406 + 76)), 1e-8);
    // $expected, $residuals, $stdres at two cells each.
    const struct {
        int32_t item, i, j;
        double v;
    } cells[] = {{expectedvalues, 1, 1, 8.973684211},         {expectedvalues, 3, 4, 4.973684211},
                 {standardizedresiduals, 2, 2, 1.9587858753}, {standardizedresiduals, 3, 1, 0.06589129105},
                 {adjustedresiduals, 2, 1, -1.91002104678},   {adjustedresiduals, 3, 4, -1.2202765640},
                 {rawresiduals, 1, 1, 12 - 8.973684211}};
    for (const auto& cell : cells)
        EXPECT_NEAR(residualtable(t, 3, 4, cell.item)[cell.i][cell.j], cell.v, 1e-8) << cell.item;
}

TEST(ChiSquare, EdgeTables) {
    double chisq, df, p, v, c;
    // 2.9 enters as 2 (the caller truncates); an all-zero row counts neither in df nor in V.
    const TarrayII zerorow = contingencytable({{5, 3}, {0, 0}, {2, 6}});
    cntab1(zerorow, 3, 2, chisq, df, p, v, c);
    double chisq2, df2, p2, v2, c2;
    cntab1(contingencytable({{5, 3}, {2, 6}}), 2, 2, chisq2, df2, p2, v2, c2);
    EXPECT_EQ(df, 1);
    EXPECT_NEAR(chisq, chisq2, 1e-8);
    EXPECT_NEAR(v, v2, 1e-8);
    EXPECT_TRUE(std::isnan(residualtable(zerorow, 3, 2, standardizedresiduals)[2][1]));
    EXPECT_EQ(residualtable(zerorow, 3, 2, rawresiduals)[2][1], 0);
    int32_t ifault = 0;
    EXPECT_EQ(montecarl(zerorow, 3, 2, 99, chisq, ifault), -1);
    EXPECT_EQ(ifault, 3);
    // One row: nothing to test.
    const TarrayII onerow = contingencytable({{4, 5, 6}});
    cntab1(onerow, 1, 3, chisq, df, p, v, c);
    EXPECT_EQ(df, 0);
    EXPECT_EQ(p, 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(montecarl(onerow, 1, 3, 99, chisq, ifault), -1);
    EXPECT_EQ(ifault, 1);
    EXPECT_TRUE(std::isnan(residualtable(onerow, 1, 3, adjustedresiduals)[1][1]));
    // All zeros: nothing is defined.
    cntab1(contingencytable({{0, 0}, {0, 0}}), 2, 2, chisq, df, p, v, c);
    EXPECT_TRUE(std::isnan(chisq) && std::isnan(df) && std::isnan(p) && std::isnan(v) && std::isnan(c));
}

TEST(ChiSquare, MonteCarloPValues) {
    const TarrayII t = contingencytable({{12, 5, 7, 7}, {2, 9, 3, 4}, {8, 6, 10, 3}});
    double chisq, df, p, v, c;
    cntab1(t, 3, 4, chisq, df, p, v, c);
    setplatformseed(11);
    int32_t ifault = -1;
    // R 4.2 chisq.test(O, simulate.p.value = TRUE, B = 1e6): 0.07546; 4 standard errors.
    const double mc = montecarl(t, 3, 4, 9999, chisq, ifault);
    EXPECT_EQ(ifault, 0);
    EXPECT_NEAR(mc, 0.07546, 4 * std::sqrt(0.07546 * 0.92454 / 9999));
    EXPECT_EQ(montecarl(t, 3, 4, 0, chisq, ifault), 1.0);
    // A replicate equal to the observed table counts: [[1,0],[0,1]] has two tables, both with
    // chi-square 2 (up to rounding), so p = 1.
    const TarrayII tiny = contingencytable({{1, 0}, {0, 1}});
    cntab1(tiny, 2, 2, chisq, df, p, v, c);
    EXPECT_EQ(montecarl(tiny, 2, 2, 50, chisq, ifault), 1.0);
    // The goodness of fit: R 4.2 by formula, and chisq.test(o, p = e / sum(e), simulate.p.value =
    // TRUE, B = 99999) 0.5348 (R rescales the expected counts to the observed total, 100 here).
    const TarrayD o{0, 18, 25, 30, 27}, e{0, 20, 30, 25, 25};
    const Tgoodnessfit g = expectedchisq(o, e, 4);
    EXPECT_NEAR(g.chisq, 2.193333333, 1e-8);
    EXPECT_EQ(g.df, 3);
    EXPECT_NEAR(g.p, 0.5332626901, 1e-6);
    setplatformseed(12);
    EXPECT_NEAR(montecarl_exp(o, e, 4, 9999), 0.5348, 4 * std::sqrt(0.25 / 9999));
    // One row: no degree of freedom, p 1.
    const Tgoodnessfit one = expectedchisq(TarrayD{0, 3}, TarrayD{0, 5}, 1);
    EXPECT_EQ(one.df, 0);
    EXPECT_EQ(one.p, 1);
}

TEST(ChiSquare, GoodnessOfFitUsesTheSameRowsInReplicates) {
    // Expected counts below 1 take part in the observed statistic and in every replicate.
    const TarrayD o{0, 0, 10, 10}, e{0, 0.4, 9.8, 9.8};
    const double chisqobs = expectedchisq(o, e, 3).chisq;
    EXPECT_NEAR(chisqobs, 0.4 + 2 * 0.04 / 9.8, 1e-12);
    setplatformseed(5);
    // Every replicate adds at least 0.4 from row 1 and at least 2 x 0.2^2 / 9.8 from the others,
    // so each reaches the observed 0.408: p = 1. Leaving row 1 out of the replicates only would
    // give about 0.5.
    EXPECT_EQ(montecarl_exp(o, e, 3, 999), 1.0);
    // A row with expected 0 or below takes no part and is never drawn.
    const TarrayD o2{0, 3, 10, 10}, e2{0, 0, 10, 10};
    EXPECT_EQ(expectedchisq(o2, e2, 3).chisq, 0);
    EXPECT_TRUE(std::isnan(expectedresiduals(o2, e2, 3, standardizedresiduals)[1]));
    EXPECT_EQ(expectedresiduals(o2, e2, 3, rawresiduals)[1], 3);
}

TEST(Proportions, MantelCochranHaenszel) {
    // One table: the worked case; several: R 4.2 mantelhaen.test(array(x, c(2, 2, K))).
    Tmantelresult r = mantelcochran(TarrayD{0, 10, 5}, TarrayD{0, 20, 25}, 2);
    EXPECT_NEAR(r.S, 2.5, 1e-12);
    EXPECT_NEAR(r.V, 2.86017, 1e-5);
    EXPECT_NEAR(r.chi2, 1.3985, 5e-5);
    EXPECT_NEAR(r.p, 0.23697, 5e-6);
    EXPECT_NEAR(r.oddsratio, 2.5, 1e-12);
    r = mantelcochran(TarrayD{0, 10, 5, 3, 7, 12, 4}, TarrayD{0, 20, 25, 6, 2, 9, 11}, 6);
    EXPECT_NEAR(r.chi2, 1.136166729, 1e-8);
    EXPECT_NEAR(r.p, 0.2864637764, 1e-6);
    EXPECT_NEAR(r.oddsratio, 1.633333333, 1e-8);
    r = mantelcochran(TarrayD{0, 10, 5, 1, 2}, TarrayD{0, 20, 25, 0, 3}, 4);
    EXPECT_NEAR(r.chi2, 2.009536785, 1e-8);
    EXPECT_NEAR(r.oddsratio, 2.8, 1e-12);
    // Fractions are used as they are.
    r = mantelcochran(TarrayD{0, 2.5, 5}, TarrayD{0, 20, 25}, 2);
    EXPECT_NEAR(r.S, 2.5 - 22.5 * 7.5 / 52.5, 1e-12);
    // No variance (a zero margin), no odds-ratio denominator: NaN.
    r = mantelcochran(TarrayD{0, 10, 0}, TarrayD{0, 20, 0}, 2);
    EXPECT_TRUE(std::isnan(r.chi2) && std::isnan(r.p));
    EXPECT_TRUE(std::isnan(mantelcochran(TarrayD{0, 10, 5}, TarrayD{0, 0, 25}, 2).oddsratio));
}

TEST(Proportions, RiskAndOdds) {
    Triskoddsresult r = riskodds(10, 20, 5, 25);
    EXPECT_NEAR(r.rd, 1.0 / 3 - 1.0 / 6, 1e-12);
    EXPECT_NEAR(r.rr, 2, 1e-12);
    EXPECT_NEAR(r.oddsratio, 2.5, 1e-12);
    // By formula (R 4.2): SE of RD, of ln RR and ln OR.
    const double se = std::sqrt((1.0 / 6) * (5.0 / 6) / 30 + (1.0 / 3) * (2.0 / 3) / 30);
    EXPECT_NEAR(r.rdlow, r.rd - 1.96 * se, 1e-12);
    EXPECT_NEAR(r.zunpooled, r.rd / se, 1e-12);
    EXPECT_NEAR(r.zpooled, r.rd / std::sqrt(0.25 * 0.75 * (2.0 / 30)), 1e-12);
    EXPECT_NEAR(r.ppooled, 0.1360371, 1e-6); // 2 * pnorm(-1.490712)
    const double srr = std::sqrt(1.0 / 10 - 1.0 / 30 + 1.0 / 5 - 1.0 / 30);
    EXPECT_NEAR(r.rrhigh, 2 * std::exp(1.96 * srr), 1e-12);
    const double sor = std::sqrt(1.0 / 10 + 1.0 / 20 + 1.0 / 5 + 1.0 / 25);
    EXPECT_NEAR(r.orlow, 2.5 / std::exp(1.96 * sor), 1e-12);
    EXPECT_NEAR(r.orz, std::log(2.5) / sor, 1e-12);
    // A zero cell: the ratio lines it touches are undefined, the risk difference stays.
    r = riskodds(0, 20, 5, 25);
    EXPECT_EQ(r.rr, 0);
    EXPECT_TRUE(std::isnan(r.rrlow) && std::isnan(r.rrz) && std::isnan(r.rrp));
    EXPECT_TRUE(std::isnan(r.orz) && std::isnan(r.orhigh));
    EXPECT_TRUE(std::isfinite(r.zunpooled));
    // Both risks 0 or 1: no unpooled standard error.
    r = riskodds(10, 0, 0, 10);
    EXPECT_TRUE(std::isnan(r.zunpooled) && std::isnan(r.punpooled));
    EXPECT_TRUE(std::isnan(r.rr) && std::isnan(r.oddsratio));
}

TEST(Proportions, SingleAndExactIntervals) {
    Tproportionresult r = proportiontest(0.5, 10, 0.5);
    EXPECT_EQ(r.k, 5);
    EXPECT_EQ(r.z, 0);
    EXPECT_NEAR(r.p, 1, 1e-7);
    // R 4.2 binom.test(k, N)$conf.int.
    EXPECT_NEAR(r.exactlow, 0.1870860284, 1e-6);
    EXPECT_NEAR(r.exacthigh, 0.8129139716, 1e-6);
    double lo, hi;
    clopperpearson(3, 17, lo, hi);
    EXPECT_NEAR(lo, 0.03798506807, 1e-6);
    EXPECT_NEAR(hi, 0.43431787284, 1e-6);
    clopperpearson(0, 10, lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_NEAR(hi, 0.3084971078, 1e-6);
    clopperpearson(10, 10, lo, hi);
    EXPECT_EQ(hi, 1);
    // R 4.2 prop.test(3, 10, 0.5, correct = FALSE): X-squared 1.6 = z^2, p 0.2059032107.
    r = proportiontest(0.3, 10, 0.5);
    EXPECT_NEAR(r.z * r.z, 1.6, 1e-12);
    EXPECT_NEAR(r.p, 0.2059032107, 2e-7);
    // Halves go to the even count; the normal interval uses the typed proportion.
    EXPECT_EQ(proportiontest(0.25, 10, 0.5).k, 2);
    EXPECT_EQ(proportiontest(0.35, 10, 0.5).k, 4);
    r = proportiontest(0, 10, 0.5);
    EXPECT_EQ(r.exactlow, 0);
    EXPECT_EQ(r.normallow, 0);
    EXPECT_EQ(r.normalhigh, 0);
}
