// Genetic sequence statistics against ape and on the edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "analyses/multivariate_tests/genestat.h"

namespace {

// Sequences as letters (A, T, C, G; '-' a gap; digits 5-9 codes of their own).
TarrayDD sequences(const std::vector<std::string>& s) {
    TarrayDD x = makematrix(static_cast<int>(s.size()), static_cast<int>(s[0].size()));
    for (size_t i = 0; i < s.size(); ++i)
        for (size_t k = 0; k < s[i].size(); ++k) {
            const char c = s[i][k];
            x[i + 1][k + 1] = c == 'A' ? 1 : c == 'T' ? 2 : c == 'C' ? 3 : c == 'G' ? 4 : c == '-' ? MISSING : c - '0';
        }
    return x;
}

Tgenestat stats(const std::vector<std::string>& s) {
    return genestat(sequences(s), static_cast<int>(s.size()), static_cast<int>(s[0].size()));
}

} // namespace

TEST(Genestat, MatchesApe) {
    const Tgenestat s = stats({"ATCGGATCCAGT", "ATCGAATCC-GT", "GTTGAACCCAGA", "ATCCGAT-CAGT"});
    // ape 5.7 dist.dna(x, model, pairwise.deletion = TRUE): means of "raw" and "JC69", max of
    // "JC69", means of "TS" and "TV" divided by the compared sites of each pair.
    EXPECT_NEAR(s.p, 0.28459595959596, 1e-12);
    EXPECT_NEAR(s.meand, 0.417760726127588, 1e-12);
    EXPECT_NEAR(s.maxd, 0.974462238097695, 1e-12);
    EXPECT_NEAR(s.P, 0.193434343434343, 1e-12);
    EXPECT_NEAR(s.Q, 0.0911616161616162, 1e-12);
    EXPECT_NEAR(s.R, 2.1218836565097, 1e-11);
    EXPECT_EQ(s.L, 12);
    EXPECT_EQ(s.polymorphic, 8);
    EXPECT_DOUBLE_EQ(s.gap, 0.5);
    EXPECT_DOUBLE_EQ(s.A, 13.0 / 4);
}

TEST(Genestat, EdgeCases) {
    struct Case {
        std::vector<std::string> seqs;
        int polymorphic;
        double p, P, Q;
        bool pairs, jc, r;
    } cases[] = {
        // Identical sequences: nothing differs, R undefined (mean Q is 0).
        {{"ATCGATCGAT", "ATCGATCGAT"}, 0, 0, 0, 0, true, true, false},
        // A <-> G at one of ten sites.
        {{"ATCGATCGAT", "GTCGATCGAT"}, 1, 0.1, 0.1, 0, true, true, false},
        // A gap opposite a base: polymorphic, but left out of the pair (9 sites compared).
        {{"ATCGATCGAT", "-TCGATCGAC"}, 2, 1.0 / 9, 1.0 / 9, 0, true, true, false},
        // A code other than 1-4 differs from any base as a transversion.
        {{"ATCGATCGAT", "7TCGATCGAT"}, 1, 0.1, 0, 0.1, true, true, true},
        // One sequence: no pair.
        {{"ATCG"}, 0, 0, 0, 0, false, false, false},
        // No common site: the pair is left out, so there is no pair average.
        {{"AT--", "--CG"}, 4, 0, 0, 0, false, false, false},
        // p >= 0.75 makes Jukes-Cantor undefined.
        {{"AAAA", "TTTG"}, 4, 1, 0.25, 0.75, true, false, true},
    };
    for (const Case& c : cases) {
        const Tgenestat s = stats(c.seqs);
        const std::string at = c.seqs.size() > 1 ? c.seqs[1] : c.seqs[0];
        EXPECT_EQ(s.polymorphic, c.polymorphic) << at;
        EXPECT_EQ(s.pairs, c.pairs) << at;
        EXPECT_EQ(s.jcdefined, c.jc) << at;
        EXPECT_EQ(s.rdefined, c.r) << at;
        EXPECT_NEAR(s.p, c.p, 1e-15) << at;
        EXPECT_NEAR(s.P, c.P, 1e-15) << at;
        EXPECT_NEAR(s.Q, c.Q, 1e-15) << at;
    }
    const Tgenestat ag = stats({"ATCGATCGAT", "GTCGATCGAT"});
    EXPECT_NEAR(ag.meand, 0.1073, 5e-5);
    EXPECT_DOUBLE_EQ(ag.meand, -0.75 * std::log(1 - 0.4 / 3));
    EXPECT_DOUBLE_EQ(ag.maxd, ag.meand);
}
