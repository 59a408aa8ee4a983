// Nexus data files: tokens, blocks and matrices of the reader, files of Biopython and ape, damaged
// files, and the writer read back by us and by Biopython.
#include <gtest/gtest.h>

#include <QBuffer>

#include "app/formats/nexusfile.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

// Reads Nexus text from memory into a staged document, whose cells the reader tests compare as
// texts joined with "|". Taxon n stands in row n + 2 with its name in column 3, character n in
// column n + 3, and character labels in row 2. row takes a row and a range of columns, column a
// column and a range of rows, while cell and setcell take the column first. The writer tests go
// the other way and read the output back, and NexusFiles does the same through the form, with
// files on disk.
Tstagedread readnexus(const QByteArray& content) { return stagedread(ReadNexusFile, content, "n.nex"); }

TEST(NexusRead, SmallLettersCommentsAndGaps) {
    const Tstagedread r = readnexus("#nexus\n[a comment [with a nested one] between]\nbegin data;\n"
                                    "  dimensions ntax=3 nchar=5;\n  format missing=? gap=- datatype=dna;\n"
                                    "  matrix\n  a ACGTA\n  b AC-T?\n  'c '' d' acgt[no comment]\n;\nend;\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.row(3, 3, 8), "a|A|C|G|T|A");
    // The gap sign declared in the format command is read as "?", just like the missing sign.
    EXPECT_EQ(r.row(4, 3, 8), "b|A|C|?|T|?");
    // Taxon names keep their blanks; characters are read as they stand.
    EXPECT_EQ(r.row(5, 3, 8), "c ' d|a|c|g|t|[");
    EXPECT_EQ(r.staged->notice, "");
    EXPECT_EQ(r.grid().rowcount(), 102);
    EXPECT_EQ(r.grid().colcount(), 30);
}

TEST(NexusRead, SequentialOverSeveralLines) {
    // Without interleave a taxon goes on over line ends until it has nchar characters, so TTAA
    // completes t1 and t2 starts only after 8.
    const Tstagedread r = readnexus("#NEXUS\nBEGIN CHARACTERS;\nDIMENSIONS NTAX=3 NCHAR=8;\nMATRIX\n"
                                    "t1 ACGT\n   TTAA\nt2 CCCC\nGGGG\nt3 AAAA\n AAAC\n;\nEND;\n");
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.row(3, 3, 11), "t1|A|C|G|T|T|T|A|A");
    EXPECT_EQ(r.row(4, 3, 11), "t2|C|C|C|C|G|G|G|G");
    EXPECT_EQ(r.row(5, 3, 11), "t3|A|A|A|A|A|A|A|C");
    // Row 6 would be a fourth taxon; the file has three, so the row keeps its number.
    EXPECT_EQ(r.cell(3, 6), "4");
}

TEST(NexusRead, InterleavedBlocks) {
    const Tstagedread r = readnexus("#NEXUS\nbegin data;\ndimensions ntax=2 nchar=8;\nformat interleave;\nmatrix\n"
                                    "a ACGT\nb CCCC\n\nA2 TTTT\nB2 GG{AG}G\n;\nend;\n");
    ASSERT_EQ(r.result, 0);
    // Lines of a later block belong to taxa by their position, not by name: A2 continues the first
    // taxon and its name replaces a.
    EXPECT_EQ(r.row(3, 3, 11), "A2|A|C|G|T|T|T|T|T");
    EXPECT_EQ(r.row(4, 3, 11), "B2|C|C|C|C|G|G|{AG}|G");
    // A polymorphism stays whole in one cell and counts as one character; the file is still read,
    // with a notice.
    EXPECT_EQ(r.staged->notice, "Polymorphisms not supported");

    // Columns added by an interleaved matrix are named by their character number.
    QByteArray wide = "#NEXUS\nbegin data;\ndimensions ntax=1 nchar=40;\nformat interleave=yes missing=N;\nmatrix\n";
    wide += "x " + QByteArray(20, 'A') + "\nx " + QByteArray(19, 'C') + "N\n;\nend;\n";
    const Tstagedread w = readnexus(wide);
    ASSERT_EQ(w.result, 0);
    // 40 characters after the 4 leading columns make 44. Column 29 is character 26, labelled Z, so
    // the first added column, 30, is labelled 27.
    EXPECT_EQ(w.grid().colcount(), 44);
    EXPECT_EQ(w.row(2, 29, 31), "Z|27|28");
    // Column 43 is character 40, the N that the format command declares as the missing sign.
    EXPECT_EQ(w.row(3, 42, 43), "C|?");

    // interleave=no turns it off again.
    const Tstagedread s = readnexus("#NEXUS\nbegin data;\ndimensions ntax=2 nchar=4;\nformat interleave=NO;\n"
                                    "matrix\na AC\nGT\nb (AG)CCC;\nend;\n");
    // Were the matrix still taken as interleaved, the line GT would count as the next taxon's line
    // instead of completing a.
    EXPECT_EQ(s.row(3, 3, 7), "a|A|C|G|T");
    EXPECT_EQ(s.row(4, 3, 7), "b|(AG)|C|C|C");
}

