// PHYLIP and FASTA sequence files: the readers on the format's cases, files of Biopython and ape,
// damaged files, and FASTA written by Save as and read back by us and by Biopython.
#include <gtest/gtest.h>

#include <QBuffer>

#include "app/formats/sequencefile.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

Tstagedread readphylip(const QByteArray& content) { return stagedread(readphylipfile, content, "s.phy"); }
Tstagedread readfasta(const QByteArray& content) { return stagedread(readfastafile, content, "s.fas"); }

TEST(PhylipRead, TaxaAndCharacters) {
    const Tstagedread r = readphylip("2 5 some words\nHomo sapi ACGTA\nPan       CC-TN  ignored\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().rowcount(), 5);
    EXPECT_EQ(r.grid().colcount(), 9);
    EXPECT_EQ(r.row(2, 4, 8), "1|2|3|4|5");
    EXPECT_EQ(r.row(1, 4, 8), "-|-|-|-|-");
    EXPECT_EQ(r.row(3, 1, 8), "Black|Dot|Homo sapi|A|C|G|T|A");
    EXPECT_EQ(r.row(4, 3, 8), "Pan|C|C|-|T|N");
}

TEST(PhylipRead, FileOfApe) {
    // ape's write.dna(format = "sequential", nbcol = -1, colsep = ""); see tests/data/formats.
    const Tstagedread r = readphylip(formatfixture("ape-seqs.phy"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.column(3, 3, 5), "taxon_one|t2|third");
    EXPECT_EQ(r.row(4, 4, 18), "A|C|G|T|T|C|G|T|A|C|-|T|A|A|C");
    EXPECT_EQ(r.row(5, 16, 18), "A|?|C");
    EXPECT_EQ(r.grid().colcount(), 19);
}

// The common layout with a blank after every ten bases: the blanks (and tabs) inside a taxon's
// sequence are no characters. Read by Biopython 1.80 (Bio.AlignIO.read(f, "phylip")) and by ape 5.7
// (read.dna(f, format = "sequential")), both giving the sequences written below. A taxon whose
// line then holds fewer characters than counted is refused, as any short taxon line is (the peers
// differ there: Biopython keeps the short sequence, ape fills it with a missing base).
TEST(PhylipRead, BlanksAndTabsBetweenBlocksOfTen) {
    const Tstagedread r = readphylip("3 25\n"
                                     "Alpha     ACGTACGTAC GTACGTACGT ACGTA\n"
                                     "Beta      AC-TACGTAC GTACGTNCGT ACGTT\n"
                                     "Gamma     ACGTACGTACGTACGTACGTACGTG\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().colcount(), 29);
    const char* const peer[] = {"ACGTACGTACGTACGTACGTACGTA", "AC-TACGTACGTACGTNCGTACGTT", "ACGTACGTACGTACGTACGTACGTG"};
    for (int i = 0; i < 3; ++i) {
        QString got;
        for (int c = 4; c <= 28; ++c)
            got += r.cell(c, 3 + i);
        EXPECT_EQ(got, peer[i]) << i;
    }
    EXPECT_EQ(r.column(3, 3, 5), "Alpha|Beta|Gamma");
    // A tab counts as a blank; characters after the counted ones are ignored as before.
    const Tstagedread t = readphylip("1 12\nTab       ACGTAC\tGTAC  GT  trailing\n");
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.row(3, 4, 15), "A|C|G|T|A|C|G|T|A|C|G|T");
    // 24 bases in 26 characters for 25: too short once the blanks are left out.
    EXPECT_EQ(readphylip("1 25\nAlpha     ACGTACGTAC GTACGTACGT ACGT\n").result, 1);
}

TEST(PhylipRead, MissingOrShortLinesAndBadCounts) {
    for (const char* c : {"2 5\nHomo sapiACGT\nPan       CC-TA\n", "2 5\nHomo sapiACGTA\n", "", "2\n", "-1 3\n"})
        EXPECT_EQ(readphylip(c).result, 1) << c;
    EXPECT_EQ(readphylip("2 x5\n").error, "'x5' is not a valid integer value");
    EXPECT_TRUE(readphylip("100000 100000\n").error.startsWith("The file is too large to open"));
}

TEST(FastaRead, LinesOfSixtyAndSmallLetters) {
    QByteArray seq;
    for (int i = 0; i < 150; ++i)
        seq += "ACGT"[i % 4];
    const QByteArray file =
        ">  first one  \n" + seq.left(60) + "\n" + seq.mid(60, 60) + "\n\n" + seq.mid(120) + "\n>second\nacgn-\n";
    const Tstagedread r = readfasta(file);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.grid().colcount(), 154);
    EXPECT_EQ(r.grid().rowcount(), 102);
    EXPECT_EQ(r.cell(3, 3), "first one");
    QString got;
    for (int c = 4; c < 154; ++c)
        got += r.cell(c, 3);
    EXPECT_EQ(got, QString::fromLatin1(seq));
    // The shorter sequence leaves its remaining cells empty.
    EXPECT_EQ(r.row(4, 3, 9), "second|A|C|G|?|?|");
    // Columns are named by their number; the first character's column is named 4.
    EXPECT_EQ(r.row(2, 4, 6), "4|5|6");
    EXPECT_EQ(r.cell(153, 2), "153");
    EXPECT_EQ(r.cell(29, 1), "-");
}

TEST(FastaRead, FileOfBiopython) {
    // SeqIO.write(records, ..., "fasta"), lines of 60; see tests/data/formats.
    const Tstagedread r = readfasta(formatfixture("biopython-seqs.fasta"));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.column(3, 3, 5), "alpha first sequence|beta|gamma with n");
    EXPECT_EQ(r.grid().colcount(), 132 + 4);
    EXPECT_EQ(r.row(3, 132, 135), "A|C|A|C");
    EXPECT_EQ(r.row(4, 134, 135), "A|?");
    EXPECT_EQ(r.row(5, 4, 9), "A|C|G|T|?|C");
    EXPECT_EQ(r.row(5, 134, 135), "G|G");
}

