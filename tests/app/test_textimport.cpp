// The decoding of other programs' text files and the text import's layout of fields in the grid.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringEncoder>

#include <random>

#include "app/document.h"
#include "app/formats/nativefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "app/formats/textimport.h"
#include "tests/app/allocationlimit.h"

namespace {

TEST(TextDecode, ByteOrderMarksUtf8AndWindows1252) {
    const QString text = QStringLiteral("caf\u00e9;\u20ac;\U0001F600");
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const std::pair<QByteArray, QString> cases[] = {
        {text.toUtf8(), text},
        {"\xEF\xBB\xBF" + text.toUtf8(), text},
        {le(text), text},
        {be(text), text},
        // Not UTF-8: Windows-1252, with its letters at 0x80..0x9F.
        {"caf\xE9;\x80;\x9C\x8A\x9F", QStringLiteral("caf\u00e9;\u20ac;\u0153\u0160\u0178")},
        // One bad byte makes the whole file Windows-1252.
        {QString("\u00e6").toUtf8() + "\xFF", QStringLiteral("\u00c3\u00a6\u00ff")},
        // Bytes Windows-1252 leaves undefined, and NUL, stay as control codes.
        {QByteArray("\x81\x00\x8D", 3), QString::fromUtf16(u"\u0081\u0000\u008D", 3)},
        {"", ""},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(decodetext(bytes), expected) << bytes.toHex().toStdString();
}

TEST(TextDecode, LinesEndAtLfCrLfOrCr) {
    const std::pair<const char*, QStringList> cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb\n\n", {"a", "", "b", ""}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& [bytes, expected] : cases)
        EXPECT_EQ(loadtextlines(bytes).tolist(), expected) << bytes;
}

// Files of more than a block (large files are checked and cut in pieces of about 256 KB): the
// lines and the encoding are those of the whole text split at LF, CR LF and CR, whatever falls at
// a piece's edge — a CR LF pair, a lone CR, a character of several bytes, an invalid byte.
TEST(TextDecode, LargeFilesGiveTheLinesOfTheWholeText) {
    std::mt19937 random(7);
    const char* const pieces[] = {
        "\n", "\r\n", "\r", "\n\n", "x", "12.5\t", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    for (const bool invalid : {false, true}) {
        QByteArray bytes;
        while (bytes.size() < 1'200'000)
            bytes += pieces[random() % std::size(pieces)];
        if (invalid)
            bytes[900'000] = '\xFF';
        SCOPED_TRACE(invalid ? "invalid" : "valid");
        const QString text = invalid ? fromwindows1252(bytes) : QString::fromUtf8(bytes);
        QStringList expected = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
        if (expected.back().isEmpty())
            expected.removeLast();
        const Ttextlines lines = loadtextlines(bytes);
        EXPECT_EQ(lines.validutf8(), !invalid);
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype k = 0; k < lines.size(); ++k)
            ASSERT_EQ(lines[k], expected[k]) << k;
    }
}

// A UTF-8 byte-order mark is passed over where the lines start, not cut off by copying the bytes
// after it (which for a large mapped file would hold it twice): the lines keep the file's bytes.
TEST(TextDecode, AByteOrderMarkIsPassedOverWithoutCopyingTheFile) {
    const QByteArray cases[] = {"\xEF\xBB\xBF"
                                "a\tb\nc\r\n",
                                "\xEF\xBB\xBF", "\xEF\xBB\xBF\n", "a\nb"};
    for (const QByteArray& content : cases) {
        SCOPED_TRACE(content.toHex().toStdString());
        const qsizetype mark = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
        const QByteArray after = withoututf8mark(content);
        EXPECT_EQ(after.constData(), content.constData() + mark);
        EXPECT_EQ(after, content.mid(mark));
        const Ttextlines lines = loadtextlines(content);
        EXPECT_EQ(lines.tolist(), loadtextlines(content.mid(mark)).tolist());
        EXPECT_EQ(lines.textsize(), content.size() - mark);
        if (!lines.empty())
            EXPECT_EQ(lines.byteline(0).data(), content.constData() + mark);
    }
}

// A byte-order mark inside a file (two files joined) is text, kept where a line or a field starts
// as anywhere else, by the lines and by the whole text alike; only the mark at the very start of a
// file is passed over.
TEST(TextDecode, AByteOrderMarkInsideAFileIsText) {
    const QByteArray mark = "\xEF\xBB\xBF";
    const QByteArray cases[] = {"a\n" + mark + "b\xC3\xA9\n", mark + "a\n" + mark + "b\n", mark + mark + "a\n",
                                "x\t" + mark + "y\n" + mark + "\n", "caf\xE9\n" + mark + "b\n"};
    for (const QByteArray& content : cases) {
        SCOPED_TRACE(content.toHex().toStdString());
        const Ttextlines lines = loadtextlines(content);
        QStringList expected = decodetext(content).split(u'\n');
        expected.removeLast();
        EXPECT_EQ(lines.tolist(), expected);
        if (isvalidutf8(content))
            EXPECT_EQ(decodetext(content).count(QChar(0xFEFF)),
                      content.count(mark) - (content.startsWith(mark) ? 1 : 0));
        for (qsizetype k = 0; k < lines.size(); ++k)
            EXPECT_EQ(lines.decode(lines.byteline(k)), lines[k]);
    }
    EXPECT_EQ(loadtextlines("a\n" + mark + "b\n")[1], QStringLiteral("\uFEFFb"));
    QStringEncoder le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    EXPECT_EQ(decodetext(le(QStringLiteral("\uFEFFa"))), QStringLiteral("\uFEFFa"));
}

// The quick check of UTF-8 that decides how a file is read gives the answer Qt's own check gives:
// on every sequence of one and two bytes, on every lead byte with continuation bytes at the edges
// of their ranges, and with those sequences after runs of ASCII of every length up to 40 (which
// the check passes over many bytes at a time).
TEST(TextDecode, Utf8CheckAgreesWithQt) {
    std::vector<QByteArray> cases;
    for (int a = 0; a < 256; ++a) {
        cases.push_back(QByteArray(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b)
            cases.push_back(QByteArray(1, static_cast<char>(a)) + static_cast<char>(b));
    }
    const char edges[] = {'\x00', '\x41', '\x7F', '\x80', '\x8F', '\x90', '\x9F', '\xA0', '\xBF', '\xC0', '\xFF'};
    for (int lead = 0xC0; lead < 256; ++lead)
        for (const char b : edges)
            for (const char c : edges) {
                const QByteArray three = QByteArray(1, static_cast<char>(lead)) + b + c;
                cases.push_back(three);
                for (const char d : edges)
                    cases.push_back(three + d);
            }
    const QByteArray samples[] = {"\xC3\xA9",         "\xED\x9F\xBF", "\xED\xA0\x80", "\xF4\x8F\xBF\xBF",
                                  "\xF4\x90\x80\x80", "\xE0\x9F\xBF", "\x80",         "\xC3"};
    for (int run = 0; run <= 40; ++run)
        for (const QByteArray& sample : samples) {
            cases.push_back(QByteArray(run, 'a') + sample);
            cases.push_back(QByteArray(run, 'a') + sample + QByteArray(run, 'b'));
        }
    for (const QByteArray& bytes : cases)
        ASSERT_EQ(isvalidutf8(bytes), QByteArrayView(bytes).isValidUtf8()) << bytes.toHex().toStdString();
}

// A long line of few cells takes room by its cells, not an end of a cell for every byte: the text
// import (tab, comma) and the native reader (for a row beyond the reset grid) build the row of a
// line of 512 KB or 4 MB in less than three times its size.
TEST(LongLine, RowsTakeRoomByTheirCells) {
    for (const qsizetype size : {512 << 10, 4 << 20}) {
        SCOPED_TRACE(size);
        QByteArray line(size, 'x');
        line[size / 2] = ',';
        for (const Tseparator sep : {Tseparator::Tab, Tseparator::Comma}) {
            const Ttextlines lines = loadtextlines(line);
            Tdocument grid;
            ASSERT_TRUE(withinallocation(3 * size, [&] { importtext(lines, {4, 3}, sep, grid); }));
            EXPECT_EQ(grid.cell(4, 3).size(), sep == Tseparator::Tab ? size : size / 2);
        }
        QByteArray native = ":\t\t\t-\t\n";
        for (int r = 2; r < 110; ++r)
            native += "\t\t\t1\t\n";
        native += "\t\t\t" + line + "\t\n";
        Tstageddocument staged;
        staged.grid.initializeGrid();
        ASSERT_TRUE(withinallocation(3 * size, [&] { readtavofile(staged, "long.dat", native); }));
        EXPECT_EQ(staged.grid.cell(4, 110).size(), size);
    }
}

// A document of one long cell: its undo snapshot keeps the cell's compact form, and the grid draws
// its start only (the whole text stays for editing and Undo gives it back).
TEST(LongLine, SnapshotAndDrawingTakeLittleMoreThanTheCell) {
    const qsizetype size = 4 << 20;
    const QByteArray line = QByteArray(size / 2, 'x') + "\xC3\xA9" + QByteArray(size / 2, 'y');
    Tdocument grid;
    grid.initializeGrid();
    importtext(loadtextlines(line), {4, 3}, Tseparator::Tab, grid);
    grid.doundo = true;
    ASSERT_TRUE(withinallocation(size + size / 4, [&] { grid.undosave(false); }));
    QString shown;
    ASSERT_TRUE(withinallocation(size / 4, [&] { shown = grid.data(grid.index(2, 3), Qt::DisplayRole).toString(); }));
    EXPECT_EQ(shown, QString(10000, 'x') + QChar(0x2026));
    EXPECT_EQ(grid.data(grid.index(2, 3), Qt::EditRole).toString().size(), size + 1);
    grid.setcell(4, 3, QStringLiteral("short"));
    grid.undosave(false);
    grid.undo();
    EXPECT_EQ(grid.cell(4, 3), QString::fromUtf8(line));
}

// Texts up to 10000 characters show whole, longer ones their first 10000 and "…", whether their
// row is packed or not and however many bytes their characters take.
TEST(LongLine, CellsShowTheirFirst10000Characters) {
    const QString e = QStringLiteral("\u00E9"), clef = QStringLiteral("\U0001D11E");
    const struct {
        QString text, shown;
    } cases[] = {
        {QString(10000, 'a'), QString(10000, 'a')},
        {QString(10001, 'a'), QString(10000, 'a') + QChar(0x2026)},
        {e.repeated(10000), e.repeated(10000)},
        {e.repeated(20000), e.repeated(10000) + QChar(0x2026)},
        {clef.repeated(6000), clef.repeated(5000) + QChar(0x2026)},
        {QStringLiteral("12.5"), QStringLiteral("12.5")},
    };
    for (const auto& c : cases)
        for (bool packed : {true, false}) {
            SCOPED_TRACE(::testing::Message() << c.text.size() << (packed ? " packed" : " unpacked"));
            Tdocument grid;
            grid.initializeGrid();
            if (!packed) // a change before the last filled cell unpacks the row
                grid.setcell(5, 3, QStringLiteral("after"));
            grid.setcell(4, 3, c.text);
            EXPECT_EQ(grid.data(grid.index(2, 3), Qt::DisplayRole).toString(), c.shown);
            EXPECT_EQ(grid.data(grid.index(2, 3), Qt::EditRole).toString(), c.text);
        }
}

// Lines of a megabyte and more, which go into their rows directly, read cell for cell as the
// splitting of the line gives them, in every layout, beside short lines.
TEST(LongLine, ReadsCellForCellAsAShortLine) {
    const char* forms[] = {"1.5", "", "a b  ", "x\t", "\xC3\xA9t\xC3\xA9", " lead", "?"};
    std::mt19937 rng(17);
    for (const Tseparator sep : {Tseparator::Tab, Tseparator::Comma}) {
        const char at = sep == Tseparator::Tab ? '\t' : ',';
        std::vector<QByteArray> lines = {"s1,s2\ts3", {}, "short"};
        while (lines[1].size() < (3 << 19))
            lines[1] += QByteArray(static_cast<qsizetype>(rng() % 40), 'z') + forms[rng() % std::size(forms)] + at;
        lines[1] += "last";
        QByteArray file;
        for (const QByteArray& line : lines)
            file += line + '\n';
        for (const Timportlayout layout : {Timportlayout{4, 3}, Timportlayout{1, 1}, Timportlayout{3, 2}}) {
            Tdocument grid;
            importtext(loadtextlines(file), layout, sep, grid);
            for (size_t k = 0; k < lines.size(); ++k) {
                const int r = layout.startrow + static_cast<int>(k);
                QStringList expected, read;
                forfields(lines[k].constData(), lines[k].size(), sep, [&](int m, const char* b, qsizetype n) {
                    const int c = layout.startcol + m;
                    if (r >= FIXEDROWS && c >= FIXEDCOLS) {
                        expected << QString::fromUtf8(b, n);
                        read << grid.cell(c, r);
                    }
                });
                ASSERT_EQ(read, expected) << static_cast<int>(sep) << " line " << k;
            }
        }
    }
}

class TextImport : public ::testing::Test {
protected:
    void import(const char* text, Timportlayout layout = {}, Tseparator sep = Tseparator::Tab) {
        importtext(loadtextlines(text), layout, sep, grid);
    }
    // Row r from column c on, up to the last non-empty cell.
    QStringList row(int r, int from = 4) const {
        QStringList cells;
        for (int c = from; c < grid.colcount(); ++c)
            cells << grid.cell(c, r);
        while (!cells.isEmpty() && cells.back().isEmpty())
            cells.removeLast();
        return cells;
    }
    Tdocument grid;
};

TEST_F(TextImport, CommaFileWithThePresets) {
    import("Label,A,B,C\nS1,1,2,3\nS2,4,5,6\n", {3, 2}, Tseparator::Comma);
    EXPECT_EQ(grid.cell(3, 2), "Label");
    EXPECT_EQ(row(2).mid(0, 3), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(grid.cell(3, 3), "S1");
    EXPECT_EQ(row(3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(grid.cell(3, 4), "S2");
    EXPECT_EQ(grid.rowcount(), 5);
    EXPECT_EQ(grid.colcount(), 30);
    // Columns beyond the file are named by their number; the corner cell is empty.
    EXPECT_EQ(grid.cell(7, 2), "4");
    EXPECT_EQ(grid.cell(0, 0), "");
}

TEST_F(TextImport, OnlyDataCellsBothWays) {
    import("1\t2\n3\t4\n", {4, 3});
    EXPECT_EQ(grid.cell(4, 3), "1");
    EXPECT_EQ(grid.cell(5, 4), "4");
    EXPECT_EQ(row(2), (QStringList() << "1"
                                     << "2"
                                     << "3"
                                     << "4"
                                     << "5"
                                     << "6"
                                     << "7"
                                     << "8"
                                     << "9"
                                     << "10"
                                     << "11"
                                     << "12"
                                     << "13"
                                     << "14"
                                     << "15"
                                     << "16"
                                     << "17"
                                     << "18"
                                     << "19"
                                     << "20"
                                     << "21"
                                     << "22"
                                     << "23"
                                     << "24"
                                     << "25"
                                     << "26"));
    EXPECT_EQ(grid.cell(3, 3), "1");
    EXPECT_EQ(grid.cell(3, 4), "2");
    EXPECT_EQ(grid.cell(1, 4), "Black");
    EXPECT_EQ(grid.cell(2, 4), "Dot");
}

TEST_F(TextImport, FieldRules) {
    struct Case {
        const char* line;
        Tseparator sep;
        QStringList cells;
    };
    const Case cases[] = {
        {"1,,3", Tseparator::Comma, {"1", "", "3"}},
        {"1,2,", Tseparator::Comma, {"1", "2"}},
        {",1", Tseparator::Comma, {"", "1"}},
        {" 1 , 2\t", Tseparator::Comma, {" 1", " 2"}},
        {"\"a,b\",c", Tseparator::Comma, {"\"a", "b\"", "c"}},
        {"1\t\t3\t", Tseparator::Tab, {"1", "", "3"}},
        {"a b\tc ", Tseparator::Tab, {"a b", "c"}},
        {" \t 1  \t\t2 \t", Tseparator::Whitespace, {"1", "2"}},
        {"x", Tseparator::Whitespace, {"x"}},
    };
    for (const Case& c : cases) {
        import(c.line, {4, 3}, c.sep);
        EXPECT_EQ(row(3), c.cells) << c.line;
    }
    // A field at a column that a line leaves out stays empty.
    import("1,2,3\n4\n", {4, 3}, Tseparator::Comma);
    EXPECT_EQ(row(4), QStringList{"4"});
}

TEST_F(TextImport, ManyLinesAndWideLines) {
    QByteArray text;
    for (int i = 1; i <= 200; ++i)
        text += "r" + QByteArray::number(i) + "\t" + QByteArray::number(i) + "\n";
    QByteArray wide = "name";
    for (int i = 1; i <= 40; ++i)
        wide += "\tc" + QByteArray::number(i);
    import(wide + "\n" + text);
    EXPECT_EQ(grid.rowcount(), 203);
    EXPECT_EQ(grid.cell(3, 202), "r200");
    EXPECT_EQ(grid.cell(0, 150), "148");
    // 40 fields from column 4: the grid widens to column 43, new columns named on.
    EXPECT_EQ(grid.colcount(), 44);
    EXPECT_EQ(grid.cell(43, 2), "c40");
    EXPECT_EQ(grid.cell(43, 1), "-");
    import(text);
    EXPECT_EQ(grid.rowcount(), 202);
    EXPECT_EQ(grid.cell(3, 150), "r149");
    EXPECT_EQ(grid.cell(3, 201), "r200");
}

TEST_F(TextImport, TypesRowSetsTypesAndPictures) {
    import("Color\tSymbol\tName\tGroup\tOrdinal\tbad\tString\n"
           "\t\t\tg\tDepth\tx\ts\n"
           "Red\tStar\tS1\t1\t2\t3\tt\n"
           "nocolour\tnosymbol\t\t1\t2\t3\tt\n",
           {1, 1});
    EXPECT_EQ(grid.cell(4, 1), "Group");
    EXPECT_EQ(grid.typepicture(4), "g_blue");
    EXPECT_EQ(grid.typepicture(5), "o_blue");
    EXPECT_EQ(grid.cell(6, 1), "-");
    EXPECT_EQ(grid.typepicture(6), "");
    EXPECT_EQ(grid.typepicture(7), "s_blue");
    EXPECT_EQ(grid.cell(5, 2), "Depth");
    // Colours and symbols from the file, repaired where invalid; an empty name gets the number.
    EXPECT_EQ(grid.cell(1, 3), "Red");
    EXPECT_EQ(grid.rowswatch(3), 0xFFFF0000u);
    EXPECT_EQ(grid.cell(2, 3), "Star");
    EXPECT_EQ(grid.cell(1, 4), "Black");
    EXPECT_EQ(grid.cell(2, 4), "Dot");
    EXPECT_EQ(grid.cell(3, 4), "2");
}

// A generated file of fields in every odd form, read cell for cell: each line's fields are what
// splitting the line gives (at every tab or comma, trailing blanks and tabs removed, a separator at
// the end starting no field; or the runs without blanks and tabs), in UTF-8, with a byte-order
// mark, in UTF-16 and in Windows-1252.
TEST_F(TextImport, GeneratedFileOfOddFieldsReadsCellForCell) {
    const QStringList forms = {"1e5",
                               "-1.5E-3",
                               "+7",
                               "007",
                               "-0",
                               "3,14",
                               ".5",
                               "5.",
                               "?",
                               "",
                               "\"q, r\"",
                               "\"unclosed",
                               "x\"\"y",
                               "  lead",
                               "trail  ",
                               "a b",
                               "\u00e9t\u00e9",
                               "\u65e5\u672c",
                               "NaN",
                               "1 000",
                               "A",
                               "<x>",
                               "-",
                               "Group",
                               "\t",
                               "\U0001F600"};
    std::mt19937 rng(8128);
    QStringList lines;
    for (int k = 0; k < 400; ++k) {
        QStringList fields;
        const int n = static_cast<int>(rng() % 45);
        for (int m = 0; m < n; ++m)
            fields << forms[static_cast<qsizetype>(rng() % static_cast<uint32_t>(forms.size()))];
        lines << fields.join(QStringLiteral("%1"));
    }
    const auto cut = [](const QString& line, Tseparator sep) {
        if (sep == Tseparator::Whitespace)
            return line.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
        const QChar at = sep == Tseparator::Tab ? u'\t' : u',';
        QStringList fields = line.isEmpty() ? QStringList() : line.split(at);
        if (line.endsWith(at))
            fields.removeLast();
        for (QString& f : fields)
            while (f.endsWith(u' ') || f.endsWith(u'\t'))
                f.chop(1);
        return fields;
    };
    for (const Tseparator sep : {Tseparator::Tab, Tseparator::Comma, Tseparator::Whitespace}) {
        const QString glue = sep == Tseparator::Tab ? QStringLiteral("\t") : sep == Tseparator::Comma ? "," : " \t ";
        const QString text = lines.join(QStringLiteral("\n")).arg(glue) + u'\n';
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QString latin = text;
        latin.remove(QRegularExpression(QStringLiteral("[^\\x00-\\xff]")));
        const std::pair<QByteArray, QString> files[] = {{text.toUtf8(), text},
                                                        {"\xEF\xBB\xBF" + text.toUtf8(), text},
                                                        {utf16(text), text},
                                                        {latin.toLatin1(), latin}};
        for (const auto& [bytes, decoded] : files) {
            const QStringList read = decoded.split(u'\n');
            for (const Timportlayout layout : {Timportlayout{4, 3}, Timportlayout{3, 2}, Timportlayout{1, 1}}) {
                importtext(loadtextlines(bytes), layout, sep, grid);
                int widest = 0;
                for (int k = 0; k < 400; ++k) {
                    const QStringList fields = cut(read[k], sep);
                    widest = std::max(widest, static_cast<int>(fields.size()));
                    // The data cells; attribute cells are repaired (TypesRowSetsTypesAndPictures).
                    const int r = layout.startrow + k;
                    if (r < FIXEDROWS)
                        continue;
                    for (int c = std::max(layout.startcol, FIXEDCOLS); c < grid.colcount(); ++c) {
                        const int m = c - layout.startcol;
                        ASSERT_EQ(grid.cell(c, r), m < fields.size() ? fields[m] : QString())
                            << static_cast<int>(sep) << " line " << k << " field " << m;
                    }
                }
                EXPECT_EQ(grid.rowcount(), 400 + layout.startrow);
                EXPECT_EQ(grid.colcount(), std::max(30, layout.startcol + widest));
            }
        }
    }
}

TEST_F(TextImport, EmptyOrOneLineFilesKeepTheFixedRows) {
    for (const Timportlayout layout : {Timportlayout{3, 1}, Timportlayout{3, 2}, Timportlayout{4, 3}}) {
        import("", layout);
        EXPECT_EQ(grid.rowcount(), 4);
        EXPECT_EQ(grid.cell(0, 1), "Type");
        EXPECT_EQ(grid.cell(3, 3), "1");
        import("only", layout);
        EXPECT_EQ(grid.rowcount(), std::max(4, 1 + layout.startrow));
        EXPECT_EQ(grid.cell(layout.startcol, layout.startrow), "only");
    }
}

TEST_F(TextImport, FilesBeyondTheLimitsAreRefusedBeforeAnythingChanges) {
    import("kept");
    const QByteArray widerow(100001, ',');
    EXPECT_THROW(importtext(loadtextlines(widerow), {4, 3}, Tseparator::Comma, grid), Tfileerror);
    // 501 lines of 100 000 fields: over 50 000 000 cells.
    QByteArray lines;
    const QByteArray line = QByteArray(99999, '\t') + "x\n";
    for (int i = 0; i < 501; ++i)
        lines += line;
    EXPECT_THROW(importtext(loadtextlines(lines), {4, 3}, Tseparator::Tab, grid), Tfileerror);
    EXPECT_EQ(grid.cell(3, 2), "kept");
    EXPECT_EQ(grid.colcount(), 30);
}

} // namespace
