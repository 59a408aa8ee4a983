// Distances between aligned nucleotide sequences.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "numlib/distances.h"
#include "numlib/seqdistances.h"
#include "tests/numlib/distancetesting.h"

using namespace distancetesting;

namespace {

// Short name so that missing cells stand out from the codes 1 to 4 in the tables below.
constexpr double M = MISSING;

// Sequences from letters with the grid's coding A 1, T 2, U 2, C 3, G 4; a gap is missing.
TarrayDD sequences(const std::vector<std::string>& seqs) {
    // One inner vector per sequence and one value per letter. Sequences must have equal length,
    // because the tests pass a single column count for all rows.
    Rows rows;
    for (const std::string& s : seqs) {
        std::vector<double> row;
        // T and U share code 2, so DNA and RNA spellings compare equal. The letters are matched in
        // upper case only: a lower-case letter becomes missing, just as '-' does.
        for (char ch : s)
            row.push_back(ch == 'A' ? 1 : ch == 'T' || ch == 'U' ? 2 : ch == 'C' ? 3 : ch == 'G' ? 4 : M);
        rows.push_back(row);
    }
    return matrix(rows);
}

// Five sequences of 14 columns. The gaps sit in column 3 of the third and column 11 of the fourth,
// so pairs are compared over different numbers of columns: 14 for sequences 1 and 2, 13 for 1 and
// 3, 12 for 3 and 4. Changing a letter invalidates the expected values in the tests below.
const std::vector<std::string> alignment = {"ACGTACGTACGTAA", "ACGTTCGAACGTGA", "AC-TACCTAGGTAA", "GCGTACGTAC-TAT",
                                            "ACATACGTTCGAAA"};

} // namespace

// Values from R 4.2.2 ape 5.7-1 dist.dna(pairwise.deletion = TRUE) on the alignment above.
TEST(SequenceDistances, AgreeWithApe) {
    struct Case {
        const char* name;
        Distfn fn;
        Rows want;
    };
    // Sequences 1 and 2 differ in 3 of 14 columns, hence 0.214; 1 and 3 in 2 of the 13 columns
    // left by the gap, hence 0.154. Pairs 1-3 and 1-4 both have 2 differences in 13, so raw and
    // JC69 cannot tell them apart. K80 does: the first pair has two transversions, the second one
    // transition (A/G) and one transversion (A/T).
    const std::vector<Case> cases = {
        {"raw",
         hammingdist,
         {{0, 0.21428571428571427, 0.15384615384615385, 0.15384615384615385, 0.21428571428571427},
          {0.21428571428571427, 0, 0.38461538461538464, 0.38461538461538464, 0.42857142857142855},
          {0.15384615384615385, 0.38461538461538464, 0, 0.33333333333333331, 0.30769230769230771},
          {0.15384615384615385, 0.38461538461538464, 0.33333333333333331, 0, 0.38461538461538464},
          {0.21428571428571427, 0.42857142857142855, 0.30769230769230771, 0.38461538461538464, 0}}},
        {"JC69",
         jukescantordist,
         {{0, 0.25235417746590966, 0.17218083123337519, 0.17218083123337519, 0.25235417746590966},
          {0.25235417746590966, 0, 0.53934200022240464, 0.53934200022240464, 0.6354733952904027},
          {0.17218083123337519, 0.53934200022240464, 0, 0.44083999867658918, 0.39605057265037263},
          {0.17218083123337519, 0.53934200022240464, 0.44083999867658918, 0, 0.53934200022240464},
          {0.25235417746590966, 0.6354733952904027, 0.39605057265037263, 0.53934200022240464, 0}}},
        {"K80",
         kimuradist,
         {{0, 0.25235417746590966, 0.17545823736291241, 0.1729456533995371, 0.25235417746590966},
          {0.25235417746590966, 0, 0.54839746545997092, 0.54135474621829682, 0.63547339529040259},
          {0.17545823736291241, 0.54839746545997092, 0, 0.4427850455063298, 0.42274025131951781},
          {0.1729456533995371, 0.54135474621829682, 0.4427850455063298, 0, 0.54135474621829682},
          {0.25235417746590966, 0.63547339529040259, 0.42274025131951781, 0.54135474621829682, 0}}},
    };
    const TarrayDD data = sequences(alignment);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TarrayDD d;
        int err = 0;
        // The arguments after the matrices are the number of sequences, the number of columns, the
        // error flag and the quiet flag.
        c.fn(data, d, 5, 14, err, false);
        EXPECT_EQ(err, 0);
        expectmatrix(d, c.want, 1e-13);
    }
}

