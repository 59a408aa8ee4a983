// Autoassociation of nominal sequences: chi-square p values and the exhaustive test without
// repetitions, against the worked values and a brute-force enumeration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/analyses/timeseries/seriesvalues.h"
#include "analyses/timeseries/autoassoc.h"

namespace {

const double NAS = MISSING;

TEST(Autoassoc, WorkedSequenceAndUndefinedValues) {
    Tautoassoc r;
    autoassoc(seriesof({1, 1, 2, 2}), 4, 2, r);
    EXPECT_NEAR(r.expected, 1.0 / 3, 1e-12);
    EXPECT_EQ(r.cvec[1], 1.0);
    EXPECT_NEAR(r.cvec[2], 2.0 / 3, 1e-12);
    // chi2 = 1.375; R: pchisq(1.375, 1, lower.tail = FALSE)
    EXPECT_NEAR(r.pvec[2], 0.2409546687, 1e-7);

    // Lags 1 and 3 have no complete pair: no association and no p.
    autoassoc(seriesof({1, NAS, 2, NAS, 1, NAS, 2, NAS}), 8, 4, r);
    EXPECT_EQ(r.cvec[2], MISSING);
    EXPECT_EQ(r.pvec[2], MISSING);
    EXPECT_EQ(r.cvec[4], MISSING);
    EXPECT_EQ(r.cvec[3], 0.0); // 1-2, 2-1 at lag 2
    EXPECT_NE(r.pvec[3], MISSING);

    // All states different: E = 0, so no p at any lag; the associations stay.
    autoassoc(seriesof({4, 1, 3, 2}), 4, 2, r);
    EXPECT_EQ(r.expected, 0.0);
    EXPECT_EQ(r.cvec[1], 1.0);
    EXPECT_EQ(r.cvec[2], 0.0);
    EXPECT_EQ(r.pvec[1], MISSING);
    EXPECT_EQ(r.pvec[2], MISSING);
}

// The exhaustive p values by listing every distinct arrangement (missing as a state of its own).
std::vector<double> bruteforce(const TarrayD& vec, int n, int cn, const TarrayD& observed, double& total) {
    std::vector<double> s(vec.begin() + 1, vec.begin() + n + 1);
    std::sort(s.begin(), s.end());
    std::vector<double> hits(static_cast<size_t>(cn) + 1, 0);
    total = 0;
    do {
        bool repeat = false;
        for (int j = 1; j < n && !repeat; ++j)
            repeat = s[static_cast<size_t>(j)] == s[static_cast<size_t>(j) - 1];
        if (repeat)
            continue;
        total += 1;
        for (int k = 0; k < cn; ++k) {
            int P = 0, M = 0;
            for (int j = 0; j + k < n; ++j)
                if (s[static_cast<size_t>(j)] != MISSING && s[static_cast<size_t>(j + k)] != MISSING) {
                    ++P;
                    M += s[static_cast<size_t>(j)] == s[static_cast<size_t>(j + k)];
                }
            if (P > 0 && static_cast<double>(M) / P >= observed[static_cast<size_t>(k) + 1])
                hits[static_cast<size_t>(k) + 1] += 1;
        }
    } while (std::next_permutation(s.begin(), s.end()));
    return hits;
}

TEST(Autoassoc, ExhaustiveTestWithoutRepetitions) {
    Tautoassoc r;
    autoassoc(seriesof({1, 1, 2, 2}), 4, 2, r);
    ASSERT_TRUE(norep_perm(seriesof({1, 1, 2, 2}), 4, 2, r));
    EXPECT_EQ(r.totperm, 2); // 1 2 1 2 and 2 1 2 1
    EXPECT_EQ(r.pvec[1], 1.0);
    EXPECT_EQ(r.pvec[2], 0.0);
    EXPECT_NEAR(r.cvec[2], 2.0 / 3, 1e-12); // the associations stay

    const TarrayD seqs[] = {
        seriesof({1, 2, 2, 3, 1, 3, 2, 1, 2}),
        seriesof({1, 2, NAS, 3, 1, 3, 2, NAS, 2, 1}), // a missing value takes part as a state of its own
        seriesof({5, 5, 5, 7, 7, 9, 9, 9, 5, 7}),
    };
    for (const TarrayD& seq : seqs) {
        const int n = static_cast<int>(seq.size()) - 1, cn = n / 2;
        autoassoc(seq, n, cn, r);
        ASSERT_TRUE(norep_perm(seq, n, cn, r));
        double total = 0;
        const std::vector<double> hits = bruteforce(seq, n, cn, r.cvec, total);
        ASSERT_GT(total, 0);
        EXPECT_EQ(r.totperm, total) << n;
        for (int k = 1; k <= cn; ++k)
            EXPECT_NEAR(r.pvec[static_cast<size_t>(k)], hits[static_cast<size_t>(k)] / total, 1e-12) << n << " " << k;
    }
}

TEST(Autoassoc, EnumerationAsksTheCancelProbe) {
    TarrayD seq{0.0};
    for (int j = 0; j < 30; ++j)
        seq.push_back(j % 3 + (j % 7 == 0));
    Tautoassoc r;
    autoassoc(seq, 30, 15, r);
    int asked = 0;
    EXPECT_FALSE(norep_perm(seq, 30, 15, r, [&] { return ++asked >= 3; }));
    EXPECT_EQ(asked, 3);
}

} // namespace
