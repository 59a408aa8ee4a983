// BG datum range files: sections and taxa into a presence-absence table, the dictionary beside
// the file, and damaged files.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/formats/bgdatumfile.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

// The default name lies in a folder called "none", so no dictionary is expected beside it. Tests
// that want one pass a real path.
Tstagedread readbg(const QByteArray& content, const QString& name = "none/m.txt") {
    return stagedread(ReadBgDatumFile, content, name);
}

// Writes the same things in different ways: "SECTION" and "Section", ranges joined by "-", ":",
// "," or a blank, and a comment whose numbers must not count as levels. The title contains the
// word "sections", which must not start one. "shared" stands in both sections but must get a
// single column.
const QByteArray twosections = "DATUM TITLE \"two sections, one title\"\n"
                               "SECTION A levels 1 to 3\n"
                               "shared 1-3\n"
                               "onlyA 2:2 {a comment; with separators 9 9} late 1 1\n"
                               "Section B levels 10 to 11\n"
                               "newB 10 11\n"
                               "shared 11,11\n"
                               "rev 3 1\n";

TEST(BgDatumRead, SectionsLevelsAndTaxa) {
    const Tstagedread r = readbg(twosections);
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // Sections keep the order of the file, but the levels inside each run downwards: levels 1 to 3
    // of A become A-3, A-2, A-1.
    EXPECT_EQ(r.column(3, 3, 7), "A-3|A-2|A-1|B-11|B-10");
    EXPECT_EQ(r.column(4, 3, 7), "A|A|A|B|B");
    // Taxa take columns from 5 on, in the order they are first met.
    EXPECT_EQ(r.row(2, 4, 9), "Section|shared|onlyA|late|newB|rev");
    EXPECT_EQ(r.cell(4, 1), "Group");
    EXPECT_EQ(r.grid().typepicture(4), "g_blue");
    EXPECT_EQ(r.column(5, 3, 7), "1|1|1|1|0"); // shared: absent at level 10 of B
    EXPECT_EQ(r.column(6, 3, 7), "0|1|0|0|0"); // FAD 2, LAD 2: level 2 only
    EXPECT_EQ(r.column(7, 3, 7), "0|0|1|0|0"); // after the comment
    EXPECT_EQ(r.column(8, 3, 7), "0|0|0|1|1"); // first met in the second section
    EXPECT_EQ(r.column(9, 3, 7), "0|0|0|0|0"); // reversed: no "1"
    // A reversed range is not an error: the result stays 0, the taxon keeps its column of zeros,
    // and the warning names the taxon and section.
    EXPECT_EQ(r.staged->warning, "Reversed FAD-LAD: taxon rev in section B");
    // No dictionary beside the file: an empty one, no message.
    ASSERT_TRUE(r.staged->dictionary.has_value());
    EXPECT_TRUE(r.staged->dictionary->codes.empty());
    EXPECT_EQ(r.staged->information, "");
}

TEST(BgDatumRead, ManySectionsGrowTheGrid) {
    QByteArray file = "datum\n";
    for (int s = 0; s < 40; ++s) {
        file += "SECTION S" + QByteArray::number(s) + " from 1 to 3\n";
        file += "t" + QByteArray::number(s) + " 1 3 common 2 3\n";
    }
    const Tstagedread r = readbg(file);
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // 40 sections of three levels fill rows 3 to 122, and row 0 makes 123. The 40 taxa of their
    // own and "common" fill columns 5 to 45, and column 0 makes 46.
    EXPECT_EQ(r.grid().rowcount(), 123);
    EXPECT_EQ(r.grid().colcount(), 46);
    EXPECT_EQ(r.cell(3, 122), "S39-1");
    EXPECT_EQ(r.cell(45, 2), "t39");
    // Row 119 is the last one of section S38, where t39 does not occur. Rows 120 to 122 are levels
    // 3, 2 and 1 of S39.
    EXPECT_EQ(r.column(45, 119, 122), "0|1|1|1");
    EXPECT_EQ(r.column(6, 119, 122), "0|1|1|0"); // common
    // Row 122 lies beyond the 102 rows a new grid has, so the added rows must be given their
    // default symbol as well.
    EXPECT_EQ(r.cell(2, 122), "Dot");
}

