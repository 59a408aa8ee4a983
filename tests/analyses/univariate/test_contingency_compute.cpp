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