TEST(FastaRead, NotFasta) {
    EXPECT_EQ(readfasta("seq\n>a\nAC\n").result, 2);
    EXPECT_EQ(readfasta("").result, 2);
    // A header alone gives an empty sequence.
    const Tstagedread r = readfasta(">only");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.cell(3, 3), "only");
    EXPECT_EQ(r.cell(4, 3), "");
}

class SequenceFiles : public FileMutationTest {};

TEST_F(SequenceFiles, FastaWrittenOnOneLineReadsBackHereAndInBiopython) {
    ASSERT_EQ(open(">s 1\nAC?G\nT\n>s2\nA\n", ".fas", "fasta"), Topenoutcome::Taken);
    Tdocument& d = form->document();
    d.editcell(10, 4, "x");
    const QString file = dir.filePath("out.fas");
    dialogs.answervalue(file, 6);
    form->MenuSaveAsClick();
    EXPECT_EQ(readfile(file), ">s 1\nAC?GT\n>s2\nAx\n");
    EXPECT_FALSE(form->dirtyflag());

    const QByteArray python = runbiopython(
        "import sys\nfrom Bio import SeqIO\nfor r in SeqIO.parse(sys.argv[1], 'fasta'): print(r.description, r.seq)",
        {file});
    if (python.isNull())
        GTEST_SKIP() << "Biopython is not installed (scripts/deps.sh installs it)";
    EXPECT_EQ(python, "s 1 AC?GT\ns2 Ax\n");
}

TEST_F(SequenceFiles, ShortPhylipLineGoesToTheTextImport) {
    EXPECT_EQ(open("2 5\nHomo sapiACGT\nPan       CC-TA\n", ".phy", "short"), Topenoutcome::ImportDialog);
    importandcheck("short");
}

TEST_F(SequenceFiles, HiddenAndDamagedFiles) {
    const QByteArray phylip = "3 6\nalpha     ACGTAC\nbeta      AC-TAC\ngamma     ACGTA?\n";
    ASSERT_EQ(open(phylip, ".phy", "base", ".hidden.phy"), Topenoutcome::Taken);
    EXPECT_EQ(form->document().cell(3, 4), "beta");
    EXPECT_EQ(form->document().cell(6, 4), "-");
    const QByteArray fasta = ">a\nACGT\nAC\n>b\nacgtnn-\n>c d\n\nTT\n";
    ASSERT_EQ(open(fasta, ".txt", "base", ".hidden"), Topenoutcome::Taken);
    EXPECT_EQ(form->document().cell(10, 4), "?");
    EXPECT_EQ(form->document().cell(3, 5), "c d");

    const auto check = [&](const QString& extension) {
        return [&, extension](const QByteArray& m, const std::string& what) { open(m, extension, what); };
    };
    truncations(phylip, 4, check(".phy"));
    replacements(phylip, 3, QByteArray("x\n -9\0", 6), check(".phy"));
    randomedits(phylip, 80, 29, "0 9\nA", check(".phy"));
    truncations(fasta, 2, check(".fas"));
    randomedits(fasta, 80, 31, ">\n A", check(".fas"));
    EXPECT_GT(accepted, 0);
    EXPECT_GT(sentonward, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