// ape's T92 takes the GC content of the whole alignment, ours that of each pair: on alignments of
// two sequences they agree (R 4.2.2 ape 5.7-1 dist.dna(model = "T92")).
TEST(SequenceDistances, TamuraAgreesWithApeOnPairs) {
    struct Case {
        int other;
        double want;
    };
    // The field other counts from 0 in alignment, while d counts from 1. Both pairs have one
    // transition and two transversions in 14 columns, so their different distances come from the
    // GC content alone: 13 of 28 letters for the first pair, 11 of 28 for the second.
    for (const Case& c : {Case{1, 0.2524354695984995}, Case{4, 0.25310569285711743}}) {
        const TarrayDD data = sequences({alignment[0], alignment[static_cast<size_t>(c.other)]});
        TarrayDD d;
        int err = 0;
        tamuradist(data, d, 2, 14, err, false);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(d[1][2], c.want, 1e-13);
        EXPECT_NEAR(d[2][1], c.want, 1e-13);
        EXPECT_EQ(d[1][1], 0);
    }
}

// Tajima and Nei's (1984) distance has no ape twin; the value is the published formula evaluated
// directly in R 4.2.2 for the first two sequences.
TEST(SequenceDistances, TajimaNei) {
    const TarrayDD data = sequences({alignment[0], alignment[1]});
    TarrayDD d;
    int err = 0;
    tajimaneidist(data, d, 2, 14, err, false);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(d[1][2], 0.28003726002177004, 1e-13);
    EXPECT_EQ(d[2][2], 0);
    // The similarity is the distance with its sign changed. Reading d[2][1] here also covers the
    // other triangle.
    tajimaneisim(data, d, 2, 14, err, false);
    EXPECT_NEAR(d[2][1], -0.28003726002177004, 1e-13);
}

TEST(SequenceDistances, WorkedCases) {
    // One difference in four columns, A against G, which is a transition: p = P = 0.25 and Q = 0.
    // Jukes-Cantor then takes the logarithm of 1 - 4p/3 = 2/3, and Kimura that of 1 - 2P - Q =
    // 0.5, its second logarithm being zero.
    const TarrayDD data = matrix({{1, 1, 1, 1}, {1, 1, 1, 4}});
    TarrayDD d;
    int err = 0;
    hammingdist(data, d, 2, 4, err, true);
    EXPECT_DOUBLE_EQ(d[1][2], 0.25);
    jukescantordist(data, d, 2, 4, err, true);
    EXPECT_DOUBLE_EQ(d[1][2], -0.75 * std::log(2.0 / 3));
    kimuradist(data, d, 2, 4, err, true);
    EXPECT_DOUBLE_EQ(d[1][2], -0.5 * std::log(0.5));
    kimurasim(data, d, 2, 4, err, true);
    EXPECT_DOUBLE_EQ(d[1][2], 0.5 * std::log(0.5));
    hammingsim(data, d, 2, 4, err, true);
    EXPECT_DOUBLE_EQ(d[2][1], -0.25);
    EXPECT_EQ(err, 0);
    // Kimura past saturation (P = 0.5): 1, no failure.
    kimuradist(matrix({{1, 2}, {4, 3}}), d, 2, 2, err, false);
    EXPECT_EQ(d[1][2], 1);
    EXPECT_EQ(err, 0);
    // Kimura does not count a difference whose first value is no nucleotide code; the other way
    // round it is a transversion (Q = 0.25).
    kimuradist(matrix({{5, 1, 1, 1}, {1, 1, 1, 1}}), d, 2, 4, err, false);
    EXPECT_EQ(d[1][2], 0);
    // The two triangles differ for this input, so one cannot be filled by copying the other.
    EXPECT_DOUBLE_EQ(d[2][1], -0.5 * std::log(1 - 0.25) - 0.25 * std::log(1 - 2 * 0.25));
}

