// Arlequin project files: the line parts, the profile keys, samples and the allele columns, and
// damaged files through the main window.
#include <gtest/gtest.h>

#include "app/formats/arlequinfile.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

Tstagedread readarlequin(const QByteArray& content) { return stagedread(readarlequinFile, content, "p.arp"); }

// NbSamples stays 2 whatever samples are passed in. Projects with a single sample are still
// expected to read without error, so that number does not decide how many samples are taken.
QByteArray project(const QByteArray& profile, const QByteArray& samples) {
    return "[Profile]\n  Title=\"test\"\n  NbSamples=2\n" + profile + "\n[Data]\n[[Samples]]\n" + samples +
           "\n[[Structure]]\n  StructureName=\"x\"\n";
}

TEST(ArlequinRead, LineParts) {
    qsizetype pos = -1;
    EXPECT_EQ(arltoken("DataType=DNA", pos), "DataType");
    // The position returned is where the token ended, here the index of "=". endline goes on from
    // there: it skips the separator, cuts a "#" comment and trims the rest.
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(endline("DataType=DNA", pos), "DNA");
    EXPECT_EQ(arltoken("ind1\t1 A C # note", pos), "ind1");
    EXPECT_EQ(endline("ind1\t1 A C # note", pos), "1 A C");
    EXPECT_EQ(arltoken("[Data]", pos), "[Data]");
    EXPECT_EQ(pos, 6);
    // Only the first "=" after the position is a separator. The second one belongs to the value
    // and stays, while the trailing blank goes.
    EXPECT_EQ(endline("key =  = x ", 3), "= x");
}

TEST(ArlequinRead, SamplesGiveGroups) {
    const Tstagedread r =
        readarlequin(project("  DataType=STANDARD\n", "SampleName=\"a\"\nSampleSize=3\nSampleData={\n"
                                                      "i1 1 A C G\ni2 1 A C C\ni3 1 T C G\n}\n"
                                                      "SampleName=\"b\"\nSampleSize=2\nSampleData= {\nj1 1 A A A\n"
                                                      "j2 2 C C ?\n}\n"));
    ASSERT_EQ(r.result, 0);
    // Individuals start at row 3, with the name in column 3, the sample's number counted from 0 in
    // column 4 and the alleles from column 5. The word after the name is a count and is not
    // stored: "j2 2 C C ?" gives C, C and ?.
    EXPECT_EQ(r.column(3, 3, 7), "i1|i2|i3|j1|j2");
    EXPECT_EQ(r.column(4, 3, 7), "0|0|0|1|1");
    EXPECT_EQ(r.row(3, 5, 7), "A|C|G");
    EXPECT_EQ(r.row(7, 5, 7), "C|C|?");
    EXPECT_EQ(r.row(1, 4, 6), "Group|-|-");
    EXPECT_EQ(r.grid().typepicture(4), "g_blue");
    EXPECT_EQ(r.grid().typepicture(5), "");
    EXPECT_EQ(r.row(2, 4, 6), "4|5|6");
    EXPECT_EQ(r.cell(29, 2), "29");
    EXPECT_EQ(r.grid().rowcount(), 102);
}

// With GenotypicData=1 an individual's second line is appended to the first rather than paired
// locus by locus: "ACG" and "T" give A, C, G, T. An empty profile splits at white space.
TEST(ArlequinRead, SeparatorsGenotypesMissingDataAndComments) {
    struct Case {
        const char* profile;
        const char* individuals;
        const char* cells;
    } cases[] = {
        {"LocusSeparator=WHITESPACE", "ind1 1 A C G\n", "A|C|G||"},
        {"LocusSeparator=NONE", "ind1 1 acg\n", "A|C|G||"},
        {"", "ind1 1 A C G # a comment\n", "A|C|G||"},
        {"MissingData='-'", "ind1 1 A - G\n", "A|?|G||"},
        {"MissingData=-", "ind1 1 A ? -\n", "A|?|-||"}, // too short: "?" stays the missing mark
        {"GenotypicData=1", "ind1 1 A C\n     C T\n", "A|C|C|T|"},
        {"GenotypicData=1\nLocusSeparator=NONE", "ind1 1 ACG\n  T\n", "A|C|G|T|"},
        {"", "ind1 1\n", "||||"}, // a count word alone gives no alleles
    };
    for (const Case& c : cases) {
        const Tstagedread r =
            readarlequin(project(c.profile, QByteArray("SampleSize=1\nSampleData={\n") + c.individuals + "}\n"));
        ASSERT_EQ(r.result, 0) << c.profile;
        // Five cells are compared although at most four are filled, so an allele too many would
        // show up too.
        EXPECT_EQ(r.row(3, 5, 9), c.cells) << c.profile << c.individuals;
    }
}