TEST(NexusRead, LabelsAndOtherBlocks) {
    // The assumptions block has a matrix command of its own, which must not be read as data. The
    // number of taxa comes from the taxa block, since the characters block gives only nchar.
    const Tstagedread r =
        readnexus("#NEXUS\nbegin taxa;\ndimensions ntax=2;\ntaxlabels 'Homo sapiens' 'it''s';\nend;\n"
                  "begin assumptions; options deftype=unord; matrix x y; end;\n"
                  "begin trees; translate 1 a; tree t = (1,2); end;\n"
                  "begin characters;\ndimensions nchar=3;\ncharlabels one 'two words' three;\nmatrix\n"
                  "'Homo sapiens' ACG\nother TTT\n;\nend;\n");
    ASSERT_EQ(r.result, 0);
    // Blanks in labels become underscores, unlike those in names read from the matrix.
    EXPECT_EQ(r.row(2, 4, 6), "one|two_words|three");
    // The matrix sets the names again, as they stand.
    EXPECT_EQ(r.row(3, 3, 6), "Homo sapiens|A|C|G");
    EXPECT_EQ(r.row(4, 3, 6), "other|T|T|T");
    // With no matrix to set the names again, the taxon labels themselves can be seen; they are
    // read even without a dimensions command.
    const Tstagedread t = readnexus("#NEXUS\nbegin taxa;\ntaxlabels 'Homo sapiens' 'it''s';\nend;\n");
    EXPECT_EQ(t.column(3, 3, 4), "Homo_sapiens|it's");
}

TEST(NexusRead, FilesOfBiopythonAndApe) {
    // Bio.Nexus write_nexus_data and ape's write.nexus.data (interleaved, 6 per line); see
    // tests/data/formats.
    const Tstagedread b = readnexus(formatfixture("biopython-seqs.nex"));
    ASSERT_EQ(b.result, 0);
    EXPECT_EQ(b.column(3, 3, 5), "alpha|beta two|gamma");
    EXPECT_EQ(b.row(4, 4, 13), "A|C|G|T|?|C|G|T|A|?");
    EXPECT_EQ(b.row(5, 4, 13), "A|C|G|T|R|C|G|T|A|A");
    const Tstagedread a = readnexus(formatfixture("ape-seqs.nex"));
    ASSERT_EQ(a.result, 0);
    EXPECT_EQ(a.column(3, 3, 5), "taxon_one|t2|third");
    EXPECT_EQ(a.row(4, 4, 18), "A|C|G|T|T|C|G|T|A|C|?|T|A|A|C");
    // Columns 16 to 18 are characters 13 to 15, which stand in the third interleaved block.
    EXPECT_EQ(a.row(5, 16, 18), "A|?|C");
    EXPECT_EQ(a.grid().rowcount(), 102);
}

