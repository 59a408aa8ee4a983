// The native data file: number tokens, the tag-line tokenizer, the writer's exact bytes, round
// trips, the older format and malformed files.
#include <gtest/gtest.h>

#include <functional>

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <random>

#include "app/formats/nativefile.h"
#include "app/formats/staging.h"
#include "platform/numberformat.h"
#include "tests/app/allocationlimit.h"
#include "tests/support/dialogrecorder.h"

namespace {

// Sets the decimal separator for one test and restores the system's afterwards.
class Separator {
public:
    explicit Separator(QChar c) { setdecimalseparator(c); }
    ~Separator() { setdecimalseparator(QChar()); }
    Separator(const Separator&) = delete;
    Separator& operator=(const Separator&) = delete;
};

std::unique_ptr<Tstageddocument> readnative(const QByteArray& content, const Tstratchartmodel* chart = nullptr) {
    auto s = std::make_unique<Tstageddocument>();
    s->currentchart = chart;
    s->grid.initializeGrid();
    readtavofile(*s, "test.dat", content);
    return s;
}

// What the main window would write back after taking the staged document over.
Tnativeextras extrasof(const Tstageddocument& s) {
    Tnativeextras x;
    for (size_t k = 1; k <= 8; ++k)
        x.symbitmapnames[k] = s.symbitmapnames[k].value_or(QString());
    x.decimalindex = s.decimalindex.value_or(0);
    x.chart = s.chart ? &*s.chart : nullptr;
    x.landmarkpolygons = s.landmarkpolygons ? &*s.landmarkpolygons : nullptr;
    for (int32_t w : s.colwidths)
        x.colwidths.push_back(w < 0 ? 80 : w);
    return x;
}

QByteArray writenative(const Tdocument& doc, const Tnativeextras& x = {}) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(writetavo(buffer, doc, x));
    return buffer.data();
}