TEST(BgDatumRead, RefusalsAndErrors) {
    // DATUM has to come first. Behind a title it no longer counts, and the result is 2.
    EXPECT_EQ(readbg("TITLE \"x\" DATUM").result, 2);
    EXPECT_EQ(readbg("DATUM SECTION A l x to 3").error, "'x' is not a valid integer value");
    // The file ends after the first number of the taxon. The end is handed on as the word "EOF",
    // which then fails as a number.
    EXPECT_EQ(readbg("DATUM SECTION A l 1 to 3 t 1").error, "'EOF' is not a valid integer value");
    // The size is refused before the grid grows, as the row count of 102 shows.
    const Tstagedread big = readbg("DATUM SECTION A levels 1 to 2000000000 t 1 1");
    EXPECT_TRUE(big.error.startsWith("The file is too large to open")) << big.error.toStdString();
    EXPECT_EQ(big.grid().rowcount(), 102);
    // Reversed ranges: one line each in one warning.
    EXPECT_EQ(readbg("DATUM SECTION A l 1 t 5 a 3 1 b 1 2 c 5 4").staged->warning,
              "Reversed FAD-LAD: taxon a in section A\nReversed FAD-LAD: taxon c in section A");
}

TEST(BgDatumRead, DictionaryBesideTheFile) {
    QTemporaryDir dir;
    QFile dct(dir.filePath("strat.dct"));
    ASSERT_TRUE(dct.open(QIODevice::WriteOnly));
    // The first blank or tab of a line parts the code from the name. The control character is
    // dropped, trailing blanks of a name are kept, and "X1 " gives a code with an empty name.
    dct.write("12 Globigerina bulloides\r\n7\tOrbulina\x01 universa  \nX1 \n");
    dct.close();
    // The dictionary is looked up under the base name of the datum file: strat.dat finds
    // strat.dct.
    const Tstagedread r = readbg(twosections, dir.filePath("strat.dat"));
    ASSERT_EQ(r.result, 0);
    ASSERT_TRUE(r.staged->dictionary.has_value());
    EXPECT_EQ(r.staged->dictionary->codes, (std::vector<QString>{"12", "7", "X1"}));
    EXPECT_EQ(r.staged->dictionary->names, (std::vector<QString>{"Globigerina bulloides", "Orbulina universa  ", ""}));
    EXPECT_EQ(r.staged->information, "Dictionary file found and included");

    QByteArray many;
    for (int k = 0; k < 3100; ++k)
        many += QByteArray::number(k) + " name\n";
    ASSERT_TRUE(dct.open(QIODevice::WriteOnly | QIODevice::Truncate));
    dct.write(many);
    dct.close();
    const Tstagedread capped = readbg(twosections, dir.filePath("strat.dat"));
    // 3000 entries are the limit. Codes start at 0, so the last one kept is 2999, and the other
    // 100 lines are left out without an error.
    EXPECT_EQ(capped.staged->dictionary->codes.size(), 3000u);
    EXPECT_EQ(capped.staged->dictionary->codes.back(), "2999");
}

class BgDatumFiles : public FileMutationTest {};