TEST(NexusRead, FaultsEndCleanly) {
    EXPECT_EQ(readnexus("#NEXUS\nbegin data;\nformat interleave;\nmatrix\na AC\n;\nend;\n").error,
              "The interleaved matrix cannot be read: the file does not give the number of taxa");
    EXPECT_EQ(readnexus("#NEXUS\nbegin data;\ndimensions ntax=x;\n").error, "'x' is not a valid integer value");
    EXPECT_EQ(readnexus("#NEXUS\nbegin data;\ndimensions nchar=-4;\n").error, "'-4' is not a valid count");
    // The text ends right after the count, so the declared number alone leads to the refusal,
    // before any matrix is read.
    EXPECT_TRUE(
        readnexus("#NEXUS\nbegin data;\ndimensions ntax=20000000;\n").error.startsWith("The file is too large"));
    // A comment, a quote or a polymorphism left open ends at the end of the file.
    for (const char* open : {"#NEXUS\nbegin data; [open comment\nmatrix a AC;", "#NEXUS\nbegin taxa; taxlabels 'open",
                             "#NEXUS\nbegin data; dimensions nchar=4; matrix\na AC(GT"}) {
        const Tstagedread r = readnexus(open);
        EXPECT_EQ(r.result, 0) << open;
    }
    const Tstagedread p = readnexus("#NEXUS\nbegin data; dimensions nchar=4; matrix\na AC(GT");
    // The unclosed polymorphism takes everything up to the end of the file as one cell, the third
    // of the four characters declared.
    EXPECT_EQ(p.row(3, 3, 6), "a|A|C|(GT");
    EXPECT_EQ(readnexus("#NEXUS\nbegin taxa; taxlabels 'open").cell(3, 3), "open");
}

// Returns what the writer puts out for doc, kept in memory. A failed write is recorded without
// ending the test, because the function returns a value.
QByteArray written(Tdocument& doc) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writenexus(out, doc));
    return out.data();
}

TEST(NexusWrite, LinesNamesAndEmptyDocument) {
    Tdocument doc;
    doc.initializeGrid();
    EXPECT_EQ(written(doc),
              "#NEXUS\nbegin data;\n  dimensions ntax=0 nchar=0;\n  format missing=?;\n  matrix\n;\nend;\n");
    const char* names[] = {"a", "Homo sapiens", "it's", "x(1)", "plain_name"};
    // Taxon r starts at letter r of ACGT and runs on in turn. The one empty cell, the fourth
    // character of "it's", must be written as "?".
    for (int r = 0; r < 5; ++r) {
        doc.setcell(3, r + 3, names[r]);
        for (int c = 0; c < 8; ++c)
            doc.setcell(c + 4, r + 3, r == 2 && c == 3 ? "" : QString("ACGT"[(r + c) % 4]));
    }
    const QByteArray text = written(doc);
    // A blank follows the fifth character. Names with a blank, a quote or a parenthesis are
    // quoted, with inner quotes doubled, while the underscore in plain_name needs no quotes.
    EXPECT_EQ(text, "#NEXUS\nbegin data;\n  dimensions ntax=5 nchar=8;\n  format missing=?;\n  matrix\n"
                    "a\tACGTA CGT\n'Homo sapiens'\tCGTAC GTA\n'it''s'\tGTA?G TAC\n'x(1)'\tTACGT ACG\n"
                    "plain_name\tACGTA CGT\n;\nend;\n");
    const Tstagedread r = readnexus(text);
    ASSERT_EQ(r.result, 0);
    for (int row = 3; row <= 7; ++row)
        EXPECT_EQ(r.row(row, 3, 11), doc.cell(3, row) + "|" + (row == 5 ? "G|T|A|?|G|T|A|C" : r.row(row, 4, 11)));
    EXPECT_EQ(r.column(3, 3, 7), "a|Homo sapiens|it's|x(1)|plain_name");
    EXPECT_EQ(r.row(4, 4, 11), "C|G|T|A|C|G|T|A");
}

