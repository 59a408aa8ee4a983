// The grid limits of the file readers: a file is refused only when its data need more rows,
// columns or data cells than the grid holds, never for the empty rows and columns of the reset
// grid (102 rows, 30 columns).
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include "app/document.h"
#include "app/formats/arlequinfile.h"
#include "app/formats/bgdatumfile.h"
#include "app/formats/nativefile.h"
#include "app/formats/nexusfile.h"
#include "app/formats/ntsysfile.h"
#include "app/formats/rascfile.h"
#include "app/formats/sequencefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "app/formats/textimport.h"
#include "app/formats/tpsfile.h"
#include "app/formats/xlsfile.h"
#include "tests/support/readertest.h"

namespace {

// 1 700 000 lines of one number: 1.7 million data cells, far within the 50 million of the limit,
// although the grid's 30 columns make 51 million cells.
TEST(TallFiles, ATallTextFileWithinTheCellLimitOpens) {
    const int lines = 1'700'000;
    const QByteArray text = QByteArray("7\n").repeated(lines);
    Tdocument grid;
    ASSERT_NO_THROW(importtext(loadtextlines(text), {4, 3}, Tseparator::Tab, grid));
    EXPECT_EQ(grid.rowcount(), lines + FIXEDROWS);
    EXPECT_EQ(grid.colcount(), 30);
    EXPECT_EQ(grid.cell(FIXEDCOLS, lines + 2), "7");
    EXPECT_EQ(grid.cell(3, lines + 2), QString::number(lines));
}

// Lowers the cell limit for one test.
class Tcelllimit {
public:
    explicit Tcelllimit(int64_t cells) : saved(gridlimits()) { gridlimits().cells = cells; }
    ~Tcelllimit() { gridlimits() = saved; }
    Tcelllimit(const Tcelllimit&) = delete;
    Tcelllimit& operator=(const Tcelllimit&) = delete;

private:
    Tgridlimits saved;
};

QByteArray number(int64_t n) { return QByteArray::number(static_cast<qlonglong>(n)); }

// Files of each reader whose data are rows x cols data cells (rows from 3, columns from 4).
struct Tmaker {
    const char* format;
    Treader reader;
    const char* extension;
    std::function<QByteArray(int rows, int cols)> make;
};

QByteArray textfile(int rows, int cols) {
    QByteArray line = "1";
    for (int c = 1; c < cols; ++c)
        line += "\t" + number(c);
    return (line + "\n").repeated(rows);
}

QByteArray nativefile(int rows, int cols) {
    QByteArray f = ":\t\t\t" + QByteArray("-\t").repeated(cols) + "\n\t\t\t" + QByteArray("V\t").repeated(cols) + "\n";
    for (int r = 1; r <= rows; ++r)
        f += "Black\tDot\t" + number(r) + "\t" + QByteArray("5\t").repeated(cols) + "\n";
    return f;
}

QByteArray oldnativefile(int rows, int cols) {
    QByteArray f = "." + QByteArray(" V").repeated(cols) + "\n";
    for (int r = 1; r <= rows; ++r)
        f += "r" + number(r) + QByteArray(" 5").repeated(cols) + "\n";
    return f;
}

QByteArray fastafile(int rows, int cols) { return (">s\n" + QByteArray(cols, 'A') + "\n").repeated(rows); }

QByteArray phylipfile(int rows, int cols) {
    QByteArray f = number(rows) + " " + number(cols) + "\n";
    for (int r = 0; r < rows; ++r)
        f += QByteArray("taxon").leftJustified(10, ' ') + QByteArray(cols, 'C') + "\n";
    return f;
}

QByteArray nexusfile(int rows, int cols) {
    QByteArray f = "#NEXUS\nBEGIN DATA;\nDIMENSIONS NTAX=" + number(rows) + " NCHAR=" + number(cols) + ";\nMATRIX\n";
    for (int r = 1; r <= rows; ++r)
        f += "t" + number(r) + " " + QByteArray(cols, 'G') + "\n";
    return f + ";\nEND;\n";
}

QByteArray ntsysfile(int rows, int cols) {
    return "1 " + number(rows) + " " + number(cols) + " 0\n" + (QByteArray("1 ").repeated(cols) + "\n").repeated(rows);
}

QByteArray tpsfile(int rows, int cols) {
    // cols / 2 landmarks of two coordinates each.
    return ("LM=" + number(cols / 2) + "\n" + QByteArray("1 2\n").repeated(cols / 2) + "ID=s\n").repeated(rows);
}

QByteArray bgdatumfile(int rows, int cols) {
    // One section of rows levels; its name in column 4, then cols - 1 taxa.
    QByteArray f = "DATUM\nSECTION A levels 1 to " + number(rows) + "\n";
    for (int c = 1; c < cols; ++c)
        f += "t" + number(c) + " 1 " + number(rows) + "\n";
    return f;
}

QByteArray arlequinfile(int rows, int cols) {
    // Sample numbers in column 4, then cols - 1 loci.
    QByteArray f = "[Profile]\n  DataType=STANDARD\n  LocusSeparator=WHITESPACE\n[Data]\n[[Samples]]\n"
                   "SampleName=\"a\"\nSampleSize=" +
                   number(rows) + "\nSampleData={\n";
    for (int r = 1; r <= rows; ++r)
        f += "i" + number(r) + " 1" + QByteArray(" A").repeated(cols - 1) + "\n";
    return f + "}\n";
}

// What a reader made of a file: the grid's size, or the refusal's message.
struct Toutcome {
    bool read = false;
    QString message;
    int rows = 0, cols = 0;
};

class ReaderLimits : public ::testing::Test {
protected:
    Toutcome read(const Tmaker& m, int rows, int cols) {
        const QByteArray content = m.make(rows, cols);
        Toutcome o;
        if (!m.reader) {
            Tdocument grid;
            try {
                importtext(loadtextlines(content), {4, 3}, Tseparator::Tab, grid);
                o.read = true;
            } catch (const Tfileerror& e) {
                o.message = e.message;
            }
            o.rows = grid.rowcount();
            o.cols = grid.colcount();
            return o;
        }
        const QString file = dir.filePath(QStringLiteral("f") + QString::fromLatin1(m.extension));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        const Tstagedread r = stagedread(m.reader, content, file);
        o.read = r.result == 0;
        o.message = r.error;
        o.rows = r.grid().rowcount();
        o.cols = r.grid().colcount();
        return o;
    }
    QTemporaryDir dir;
};

// A token that is no number is quoted in the message by its first 40 characters and "…", however
// long it is, in every reader that quotes one.
TEST(LongTokens, MessagesQuoteTheirFirst40Characters) {
    const QByteArray token = "1" + QByteArray(1 << 20, 'x');
    const QString quoted = "'1" + QString(39, u'x') + QStringLiteral("\u2026'");
    const QByteArray grid = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n";
    const std::pair<Treader, QByteArray> cases[] = {
        {readtavofile, grid + "<decimals>" + token + "\n"},
        {readtavofile, grid + "<colwidths " + token + " >\n"},
        {readtavofile, grid + "<stratchart 375 " + token + " 0 0 \"F\" 9 11 >\n"},
        {readtavofile, grid + "<stratchart 375 0 0 0 \"F\" " + token + " 11 >\n"},
        {readphylipfile, token + " 5\nHomo sapiensACGTA\n"},
        {ReadNexusFile, "#NEXUS\nbegin data;\ndimensions ntax=" + token + " nchar=5;\nmatrix\n"},
        {ReadTpsFile, "LM=" + token + "\n1 2\n"},
        {readntsysfile, "1 " + token + " 2 0\n1 2\n"},
    };
    for (const auto& [reader, content] : cases) {
        const Tstagedread r = stagedread(reader, content);
        EXPECT_EQ(r.result, -1) << content.left(60).toStdString();
        EXPECT_TRUE(r.error.contains(quoted)) << r.error.left(200).toStdString();
        EXPECT_LT(r.error.size(), 100) << content.left(60).toStdString();
    }
    // A token of 40 characters or fewer is quoted whole; one of two-unit characters is cut between
    // them.
    EXPECT_EQ(shorttoken(QString(40, u'y')), QString(40, u'y'));
    EXPECT_EQ(shorttoken(QString(20, u'y') + "\U0001F600\U0001F600" + QString(30, u'z')),
              QString(20, u'y') + "\U0001F600\U0001F600" + QString(18, u'z') + QStringLiteral("\u2026"));
    EXPECT_EQ(shorttoken(QString(39, u'y') + "\U0001F600z"), QString(39, u'y') + "\U0001F600\u2026");
}

// With the limit lowered to 1000 data cells: 400 rows of 2 data columns (800 cells, but 12 000
// with the reset grid's 30 columns) are read; 5 rows of 150 (750 cells, but 15 000 with the reset
// grid's 102 rows) are read; 400 rows of 3 columns (1200 cells) are refused with the limit's
// message. Every reader that checks the limit, also the spreadsheet and RASC readers (below).
TEST_F(ReaderLimits, EveryReaderCountsOnlyTheCellsItsDataNeed) {
    const Tmaker makers[] = {
        {"text import", nullptr, ".txt", textfile},
        {"native", readtavofile, ".dat", nativefile},
        {"older native", readoldtavofile, ".dat", oldnativefile},
        {"FASTA", readfastafile, ".fas", fastafile},
        {"PHYLIP", readphylipfile, ".phy", phylipfile},
        {"Nexus", ReadNexusFile, ".nex", nexusfile},
        {"NTSYS", readntsysfile, ".nts", ntsysfile},
        {"TPS", ReadTpsFile, ".tps", tpsfile},
        {"BG datum", ReadBgDatumFile, ".txt", bgdatumfile},
        {"Arlequin", readarlequinFile, ".arp", arlequinfile},
    };
    const Tcelllimit limit(1000);
    EXPECT_EQ(read(makers[0], 400, 3).message, "The file is too large to open: 403 rows and 7 columns");
    EXPECT_EQ(read(makers[1], 400, 3).message, "The file is too large to open: 403 rows and 7 columns");
    for (const Tmaker& m : makers) {
        const Toutcome tall = read(m, 400, 2);
        EXPECT_TRUE(tall.read) << m.format << ": " << tall.message.toStdString();
        EXPECT_EQ(tall.rows, 403) << m.format;
        const Toutcome wide = read(m, 5, 150);
        EXPECT_TRUE(wide.read) << m.format << ": " << wide.message.toStdString();
        EXPECT_EQ(wide.cols, 154) << m.format;
        // TPS files hold pairs of coordinates: 400 rows of 4 columns.
        const Toutcome large = read(m, 400, m.reader == ReadTpsFile ? 4 : 3);
        // The message names the grid when the limit was passed: a reader that grows the grid row
        // by row stops before the last row.
        EXPECT_FALSE(large.read) << m.format;
        EXPECT_TRUE(large.message.startsWith(QStringLiteral("The file is too large to open: ")))
            << m.format << ": " << large.message.toStdString();
    }
}

TEST_F(ReaderLimits, SpreadsheetsCountOnlyTheCellsTheirDataNeed) {
    const Tcelllimit limit(1000);
    const auto workbook = [this](int rows, int cols) {
        Tdocument sheet;
        sheet.setcolcount(cols);
        sheet.setrowcount(rows);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                sheet.setcell(c, r, QString::number(r + c));
        const QString file = dir.filePath(QStringLiteral("w%1x%2.xls").arg(rows).arg(cols));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        QString error;
        EXPECT_TRUE(writexls(out, sheet, {0, 0}, error)) << error.toStdString();
        return file;
    };
    const auto read = [](const QString& file) -> QString {
        Tdocument grid;
        grid.initializeGrid();
        try {
            readxls(grid, file, {4, 3});
        } catch (const Tfileerror& e) {
            return e.message;
        }
        return QStringLiteral("read %1 x %2").arg(grid.rowcount()).arg(grid.colcount());
    };
    EXPECT_EQ(read(workbook(400, 2)), "read 403 x 30");
    EXPECT_EQ(read(workbook(5, 150)), "read 102 x 154");
    EXPECT_EQ(read(workbook(400, 3)), "The file is too large to open: 403 rows and 7 columns");
}

TEST_F(ReaderLimits, RascCountsOnlyTheCellsItsDataNeed) {
    // wells x events: every well holds events 1 .. events at depths 1 .. events.
    const auto set = [this](int wells, int events) {
        QByteArray dic, dat, dep = "DECIMAL DEPTH FILE\n", depths;
        for (int e = 1; e <= events; ++e) {
            dic += "event " + number(e) + "\n";
            depths += QByteArray::number(e).rightJustified(4, '0') + ".00,";
        }
        QByteArray fields;
        for (int e = 1; e <= events; ++e) {
            fields += number(e).rightJustified(4, ' ');
            if (e % 20 == 0)
                fields += "\n";
        }
        for (int w = 1; w <= wells; ++w) {
            dat += "W" + number(w) + "\n" + fields + "-999\n";
            dep += "W" + number(w) + "\nx\ny\n" + depths + "\n";
        }
        const QString base = dir.filePath(QStringLiteral("r%1x%2").arg(wells).arg(events));
        for (const auto& [extension, bytes] : {std::pair{".dic", dic + "LAST\n"}, std::pair{".dep", dep + "LAST\n"},
                                               std::pair{".dat", dat + "LAST\n"}}) {
            QFile f(base + QString::fromLatin1(extension));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        return stagedread(readrascfile, dat + "LAST\n", base + ".dat");
    };
    const Tcelllimit limit(1000);
    const Tstagedread tall = set(400, 2);
    EXPECT_EQ(tall.result, 0) << tall.error.toStdString();
    EXPECT_EQ(tall.grid().rowcount(), 403);
    const Tstagedread wide = set(5, 150);
    EXPECT_EQ(wide.result, 0) << wide.error.toStdString();
    EXPECT_EQ(wide.grid().colcount(), 154);
    EXPECT_EQ(set(400, 3).error, "The file is too large to open: 403 rows and 7 columns");
}

} // namespace