TEST_F(BgDatumFiles, TheDictionaryIsTakenOverWithTheDocument) {
    writefile("strat.dct", "1 first name\n2 second\n");
    notices = QStringList{"Dictionary file found and included", "Reversed FAD-LAD: taxon rev in section B"};
    ASSERT_EQ(open(twosections, ".dat", "with dictionary", "strat.dat"), Topenoutcome::Taken);
    EXPECT_EQ(dialogs.texts.size(), 3u);
    EXPECT_EQ(form->dictionarynum, 2);
    EXPECT_EQ(form->dictionarycode[1], "2");
    EXPECT_EQ(form->dictionaryname[0], "first name");
    EXPECT_EQ(form->document().cell(3, 3), "A-3");

    // A datum file without one sets the count to 0; a refused file leaves it.
    ASSERT_EQ(open("DATUM SECTION X l 1 t 1", ".dat", "without", "second.dat"), Topenoutcome::Taken);
    EXPECT_EQ(form->dictionarynum, 0);
    // A count that none of these files would give, so that a refused file can be seen to leave it
    // alone.
    form->dictionarynum = 5;
    EXPECT_EQ(open("DATUM SECTION X l a t 1", ".dat", "refused"), Topenoutcome::Refused);
    EXPECT_EQ(form->dictionarynum, 5);
}

TEST_F(BgDatumFiles, HiddenFileAndDamagedFiles) {
    notices = QStringList{"Dictionary file found and included", "Reversed FAD-LAD: taxon rev in section B"};
    ASSERT_EQ(open(twosections, ".dat", "base", ".hidden.dat"), Topenoutcome::Taken);
    // Column 5 is "shared", which is missing only at level 10 of section B, the last of the five
    // rows.
    for (int row = 3; row <= 7; ++row)
        EXPECT_EQ(form->document().cell(5, row), row == 7 ? "0" : "1");
    const QByteArray base = "DATUM TITLE \"t\" SECTION A levels 1 to 3 a 1-2 {c} b 2 3\nSECTION B l 4 t 5 b 4 5\n";
    // A damaged level may reverse any range of the file: each choice of them is one warning.
    const QStringList ranges = {"taxon a in section A", "taxon b in section A", "taxon b in section B"};
    // Each bit of subset stands for one range: 5 is binary 101 and joins the first and third
    // lines. Starting at 1 leaves out the empty choice, which gives no warning. The lines stay in
    // file order, as the reader reports them.
    for (int subset = 1; subset < 8; ++subset) {
        QStringList lines;
        for (int k = 0; k < 3; ++k)
            if (subset & (1 << k))
                lines << "Reversed FAD-LAD: " + ranges[k];
        notices << lines.join(u'\n');
    }
    // Only a file that was taken has to show the datum layout; after a refusal the document is not
    // looked at.
    const auto check = [&](const QByteArray& m, const std::string& what) {
        if (open(m, ".dat", what) == Topenoutcome::Taken) {
            EXPECT_EQ(form->document().cell(4, 2), "Section") << what;
        }
    };
    truncations(base, 2, check);
    // The length is given because the last character is a zero byte, at which a plain C string
    // would end.
    replacements(base, 2, QByteArray("x\n -{}\"9\0", 9), check);
    // A damaged dictionary beside a valid datum file.
    const QByteArray dct = "12 Globigerina bulloides\n13 Orbulina universa\n";
    int n = 0;
    const auto checkdictionary = [&](const QByteArray& m, const std::string& what) {
        // A new name for each variant, so that every datum file is paired with its own dictionary
        // and not with one left by an earlier round.
        const QString name = QStringLiteral("dict%1").arg(++n);
        writefile(name + ".dct", m);
        // Damage in the dictionary must not keep the datum file itself from opening. A failed
        // ASSERT leaves only this lambda, and the remaining variants still run.
        ASSERT_EQ(open(base, ".dat", what, name + ".dat"), Topenoutcome::Taken) << what << dialogs.last().toStdString();
        // An entry takes at least one line, so the line breaks bound the count. One is added for a
        // last line without a break, and "\r" is counted because it may end a line too.
        EXPECT_LE(form->dictionarynum, m.count('\n') + m.count('\r') + 1) << what;
    };
    truncations(dct, 3, checkdictionary);
    randomedits(dct, 60, 31, "\n\r {}-", checkdictionary);
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

} // namespace