TEST(ArlequinRead, FrequenciesAndWideLoci) {
    const Tstagedread f =
        readarlequin(project("DataType=FREQUENCY", "SampleSize=2\nSampleData={\nh1 0.25\nh2 12 # n\n}\n"));
    ASSERT_EQ(f.result, 0);
    // For FREQUENCY data the word after the name is the value itself, not a count, so it is stored
    // in column 5.
    EXPECT_EQ(f.column(5, 3, 4), "0.25|12");
    EXPECT_EQ(f.column(4, 3, 4), "0|0");

    QByteArray alleles;
    for (int m = 0; m < 40; ++m)
        alleles += " A";
    const Tstagedread w = readarlequin(
        project("GenotypicData=1", "SampleSize=1\nSampleData={\ni 1" + alleles + "\n" + alleles + "\n}\n"));
    ASSERT_EQ(w.result, 0);
    // Two lines of 40 alleles make 80, in columns 5 to 84. The count includes column 0, which
    // gives 85.
    EXPECT_EQ(w.grid().colcount(), 85);
    EXPECT_EQ(w.row(2, 83, 84), "83|84");
    EXPECT_EQ(w.cell(84, 3), "A");
    EXPECT_EQ(w.cell(84, 1), "-");
}

TEST(ArlequinRead, ProfileWithoutDataAndBadNumbers) {
    // A profile alone is a valid file: the group heading is written and row 3 keeps its default
    // name "1", although no individual was read.
    const Tstagedread r = readarlequin("[Profile]\nDataType=DNA\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.cell(4, 1), "Group");
    EXPECT_EQ(r.cell(3, 3), "1");
    EXPECT_EQ(readarlequin(project("", "SampleSize=two\n")).error, "'two' is not a valid integer value");
    EXPECT_EQ(readarlequin(project("GenotypicData=yes", "")).error, "'yes' is not a valid integer value");
    // Without a separator each letter is an allele with its own column, so this one line asks for
    // 200000 columns and must end in the size message.
    QByteArray huge = "[Profile]\nLocusSeparator=NONE\n[Data]\n[[Samples]]\nSampleSize=1\nSampleData={\ni 1 ";
    huge += QByteArray(200000, 'A') + "\n}\n";
    EXPECT_TRUE(readarlequin(huge).error.startsWith("The file is too large to open"));
}

class ArlequinFiles : public FileMutationTest {};

TEST_F(ArlequinFiles, HiddenAndDamagedFiles) {
    const QByteArray base =
        project("GenotypicData=1\nMissingData='?'", "SampleSize=2\nSampleData={\na 1 A C\n  C ?\nb 1 G T\n  T T\n}\n"
                                                    "SampleSize=1\nSampleData={\nc 1 A A\n  A A\n}\n");
    // The leading dot makes this a hidden file on Unix systems, and it must open like another.
    ASSERT_EQ(open(base, ".arp", "base", ".hidden.arp"), Topenoutcome::Taken);
    const Tdocument& d = form->document();
    // Row 5 is the third individual, the only one of the second sample, hence group "1".
    EXPECT_EQ(d.cell(3, 5), "c");
    EXPECT_EQ(d.cell(4, 5), "1");
    EXPECT_EQ(d.cell(8, 3), "?");
    // The outcome of a single damaged file is left open here. The counters at the end ask that
    // some files were accepted and that some were refused or sent onward.
    const auto check = [&](const QByteArray& m, const std::string& what) { open(m, ".arp", what); };
    truncations(base, 5, check);
    replacements(base, 5, QByteArray("x\n =#[", 6), check);
    randomedits(base, 100, 41, "9 \n=[", check);
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused + sentonward, 0);
}

} // namespace