TEST(SequenceDistances, Failures) {
    struct Case {
        const char* name;
        Distfn fn;
        Rows data;
        bool quiet;
        std::string message; // empty: quiet failure
        // Kept apart from message because an empty message goes with both a quiet failure and a
        // success.
        bool fails;
    };
    // Each column has a value in only one of the two rows, so no column is left to compare.
    const Rows nocommon = {{1, M}, {M, 3}};
    // Code 5 lies outside the nucleotide codes. The largest proportion of differences between
    // these rows is 2/3, below 0.75, so Jukes-Cantor stays defined and can be expected to succeed.
    const Rows code5 = {{1, 2, 3, 4}, {1, 2, 3, 5}, {M, 2, 2, 2}};
    // Jukes-Cantor at p = 0.75 would need the logarithm of 1 - 4p/3 = 0, and its message is
    // expected even with quiet set. In the Tajima-Nei case of an absent nucleotide, code 4 occurs
    // in neither row.
    const std::vector<Case> cases = {
        {"hamming without common column", hammingdist, nocommon, false, NOCOMMONVALUESMSG, true},
        {"hamming quiet", hammingdist, nocommon, true, "", true},
        {"jukes-cantor without common column", jukescantordist, nocommon, false, NOCOMMONVALUESMSG, true},
        {"kimura without common column", kimuradist, nocommon, false, NOCOMMONVALUESMSG, true},
        {"tajima-nei without common column", tajimaneidist, nocommon, false, NOCOMMONVALUESMSG, true},
        {"tamura without common column", tamuradist, nocommon, false, NOCOMMONVALUESMSG, true},
        {"jukes-cantor p = 0.75, quiet",
         jukescantordist,
         {{1, 1, 1, 1}, {1, 2, 3, 4}},
         true,
         "Undefined Jukes-Cantor distance (p>0.75)",
         true},
        {"tajima-nei code 5", tajimaneidist, code5, false, "Matrix contains unknown sequence codes", true},
        {"tamura code 5 quiet", tamuradist, code5, true, "", true},
        {"tamura code 5", tamuradist, code5, false, "Matrix contains unknown sequence codes", true},
        {"hamming accepts code 5", hammingdist, code5, false, "", false},
        {"jukes-cantor accepts code 5", jukescantordist, code5, false, "", false},
        {"tamura without G or C",
         tamuradist,
         {{1, 2, 1, 2}, {1, 1, 2, 2}},
         false,
         "No C or G in data - Tamura can not be computed",
         true},
        {"tajima-nei nucleotide absent",
         tajimaneidist,
         {{1, 2, 3, 1}, {1, 2, 3, 3}},
         false,
         "Matrix contains row with missing nucleotides",
         true},
        {"tajima-nei p/b >= 1",
         tajimaneidist,
         {{1, 2, 3, 4}, {2, 1, 4, 3}},
         false,
         "Undefined Tajima-Nei distance (p/b>1)",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew before each call, so that seen holds the messages of this case alone.
        Messages messages;
        TarrayDD d;
        int err = 0;
        const int ncols = static_cast<int>(c.data[0].size());
        c.fn(matrix(c.data), d, static_cast<int>(c.data.size()), ncols, err, c.quiet);
        EXPECT_EQ(err, c.fails ? 1 : 0);
        // Comparing whole vectors also checks the count: a reported failure gives exactly one
        // message, even if more than one pair could fail.
        EXPECT_EQ(messages.seen, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

TEST(SequenceDistances, FailedSimilarityIsNotConverted) {
    Messages messages;
    TarrayDD d;
    int err = 0;
    // Row 3 shares no column with row 1: the first pairs keep their distances.
    jukescantorsim(matrix({{1, 1, M}, {1, 4, M}, {M, M, 2}}), d, 3, 3, err, true);
    EXPECT_EQ(err, 1);
    // Rows 1 and 2 share two columns and differ in one, so p = 0.5. The positive value shows that
    // the change of sign was left out after the failure; a successful call would give the
    // negative.
    EXPECT_DOUBLE_EQ(d[1][2], -0.75 * std::log(1 - 4 * 0.5 / 3));
}