// Fixture for Nexus files opened in the form. A file with a polymorphism is taken and still shows
// a message, so that text is entered in notices once the base SetUp has run.
class NexusFiles : public FileMutationTest {
protected:
    void SetUp() override {
        FileMutationTest::SetUp();
        notices = {"Polymorphisms not supported"};
    }
};

TEST_F(NexusFiles, SaveAsAndOpenAndBiopython) {
    ASSERT_EQ(open("#NEXUS\nbegin data; dimensions ntax=2 nchar=6; matrix\n'Homo sapiens' ACGTAC\nb AC{AG}TA-\n;end;\n",
                   ".nex", "base"),
              Topenoutcome::Taken);
    // The polymorphism's message is shown once the document was taken over.
    EXPECT_EQ(dialogs.last(), "Polymorphisms not supported");
    // Column 6, row 4 is the third character of b. It is replaced by a plain G, so the saved file
    // has no polymorphism left.
    EXPECT_EQ(form->document().cell(6, 4), "{AG}");
    form->document().editcell(6, 4, "G");
    const QString file = dir.filePath("out.nex");
    // The answer has to be set before the menu call, which asks for the file name.
    dialogs.answervalue(file, 3);
    form->MenuSaveAsClick();
    // The "-" is written as it was read: this file declares no gap sign, so it did not become "?".
    EXPECT_EQ(readfile(file), "#NEXUS\nbegin data;\n  dimensions ntax=2 nchar=6;\n  format missing=?;\n  matrix\n"
                              "'Homo sapiens'\tACGTA C\nb\tACGTA -\n;\nend;\n");
    EXPECT_FALSE(form->dirtyflag());

    const QByteArray python =
        runbiopython( // Biopython cannot read a data block without a datatype: DNA is set beforehand.
            "import sys\nfrom Bio.Nexus import Nexus\nn = Nexus.Nexus()\nn._format({'datatype': "
            "'dna'})\nn.read(sys.argv[1])\n"
            "for t in n.taxlabels: print(t, n.matrix[t])",
            {file});
    // Skipping comes last, so the checks of the saved file above count even where Biopython is
    // missing.
    if (python.isNull())
        GTEST_SKIP() << "Biopython is not installed (scripts/deps.sh installs it)";
    // Biopython drops the quotes and the blank after five characters, so the name and the six
    // characters come back whole.
    EXPECT_EQ(python, "Homo sapiens ACGTAC\nb ACGTA-\n");
}

TEST_F(NexusFiles, HiddenAndDamagedFiles) {
    const QByteArray base = "#NEXUS\n[c [d]]\nbegin taxa; taxlabels x 'y z';end;\nbegin data;\n"
                            "dimensions ntax=2 nchar=6;\nformat interleave missing=? gap=-;\nmatrix\n"
                            "x ACG\n'y z' A-(CT)\n\nx TTA\n'y z' ?AC\n;\nend;\nbegin trees; tree a=(x,y);end;\n";
    // Neither .txt nor the name .hidden points to Nexus, yet the file must be taken and read as
    // such.
    ASSERT_EQ(open(base, ".txt", "base", ".hidden"), Topenoutcome::Taken);
    EXPECT_EQ(dialogs.last(), "Polymorphisms not supported");
    EXPECT_EQ(form->document().cell(3, 4), "y z");
    EXPECT_EQ(form->document().cell(6, 4), "(CT)");
    // Column 9 is character 6, the last one of the second block, so both blocks were joined for
    // this taxon.
    EXPECT_EQ(form->document().cell(9, 4), "C");
    // The outcome is not looked at here, since a damaged file may be taken or refused; the counts
    // at the end require that both happened.
    const auto check = [&](const QByteArray& m, const std::string& what) { open(m, ".nex", what); };
    truncations(base, 3, check);
    // The length 9 keeps the null at the end of the list, which a plain C string would lose. The
    // other bytes are mostly signs that end or open a token, comment, quote or polymorphism.
    replacements(base, 4, QByteArray("x\n ;=['(\0", 9), check);
    randomedits(base, 150, 37, "[]';\n ", check);
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