TEST(NativeFile, NumbersIn15SignificantDigits) {
    struct Case {
        double value;
        const char* point;
        const char* comma;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {-0.0, "0", "0"},
        {1, "1", "1"},
        {-2.5, "-2.5", "-2,5"},
        {0.1, "0.1", "0,1"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {2.0 / 3, "0.666666666666667", "0,666666666666667"},
        {0.00001, "0.00001", "0,00001"},
        {0.0000099, "9.9E-6", "9,9E-6"},
        {1e-6, "1E-6", "1E-6"},
        {-1.5e-7, "-1.5E-7", "-1,5E-7"},
        {123456789012345, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {999999999999999.9, "1E15", "1E15"},
        {1.5e20, "1.5E20", "1,5E20"},
        {1234.5678, "1234.5678", "1234,5678"},
        {2147483647, "2147483647", "2147483647"},
        {1.23456789012345678e-300, "1.23456789012346E-300", "1,23456789012346E-300"},
    };
    for (const Case& c : cases) {
        {
            Separator s('.');
            EXPECT_EQ(floattostr(c.value), c.point) << c.value;
        }
        Separator s(',');
        EXPECT_EQ(floattostr(c.value), c.comma) << c.value;
    }
}

TEST(NativeFile, TagTokens) {
    Separator s(',');
    const QString line = "<stratpanel 100 \"A title\" 0 2.5 \"\"  x,y >rest";
    int pos = 12;
    QStringList tokens;
    bool quoted = false;
    for (int i = 0; i < 6; ++i)
        tokens << nextoken(line, pos, &quoted);
    EXPECT_EQ(tokens, (QStringList{"100", "A title", "0", "2,5", "", "x,y"}));
    // ">" stops without moving on.
    const int at = pos;
    EXPECT_EQ(nextoken(line, pos, &quoted), ">");
    EXPECT_FALSE(quoted);
    EXPECT_EQ(pos, at + 1); // the blank before ">" was skipped, the ">" itself was not
    EXPECT_EQ(line[pos - 1], '>');
    // A quoted token without its closing quote runs to the line's end.
    pos = 1;
    EXPECT_EQ(nextoken("\"open end", pos, &quoted), "open end");
    EXPECT_TRUE(quoted);
    EXPECT_EQ(nextoken("\"open end", pos), "");
}

TEST(NativeFile, WritesTheThreeLinesOfAOneValueGrid) {
    Tdocument doc;
    doc.initializeGrid();
    doc.setcell(4, 3, "5");
    EXPECT_EQ(writenative(doc), QByteArray(":\t\t\t-\t\n"
                                           "\t\t\tA\t\n"
                                           "Black\tDot\t1\t5\t\n"));
}

TEST(NativeFile, EmptyGridWritesTheFirstLineBeforeTheTagLines) {
    Tdocument doc;
    doc.initializeGrid();
    EXPECT_EQ(writenative(doc), ":\t\t\t\n");
    const Tlandmarkpolygons polygons = {{}};
    Tnativeextras x;
    x.landmarkpolygons = &polygons;
    const QByteArray file = writenative(doc, x);
    EXPECT_EQ(file, ":\t\t\t\n<polygon >\n");
    EXPECT_TRUE(istavofile(file));
    const auto staged = readnative(file);
    ASSERT_TRUE(staged->landmarkpolygons);
    EXPECT_EQ(staged->landmarkpolygons->size(), 1u);
}

// A document without data cells writes its names and row attributes and opens again as an empty
// data area with them.
TEST(NativeFile, DocumentWithoutDataCellsOpensAgain) {
    struct Case {
        const char* what;
        std::function<void(Tdocument&)> change;
        QByteArray file; // empty: not checked
    };
    const Case cases[] = {
        {"a column name", [](Tdocument& d) { d.setcell(7, 2, "Length"); },
         ":\t\t\t-\t-\t-\t-\t\n\t\t\tA\tB\tC\tLength\t\n"},
        {"a column type", [](Tdocument& d) { d.setcell(5, 1, "Group"); }, ":\t\t\t-\tGroup\t\n\t\t\tA\tB\t\n"},
        {"a row colour", [](Tdocument& d) { d.setcell(1, 5, "Red"); },
         ":\t\t\t\n\t\t\t\nBlack\tDot\t1\t\nBlack\tDot\t2\t\nRed\tDot\t3\t\n"},
        {"a row name", [](Tdocument& d) { d.setcell(3, 4, "S1"); }, ""},
        {"a row symbol far down", [](Tdocument& d) { d.setcell(2, 90, "Star"); }, ""},
        {"a name beyond the reset columns",
         [](Tdocument& d) {
             d.setcolcount(36);
             d.fixgrid();
             d.setcell(35, 2, "far");
             d.setcell(4, 2, "near");
         },
         ""},
    };
    for (const Case& c : cases) {
        Tdocument doc;
        doc.initializeGrid();
        c.change(doc);
        const QByteArray file = writenative(doc);
        if (!c.file.isEmpty())
            EXPECT_EQ(file, c.file) << c.what;
        ASSERT_TRUE(istavofile(file)) << c.what;
        const auto staged = readnative(file);
        staged->grid.fixgrid();
        const Tdocument& g = staged->grid;
        int R, C;
        g.boundgrid(R, C);
        EXPECT_EQ(R, 0) << c.what;
        ASSERT_GE(g.colcount(), doc.colcount()) << c.what;
        // Every name and attribute of the rows the reopened grid has.
        for (int r = 1; r < std::min(g.rowcount(), doc.rowcount()); ++r)
            for (int col = 1; col < doc.colcount(); ++col)
                if ((r >= FIXEDROWS || col >= FIXEDCOLS) && (r < FIXEDROWS || col < FIXEDCOLS))
                    EXPECT_EQ(g.cell(col, r), doc.cell(col, r)) << c.what << ": " << col << ", " << r;
        EXPECT_GE(g.rowcount(), 40) << c.what;
    }
}

class NativeRoundTrip : public ::testing::TestWithParam<QChar> {};

TEST_P(NativeRoundTrip, KeepsGridAndTagLines) {
    Separator sep(GetParam());
    const QString S = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString image1 = dir.filePath("sym1.png"), image3 = dir.filePath("sym 3.png");
    ASSERT_TRUE(picture.save(image1));
    ASSERT_TRUE(picture.save(image3));

    const QByteArray file = QString(":\t\t\tOrdinal\tString\t-\tGroup\t\n"
                                    "\t\t\tLength\tName with blank\t\u00c6\u00f8\u00e5\tSite\t\n"
                                    "Red\tStar\tS1\t1.5\tAlpha beta\t?\tg1\t\n"
                                    "Black\tDot\t2\t2.5E-7\ta\"b\t\tg2\t\n"
                                    "Blue\tImage 1\trow 3\t-3\t\"x\t4\tg1\t\n"
                                    "<image 1>" +
                                    image1 + "\n<image 3>" + image3 +
                                    "\n"
                                    "<decimals>2\n"
                                    "<stratchart 500 12" +
                                    S + "5 -3 -1 \"DejaVu Sans\" 10" + S +
                                    "5 7 >\n"
                                    "<stratpanel 120 \"Panel one\" 0 1 2 3 -1 0 2" +
                                    S +
                                    "5  >\n"
                                    "<stratpanel 100 \"\" 1 1 1 7 0 -1 100  >\n"
                                    "<polygon 1 2 3 >\n"
                                    "<polygon >\n"
                                    "<polygon 2147483647 -5 >\n"
                                    "<colwidths 80 120 80 64 >\n")
                                .toUtf8();
    ASSERT_TRUE(istavofile(file));
    Tstratchartmodel previous;
    previous.chartscale = 2.0;
    previous.addgraph();
    const auto staged = readnative(file, &previous);
    staged->grid.fixgrid();
    const Tdocument& g = staged->grid;
    EXPECT_EQ(g.rowcount(), 40);
    EXPECT_EQ(g.colcount(), 30);
    EXPECT_EQ(g.cell(1, 1), ":");
    EXPECT_EQ(g.cell(5, 2), "Name with blank");
    EXPECT_EQ(g.cell(6, 2), QString("\u00c6\u00f8\u00e5"));
    EXPECT_EQ(g.cell(5, 4), "a\"b");
    EXPECT_EQ(g.cell(5, 5), "\"x");
    EXPECT_EQ(g.cell(6, 4), "");
    EXPECT_EQ(g.typepicture(4), "o_blue");
    EXPECT_EQ(g.typepicture(5), "s_blue");
    EXPECT_EQ(g.typepicture(6), "");
    EXPECT_EQ(g.typepicture(7), "g_blue");
    EXPECT_EQ(g.cell(2, 5), "Image 1");
    EXPECT_EQ(staged->symbitmapnames[1], image1);
    EXPECT_EQ(staged->symbitmaps[1].size(), QSize(4, 3));
    EXPECT_EQ(staged->symbitmapnames[3], image3);
    EXPECT_FALSE(staged->symbitmapnames[2]);
    EXPECT_EQ(staged->decimalindex, 3);
    ASSERT_TRUE(staged->chart);
    const Tstratchartmodel& c = *staged->chart;
    EXPECT_EQ(c.chartheight, 500);
    EXPECT_DOUBLE_EQ(c.bottomlevel, 12.5);
    EXPECT_DOUBLE_EQ(c.toplevel, -3);
    EXPECT_TRUE(c.depthCheck);
    EXPECT_EQ(c.fontname, "DejaVu Sans");
    EXPECT_DOUBLE_EQ(c.fontsizepicked, 10.5);
    EXPECT_EQ(c.fontsize, 10);
    EXPECT_EQ(c.leveltick, 7);
    EXPECT_DOUBLE_EQ(c.chartscale, 2.0); // not in the file: kept
    EXPECT_EQ(c.columnnames, (QStringList{"Length", "Name with blank", QString("\u00c6\u00f8\u00e5")}));
    ASSERT_EQ(c.graphs.size(), 2u);
    EXPECT_EQ(c.graphs[0].titleEdit, "Panel one");
    EXPECT_EQ(c.graphs[0].graphwidth, 120);
    EXPECT_EQ(c.graphs[0].xstartEdit, "2" + S + "5");
    EXPECT_EQ(c.graphs[0].typecombo, 3);
    EXPECT_EQ(c.graphs[1].index, 1);
    EXPECT_TRUE(c.graphs[1].levelsrCheck);
    EXPECT_EQ(c.chartwidth, 60 + 120 + 100);
    EXPECT_TRUE(staged->selectall);
    EXPECT_EQ(g.selection.left, 1);
    EXPECT_EQ(g.selection.bottom, 39);
    ASSERT_TRUE(staged->landmarkpolygons);
    ASSERT_EQ(staged->landmarkpolygons->size(), 3u);
    EXPECT_TRUE((*staged->landmarkpolygons)[1].empty());
    EXPECT_EQ((*staged->landmarkpolygons)[2][0].landmark, 2147483647);
    EXPECT_EQ((*staged->landmarkpolygons)[2][1].landmark, -5);

    EXPECT_EQ(writenative(g, extrasof(*staged)), file);
}

INSTANTIATE_TEST_SUITE_P(Separators, NativeRoundTrip, ::testing::Values(QChar('.'), QChar(',')));

TEST(NativeFile, NumbersWrittenUnderOneSeparatorReadUnderTheOther) {
    Separator sep(',');
    const auto staged = readnative(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n"
                                   "<stratchart 375 2.5 0 0 \"Segoe UI\" 9.5 11 >\n"
                                   "<stratpanel 100 \"t\" 0 0 0 0 0 0 2.5  >\n");
    ASSERT_TRUE(staged->chart);
    EXPECT_DOUBLE_EQ(staged->chart->bottomlevel, 2.5);
    EXPECT_DOUBLE_EQ(staged->chart->fontsizepicked, 9.5);
    EXPECT_EQ(staged->chart->graphs[0].xstartEdit, "2,5");
}

TEST(NativeFile, GridSizeFollowsTheFile) {
    auto lines = [](int n, int cells) {
        QByteArray f;
        for (int i = 0; i < n; ++i) {
            f += i == 0 ? ":" : "x";
            for (int k = 1; k < cells; ++k)
                f += "\t" + QByteArray::number(k);
            f += "\t\n";
        }
        return f;
    };
    EXPECT_EQ(readnative(lines(10, 4))->grid.rowcount(), 40);
    EXPECT_EQ(readnative(lines(60, 4))->grid.rowcount(), 61);
    // Rows beyond those of the reset grid carry their row numbers too.
    const auto tall = readnative(lines(150, 4));
    for (const int r : {3, 101, 102, 150})
        EXPECT_EQ(tall->grid.cell(0, r), QString::number(r - 2)) << r;
    const auto wide = readnative(lines(3, 35));
    EXPECT_EQ(wide->grid.colcount(), 36);
    EXPECT_EQ(wide->grid.cell(35, 2), "34");
    // Tag lines and empty lines are not grid lines; cell (3, 1) is never read.
    const auto s = readnative(":\ta\tb\tc\t\n\n<unknown tag\n\t\t\tName\t\n");
    EXPECT_EQ(s->grid.cell(2, 1), "a");
    EXPECT_EQ(s->grid.cell(3, 1), "");
    EXPECT_EQ(s->grid.cell(4, 2), "Name");
    EXPECT_EQ(s->decimalindex, 0);
}

// The grid is sized from a first count of the lines and of the most cells on one line, made sixteen
// bytes at a time: lines of every length around those blocks, tag lines, empty lines, cells of
// up to 40 bytes, with and without a final line end and with CR LF ends, against a count made
// line by line here.
TEST(NativeFile, GridSizeCountsEveryLineAcrossBlocks) {
    std::mt19937 rng(1601);
    for (int k = 0; k < 300; ++k) {
        QByteArray f = ":\t\t\t-\t\n";
        int lines = 1, widest = 5;
        const int n = 1 + static_cast<int>(rng() % 80);
        for (int i = 0; i < n; ++i) {
            const uint32_t kind = rng() % 10;
            if (kind == 0) {
                f += '\n';
                continue;
            }
            if (kind == 1) {
                f += "<unknown\ttag\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";
                continue;
            }
            const int cells = 1 + static_cast<int>(rng() % 70);
            QByteArray line;
            for (int c = 0; c < cells; ++c) {
                if (c > 0)
                    line += '\t';
                line += QByteArray(static_cast<int>(rng() % 41), 'x');
            }
            const bool tabend = rng() % 2 == 0;
            if (tabend)
                line += '\t';
            // A line of one empty cell is an empty line.
            if (line.isEmpty())
                line = "y";
            f += line + '\n';
            ++lines;
            // A tab at the line's end ends its last cell.
            const int tabs = static_cast<int>(line.count('\t'));
            widest = std::max(widest, line.endsWith('\t') ? tabs : tabs + 1);
        }
        QByteArray variants[] = {f, f, f};
        variants[1].chop(1);
        variants[2].replace("\n", "\r\n");
        for (const QByteArray& v : variants) {
            const auto s = readnative(v);
            ASSERT_EQ(s->grid.rowcount(), std::max(lines + 1, 40)) << k;
            ASSERT_EQ(s->grid.colcount(), std::max(widest + 1, 30)) << k;
        }
    }
}

TEST(NativeFile, QuotedCells) {
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] = {
        {"a\"b", "a\"b"}, {"\"x\"", "x"}, {"\"abc", "\"abc"}, {"\"a\"\"b\"", "a\"b"}, {"\"ab\"cd", "ab"}, {"\"\"", ""},
    };
    for (const Case& c : cases) {
        const auto s = readnative(QByteArray(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t") + c.written + "\t\n");
        EXPECT_EQ(s->grid.cell(4, 3), QString::fromUtf8(c.read)) << c.written;
    }
}

// Texts typed with double quotes of their own come back as typed after a save, in every column and
// in rows within and beyond the reset grid; those that read back as they stand are written as they
// stand, so the files of earlier saves stay the same.
TEST(NativeFile, CellsThatBeginWithAQuoteComeBackAsTyped) {
    struct Case {
        const char* text;
        bool quoted; // written in quotes
    };
    const Case cases[] = {
        {"\"Ap\" 3", true},
        {"\"\"", true},
        {"\"\"\"\"x", true},
        {"\"x\"", true},
        {"\"a\"\"b\"", true},
        {"\"ab\"cd", true},
        {"\"\xC3\xA9\" \xC3\xBC", true},
        {"\"abc", false},
        {"\"a\"\"b", false},
        {"a\"b\"", false},
        {"\"", false},
        {"\"\"\"", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        Tdocument doc;
        doc.initializeGrid();
        doc.setrowcount(160);
        const std::pair<int, int> places[] = {{4, 3}, {3, 4}, {1, 5}, {2, 6}, {5, 2}, {6, 1}, {4, 150}, {3, 151}};
        for (const auto& [col, row] : places)
            doc.setcell(col, row, text);
        doc.setcell(7, 152, "1");
        const QByteArray file = writenative(doc);
        EXPECT_EQ(file.contains("\t" + QByteArray(c.text) + "\t"), !c.quoted);
        const auto s = readnative(file);
        for (const auto& [col, row] : places)
            EXPECT_EQ(s->grid.cell(col, row), text) << col << ", " << row;
    }
}

// The writer ends every line with a line break; a file whose last line lost it reads as if it were
// there, in a grid line (LF and CR files) and in a tag line.
TEST(NativeFile, ALastLineWithoutItsLineEndIsRead) {
    const QByteArray grid = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\nRed\tStar\t2\t6";
    QByteArray cr = grid;
    cr.replace('\n', '\r');
    for (const QByteArray& f :
         {grid, cr, grid + "\t", grid + "\r\n<decimals>2", grid + "\n<stratchart 375 0 9 0 \"F\" 9"}) {
        SCOPED_TRACE(f.toStdString());
        std::unique_ptr<Tstageddocument> s;
        ASSERT_NO_THROW(s = readnative(f));
        EXPECT_EQ(s->grid.cell(4, 3), "5");
        EXPECT_EQ(s->grid.cell(4, 4), "6");
        EXPECT_EQ(s->grid.cell(1, 4), "Red");
        EXPECT_EQ(s->decimalindex, f.endsWith("2") ? 3 : 0);
        EXPECT_EQ(s->chart.has_value(), f.endsWith("9"));
        if (s->chart)
            EXPECT_DOUBLE_EQ(s->chart->toplevel, 9);
        EXPECT_EQ(writenative(s->grid), writenative(readnative(grid + "\t\n")->grid));
    }
}

// A picture that several symbols name is decoded once; pictures beyond the total of pixels are not
// decoded at all, and a warning names them.
TEST(NativeFile, SymbolPicturesAreDecodedOnceAndWithinATotalOfPixels) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage small(6, 5, QImage::Format_ARGB32);
    small.fill(Qt::blue);
    const QString smallfile = dir.filePath("small.png"), bigfile = dir.filePath("big.png");
    ASSERT_TRUE(small.save(smallfile));
    // 20 million pixels, more than the total, in a file of a few kilobytes.
    QImage big(5000, 4000, QImage::Format_Mono);
    big.fill(0);
    ASSERT_TRUE(big.save(bigfile));
    ASSERT_LT(QFileInfo(bigfile).size(), 100000);
    QByteArray file = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n";
    for (int k = 1; k <= 8; ++k)
        file += "<image " + QByteArray::number(k) + ">" + (k == 7 ? bigfile : smallfile).toUtf8() + "\n";
    const auto s = readnative(file);
    for (size_t k = 1; k <= 8; ++k) {
        if (k == 7)
            continue;
        EXPECT_EQ(s->symbitmapnames[k], smallfile) << k;
        EXPECT_EQ(s->symbitmaps[k].size(), QSize(6, 5)) << k;
        // The same decoded picture, shared.
        EXPECT_EQ(s->symbitmaps[k].constBits(), s->symbitmaps[1].constBits()) << k;
    }
    EXPECT_EQ(s->symbitmapnames[7], QString());
    EXPECT_TRUE(s->symbitmaps[7].isNull());
    EXPECT_EQ(s->warning, "The symbol pictures hold at most 16000000 pixels in all; not loaded: " + bigfile);
}

// The lines of types and names fill their rows as any line does, a long cell among them kept as its
// bytes (once, without growing room by doubling), the cells the line leaves empty keeping the reset
// grid's; each type cell sets its column's picture, quoted ones too.
TEST(NativeFile, TheRowsOfTypesAndNamesKeepTheCellsTheLineLeavesEmpty) {
    const QByteArray cell(8 << 20, 'x');
    for (const QByteArray& line : {":\t\t\t" + cell + "\t\n\t\t\tA\t\n", ":\t\t\t-\t\n\t\t\t" + cell + "\t\n"}) {
        const QByteArray file = line + "Black\tDot\t1\t5\t\n";
        // The first read leaves the row builders' scratch room grown; the second is measured.
        readnative(file);
        std::unique_ptr<Tstageddocument> s;
        const int64_t before = allocatedbytes();
        EXPECT_TRUE(withinallocation(cell.size() * 5 / 2, [&] { s = readnative(file); }));
        ASSERT_TRUE(s);
        EXPECT_LT(allocatedbytes() - before, cell.size() * 5 / 4);
        const int row = line.startsWith(":\t\t\tx") ? 1 : 2;
        EXPECT_EQ(s->grid.cell(4, row).size(), cell.size());
        EXPECT_EQ(s->grid.cell(5, row), row == 1 ? "-" : "B");
        EXPECT_EQ(s->grid.typepicture(4), "");
    }
    // Many cells that are no type become "-" at once; the types among them stay.
    const auto wide =
        readnative(":\t\t\t" + QByteArray("x\tOrdinal\t").repeated(20000) + "\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n");
    wide->grid.fixgrid();
    for (const int c : {4, 6, 20004, 40002})
        EXPECT_EQ(wide->grid.cell(c, 1), "-") << c;
    for (const int c : {5, 7, 20005, 40003})
        EXPECT_EQ(wide->grid.cell(c, 1), "Ordinal") << c;
    EXPECT_EQ(wide->grid.typepicture(40003), "o_blue");
    const auto typed = readnative(":\t\t\tString\t\"Group\"\t\t\"\"\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n");
    EXPECT_EQ(typed->grid.typepicture(4), "s_blue");
    EXPECT_EQ(typed->grid.typepicture(5), "g_blue");
    EXPECT_EQ(typed->grid.cell(6, 1), "-");
    EXPECT_EQ(typed->grid.cell(7, 1), "");
    EXPECT_EQ(typed->grid.cell(8, 1), "-");
}

// Rows beyond the reset grid's 102 are built whole; they read every kind of cell as the rows within
// it do: quoted and doubled quotes, an unclosed quote, empty cells, non-ASCII text, in files with
// LF or CR LF line ends and in files that are not valid UTF-8.
TEST(NativeFile, OddCellsReadAlikeInEveryRow) {
    const QByteArray line = "Red\tStar\t\"S x\"\t1e5\t-1.5E-3\t\t?\t\"a\"\"b\"\t\"abc\t\"ab\"cd\t007\t3,14\t\"\"\t"
                            "Gr\xC3\xA8s\t\xF0\x9F\x98\x80\ta\"b\t.5\t";
    const QStringList expected = {"Red",
                                  "Star",
                                  "S x",
                                  "1e5",
                                  "-1.5E-3",
                                  "",
                                  "?",
                                  "a\"b",
                                  "\"abc",
                                  "ab",
                                  "007",
                                  "3,14",
                                  "",
                                  QString::fromUtf8("Gr\xC3\xA8s"),
                                  QString::fromUtf8("\xF0\x9F\x98\x80"),
                                  "a\"b",
                                  ".5"};
    for (const char* end : {"\n", "\r\n"}) {
        for (const bool latin1 : {false, true}) {
            QByteArray file = QByteArray(":\t\t\t-\t\n\t\t\tA\t") + end;
            for (int r = 0; r < 300; ++r)
                file += line + end;
            if (latin1)
                file += "Black\tDot\tlast\tcaf\xE9\t" + QByteArray(end); // not UTF-8: decoded as such
            const auto s = readnative(file);
            const Tdocument& g = s->grid;
            ASSERT_EQ(g.rowcount(), latin1 ? 304 : 303);
            for (const int row : {3, 101, 102, 150, 302}) {
                QStringList cells;
                for (int c = 1; c <= expected.size(); ++c)
                    cells << g.cell(c, row);
                EXPECT_EQ(cells, expected) << row << " " << latin1;
                EXPECT_TRUE(g.cellempty(static_cast<int>(expected.size()) + 1, row));
            }
            if (latin1)
                EXPECT_EQ(g.cell(4, 303), QString::fromUtf8("caf\xEF\xBF\xBD"));
        }
    }
}

TEST(NativeFile, WriterKeepsEveryRowAndTokenIntact) {
    Tdocument doc;
    doc.initializeGrid();
    doc.setcell(4, 3, "tab\there");
    doc.setcell(5, 3, "line\r\nbreak");
    doc.setcell(1, 4, "<b>");                                                       // would begin a tag line
    doc.setcell(6, 3, QStringLiteral("nul") + QChar(0) + QStringLiteral("\u00e6")); // would make the file binary
    doc.setcell(4, 5, "1");
    Tstratchartmodel chart;
    chart.fontname = "Font \"X\"";
    chart.columnnames = {"A"};
    chart.addgraph();
    chart.graphs[0].titleEdit = "say \"hi\"\nnow";
    chart.graphs[0].xstartEdit = "1 0";
    Tnativeextras x;
    x.chart = &chart;
    const QByteArray file = writenative(doc, x);
    EXPECT_TRUE(file.contains("tab here\tline  break\t"));
    EXPECT_TRUE(file.contains("\n\"<b>\"\t"));
    EXPECT_TRUE(file.contains("\"Font 'X'\""));
    EXPECT_TRUE(file.contains("\"say 'hi' now\" 0 0 0 0 0 0 10  >\n"));
    const auto s = readnative(file);
    EXPECT_EQ(s->grid.cell(4, 3), "tab here");
    EXPECT_EQ(s->grid.cell(1, 4), "<b>");
    EXPECT_EQ(s->grid.cell(6, 3), QString("nul \u00e6"));
    EXPECT_EQ(s->grid.cell(4, 5), "1");
    ASSERT_TRUE(s->chart);
    EXPECT_EQ(s->chart->graphs[0].titleEdit, "say 'hi' now");
    // Without such characters the output is unchanged by the replacements.
    EXPECT_EQ(writenative(s->grid, extrasof(*s)), file);
}

TEST(NativeFile, PanelBoxesKeepTheirPlaceInThePanelLine) {
    Tdocument doc;
    doc.initializeGrid();
    doc.setcell(4, 3, "1");
    struct Case {
        const char* width;
        const char* xstart;
        const char* written; // the two tokens
        const char* widthread;
        int graphwidth;
        const char* xstartread;
    };
    // The panel is drawn 150 wide; a width box that the reader would not take writes that width.
    const Case cases[] = {
        {"120", "5", "120 \"t\" 0 0 0 0 0 0 5  >", "120", 120, "5"},
        {"", "", "150 \"t\" 0 0 0 0 0 0 \"\"  >", "150", 150, ""},
        {"abc", " ", "150 \"t\" 0 0 0 0 0 0 \"\"  >", "150", 150, ""},
        {"99999", "x", "150 \"t\" 0 0 0 0 0 0 x  >", "150", 150, "x"},
    };
    for (const Case& c : cases) {
        Tstratchartmodel chart;
        chart.columnnames = {"A"};
        chart.addgraph();
        Tspanel& p = chart.graphs[0];
        chart.setgraphwidth(p, 150);
        p.titleEdit = "t";
        p.widthEdit = c.width;
        p.xstartEdit = c.xstart;
        Tnativeextras x;
        x.chart = &chart;
        const QByteArray file = writenative(doc, x);
        EXPECT_TRUE(file.contains(QByteArray("<stratpanel ") + c.written + "\n")) << file.toStdString();
        const auto s = readnative(file);
        ASSERT_TRUE(s->chart);
        const Tspanel& q = s->chart->graphs[0];
        EXPECT_EQ(q.widthEdit, c.widthread) << c.width;
        EXPECT_EQ(q.graphwidth, c.graphwidth) << c.width;
        EXPECT_EQ(q.xstartEdit, c.xstartread) << c.xstart;
        EXPECT_EQ(q.typecombo, 0);
    }
    // Sizes beyond what the reader takes are written at its bound.
    Tstratchartmodel tall;
    tall.columnnames = {"A"};
    tall.chartheight = MAXCHARTHEIGHT + 1;
    tall.addgraph();
    tall.setgraphwidth(tall.graphs[0], MAXPANELWIDTH + 1);
    tall.graphs[0].widthEdit = QString::number(MAXPANELWIDTH + 1);
    Tnativeextras x;
    x.chart = &tall;
    const auto t = readnative(writenative(doc, x));
    ASSERT_TRUE(t->chart);
    EXPECT_EQ(t->chart->chartheight, MAXCHARTHEIGHT);
    EXPECT_EQ(t->chart->graphs[0].graphwidth, MAXPANELWIDTH);
    // An empty width token leaves the panel's width.
    const auto s = readnative(":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n"
                              "<stratchart 375 0 0 0 \"F\" 9 11 >\n"
                              "<stratpanel \"\" \"t\" 0 0 0 2 0 0 1  >\n");
    EXPECT_EQ(s->chart->graphs[0].widthEdit, "");
    EXPECT_EQ(s->chart->graphs[0].graphwidth, 100);
    EXPECT_EQ(s->chart->graphs[0].typecombo, 2);
}

TEST(NativeFile, TagLineValuesAreKeptInRange) {
    const QByteArray grid = ":\t\t\t-\t-\t\n\t\t\tA\tB\t\nBlack\tDot\t1\t5\t6\t\n";
    // A panel before any chart line has no columns to refer to and is passed over.
    EXPECT_FALSE(readnative(grid + "<stratpanel 100 \"t\" 0 0 0 0 0 0 100  >\n")->chart);
    const auto s = readnative(grid + "<decimals>9\n<image 9>x.png\n<image 2>" + "/no/such/picture.png\n" +
                              "<stratchart 375 0 0 0 \"F\" 9 40 >\n"
                              "<stratpanel 100 \"t\" 5 1 -3 12 0 0 100  >\n"
                              "<stratpanel 100 \"t\" 0 1  >\n");
    EXPECT_EQ(s->decimalindex, 5);
    EXPECT_FALSE(s->symbitmapnames[8]);
    ASSERT_TRUE(s->symbitmapnames[2]);
    EXPECT_EQ(*s->symbitmapnames[2], ""); // unreadable picture: the name is cleared
    EXPECT_TRUE(s->symbitmaps[2].isNull());
    const Tstratchartmodel& c = *s->chart;
    EXPECT_EQ(c.leveltick, 25);
    EXPECT_EQ(c.graphs[0].depthCombo, 1);
    EXPECT_EQ(c.graphs[0].dataCombo, 1);
    EXPECT_EQ(c.graphs[0].data2combo, 0);
    EXPECT_EQ(c.graphs[0].typecombo, 7);
    // The first data column puts the last one on the same entry; a short line keeps the rest.
    EXPECT_EQ(c.graphs[1].data2combo, 1);
    EXPECT_EQ(c.graphs[1].xstartEdit, "100");
}

TEST(NativeFile, MalformedFilesEndInAMessage) {
    const QByteArray grid = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n";
    QByteArray manycolumns = ":";
    manycolumns += QByteArray(MAXGRIDCOLS + 5, '\t');
    manycolumns += "\n";
    QByteArray manycells = ":" + QByteArray(20000, '\t') + "\n";
    for (int i = 0; i < 3000; ++i)
        manycells += "x\n";
    QByteArray manypanels = grid + "<stratchart 375 0 0 0 \"F\" 9 11 >\n";
    for (int i = 0; i <= MAXPANELS; ++i)
        manypanels += "<stratpanel 100 \"t\" 0 0 0 0 0 0 100  >\n";
    const QByteArray files[] = {
        grid + "<decimals>x\n",
        grid + "<colwidths 80 abc >\n",
        grid + "<colwidths 99999999999 >\n",
        grid + "<colwidths 80000 >\n",
        grid + "<stratchart 999999999 0 0 0 \"F\" 9 11 >\n",
        grid + "<stratchart 375 level 0 0 \"F\" 9 11 >\n",
        grid + "<stratchart 375 0 0 0 \"F\" big 11 >\n",
        grid + "<stratchart 375 0 0 0 \"F\" 0 11 >\n",
        grid + "<stratchart 375 0 0 0 \"F\" 1E300 11 >\n",
        grid + "<stratchart 375 0 0 0 \"F\" 9 1.5 >\n",
        grid + "<stratchart 375 0 0 0 \"F\" 9 11 >\n<stratpanel 100000 \"t\" 0 0 0 0 0 0 100  >\n",
        grid + "<stratchart 375 0 0 0 \"F\" 9 11 >\n<stratpanel 100 \"t\" 0 x 0 0 0 0 100  >\n",
        grid + "<polygon 1 2.5 >\n",
        grid + "<polygon 1 2147483648 >\n",
        grid + "<polygon 1 2>\n",
        QByteArray(":\t\t\t-\t\n\0\x01\x02\xff\n", 12),
        manycolumns,
        manycells,
        manypanels,
    };
    for (const QByteArray& f : files) {
        auto s = std::make_unique<Tstageddocument>();
        s->grid.initializeGrid();
        EXPECT_THROW(readtavofile(*s, "bad.dat", f), Tfileerror) << f.left(200).toStdString();
    }
}

// A damaged file repeats blocks of grid lines and chart lines: each chart line takes as the chart's
// columns the data columns of the rows read before it, and the chart of the last one stays, with the
// panels after it.
TEST(NativeFile, EveryChartLineTakesTheColumnsOfTheRowsReadBeforeIt) {
    const QByteArray chart = "<stratchart 375 0 20 0 \"F\" 9 11 >\n";
    const QByteArray panel = "<stratpanel 100 \"t\" 1 0 1 0 0 0 100  >\n";
    // Column 5 is a group column; column 6 gets data only after the last chart line.
    const QByteArray file = ":\t\t\t-\tGroup\t-\t-\t\n\t\t\tA\tB\tC\tD\t\n"
                            "Black\tDot\t1\t5\tg\t\t\t\n" +
                            chart + panel + "Black\tDot\t2\t\t\t\t7\t\n" + chart + "Black\tDot\t3\t\t\t8\t\t\n" + panel;
    const auto s = readnative(file);
    ASSERT_TRUE(s->chart);
    EXPECT_EQ(s->chart->columnnames, QStringList({"A", "D"}));
    ASSERT_EQ(s->chart->graphs.size(), 1u);
    EXPECT_EQ(s->chart->graphs[0].columnitems, QStringList({"A", "D"}));
    EXPECT_EQ(s->chart->graphs[0].depthCombo, 1);

    // Generated damaged files, also with rows beyond the reset grid and quoted empty cells: the
    // names equal those of the whole grid read up to the last chart line.
    std::mt19937 rng(91);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* cells[] = {"", "1", "\"\"", "\"x\"", "?"};
    const char* types[] = {"-", "Group", "Ordinal", "x"};
    for (int run = 0; run < 40; ++run) {
        QByteArray f;
        QByteArray head = ":\t\t\t";
        const int cols = 2 + pick(10);
        for (int c = 0; c < cols; ++c)
            head += QByteArray(types[pick(4)]) + '\t';
        f += head + "\n\t\t\t";
        for (int c = 0; c < cols; ++c)
            f += "N" + QByteArray::number(c) + '\t';
        f += '\n';
        qsizetype lastchart = -1;
        const int lines = pick(300);
        for (int i = 0; i < lines; ++i) {
            const int k = pick(20);
            if (k == 0) {
                f += chart;
                lastchart = f.size();
            } else if (k == 1) {
                f += panel;
            } else if (k == 2) {
                f += head + '\n';
            } else {
                QByteArray line = "\t\t\t";
                const int n = pick(cols + 3);
                for (int c = 0; c < n; ++c)
                    line += QByteArray(pick(6) == 0 ? cells[1 + pick(4)] : "") + '\t';
                f += line + '\n';
            }
        }
        if (lastchart < 0)
            continue;
        const auto whole = readnative(f);
        const auto before = readnative(f.left(lastchart));
        ASSERT_TRUE(whole->chart && before->chart);
        const QStringList expected = chartcolumnnames(before->grid);
        EXPECT_EQ(whole->chart->columnnames, expected) << f.toStdString();
        for (const Tspanel& p : whole->chart->graphs)
            EXPECT_EQ(p.columnitems, expected);
    }
}

// Chart lines start from the current chart's settings but take nothing of its panels or data, of
// which a damaged file of many chart lines would otherwise make a copy each.
TEST(NativeFile, ChartLinesCopyNoDataOfTheCurrentChart) {
    Tstratchartmodel current;
    current.fontname = "Current";
    current.columns = std::make_unique<Tcolumns>();
    for (int c = 0; c < 4; ++c) {
        auto column = std::make_unique<Tcolumn>();
        column->vec.assign(500000, 1.0); // 4 MB
        current.columns->columnlist.push_back(std::move(column));
    }
    current.addgraph();
    QByteArray file = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n";
    for (int i = 0; i < 50; ++i)
        file += "<stratchart 375 0 20 0 >\n<stratpanel 100 \"t\" 0 0 0 0 0 0 100  >\n";
    std::unique_ptr<Tstageddocument> s;
    ASSERT_TRUE(withinallocation(2 << 20, [&] { s = readnative(file, &current); }));
    ASSERT_TRUE(s->chart);
    EXPECT_EQ(s->chart->fontname, "Current");
    EXPECT_FALSE(s->chart->columns);
    EXPECT_EQ(s->chart->graphs.size(), 1u);
    EXPECT_EQ(s->chart->columnnames, QStringList({"A"}));
}

// The rows a reader adds beyond the reset grid get colour "Black", symbol "Dot" and their number as
// name where the file leaves those empty, as the reset grid's rows have them; given ones stay.
TEST(NativeFile, RowsBeyondTheResetGridGetTheDefaultAttributes) {
    struct Case {
        QByteArray line;
        QStringList attributes;
    };
    const Case cases[] = {
        {"\t\t\t5\t", {"Black", "Dot", "#"}},
        {"\"\"\t\"\"\t\"\"\t5\t", {"Black", "Dot", "#"}},
        {"Red\t\tS\t5\t", {"Red", "Dot", "S"}},
        {"\tStar\t\t\t\t5\t", {"Black", "Star", "#"}},
        {"Blue\t", {"Blue", "Dot", "#"}},
        {"Bogus\tNope\tx\t5\t", {"Bogus", "Nope", "x"}}, // fixgrid repairs these
    };
    for (const Case& c : cases) {
        QByteArray file = ":\t\t\t-\t\n\t\t\tA\t\n";
        for (int r = 3; r <= 150; ++r)
            file += c.line + '\n';
        const auto s = readnative(file);
        for (const int row : {102, 120, 150}) {
            QStringList expected = c.attributes;
            expected.replaceInStrings("#", QString::number(row - 2));
            EXPECT_EQ(QStringList({s->grid.cell(1, row), s->grid.cell(2, row), s->grid.cell(3, row)}), expected)
                << c.line.toStdString() << " row " << row;
        }
    }
}

TEST(NativeFile, OlderFormat) {
    const QByteArray file = ".\t_1_Length _2_Site\t_4_Notes  \"Quoted name\"\n"
                            "_12_S1 3.5 alpha\t\"quoted text\"\n"
                            "_3_S2 . beta\n"
                            "plain 7 .5 x\n";
    ASSERT_TRUE(isoldtavofile(file));
    ASSERT_FALSE(istavofile(file));
    auto s = std::make_unique<Tstageddocument>();
    s->grid.initializeGrid();
    ASSERT_EQ(readoldtavofile(*s, "old.dat", file), 0);
    const Tdocument& g = s->grid;
    EXPECT_EQ(g.rowcount(), 6);
    EXPECT_EQ(g.cell(4, 2), "Length");
    EXPECT_EQ(g.cell(4, 1), "Ordinal");
    EXPECT_EQ(g.typepicture(4), "o_blue");
    EXPECT_EQ(g.cell(5, 2), "Site");
    EXPECT_EQ(g.cell(5, 1), "Nominal");
    EXPECT_EQ(g.cell(6, 2), "Notes");
    EXPECT_EQ(g.cell(6, 1), "String");
    EXPECT_EQ(g.cell(7, 2), "Quoted name");
    EXPECT_EQ(g.cell(3, 3), "S1");
    EXPECT_EQ(g.cell(2, 3), "Fill triang");
    EXPECT_EQ(g.cell(1, 3), "Yellow");
    EXPECT_EQ(g.cell(4, 3), "3.5");
    EXPECT_EQ(g.cell(5, 3), "alpha");
    EXPECT_EQ(g.cell(6, 3), "quoted text");
    EXPECT_EQ(g.cell(3, 4), "S2");
    EXPECT_EQ(g.cell(2, 4), "X");
    EXPECT_EQ(g.cell(1, 4), "Green");
    EXPECT_EQ(g.cell(4, 4), ""); // "." is a missing value
    EXPECT_EQ(g.cell(3, 5), "plain");
    EXPECT_EQ(g.cell(5, 5), "");
    EXPECT_EQ(g.cell(6, 5), "x");
}

// Names of the older format lose their marks and are cut to 256 characters at character
// boundaries: a character of two UTF-16 units is kept whole or left out whole.
TEST(NativeFile, OlderFormatCutsNamesBetweenCharacters) {
    const QString smiley = QStringLiteral("\U0001F600");
    const QString longname = QString(255, u'a') + smiley + "bc";
    const QByteArray file =
        (".\t_1" + smiley + "Name\t_2_" + longname + "\n_3" + smiley + "S1 1 2\n_1_" + longname + " 3 4\n").toUtf8();
    auto s = std::make_unique<Tstageddocument>();
    s->grid.initializeGrid();
    ASSERT_EQ(readoldtavofile(*s, "old.dat", file), 0);
    const Tdocument& g = s->grid;
    EXPECT_EQ(g.cell(4, 2), "Name");
    EXPECT_EQ(g.cell(4, 1), "Ordinal");
    EXPECT_EQ(g.cell(5, 2), QString(255, u'a') + smiley);
    EXPECT_EQ(g.cell(3, 3), "S1");
    EXPECT_EQ(g.cell(2, 3), "X");
    EXPECT_EQ(g.cell(3, 4), QString(255, u'a') + smiley);
    EXPECT_EQ(g.cell(2, 4), "Plus");
    // Every name goes through UTF-8 (a save) unchanged.
    for (int r = 2; r <= 4; ++r)
        for (int c = 3; c <= 5; ++c)
            EXPECT_EQ(QString::fromUtf8(g.cell(c, r).toUtf8()), g.cell(c, r)) << c << ", " << r;
}

} // namespace
