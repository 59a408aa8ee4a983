// Excel workbooks: our writer read back by freexl and by LibreOffice, LibreOffice's workbooks read
// by us, the start cell of Save as Excel and the format's limits.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include <freexl.h>

#include "app/formats/staging.h"
#include "app/formats/textexport.h"
#include "app/formats/xlsfile.h"
#include "platform/numberformat.h"
#include "platform/xlswriter.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"
#include "tests/support/testdata.h"

namespace {

const QString data = QString::fromUtf8(testdatadir()) + "/formats/";

class XlsFile : public ::testing::Test {
protected:
    void SetUp() override {
        setdecimalseparator('.');
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { setdecimalseparator(QChar()); }
    QString path(const QString& name) const { return dir.filePath(name); }
    bool save(const QString& name, const Tdocument& grid, Timportlayout start = {1, 1}) {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly))
            return false;
        QString error;
        const bool ok = writexls(f, grid, start, error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }
    QTemporaryDir dir;
};

// A grid with numbers, texts of every kind, empty cells and more than one block of 32 rows.
void fillmixed(Tdocument& grid) {
    grid.initializeGrid();
    grid.setrowcount(80);
    grid.setcolcount(9);
    grid.setcell(4, 1, "Ordinal");
    grid.setcell(4, 2, "Depth");
    grid.setcell(5, 2, "Note");
    grid.setcell(6, 2, "Empty");
    grid.setcell(7, 2, "Mixed");
    for (int r = 3; r < 70; ++r) {
        grid.setcell(4, r, formatg((r - 40) * 0.37, 15));
        grid.setcell(5, r, QStringLiteral("caf\u00e9 \u00c6r\u00f8 \u65e5\u672c %1").arg(r % 7));
        grid.setcell(7, r, r % 3 == 0 ? QStringLiteral("1E-7") : QStringLiteral("x\ty \"q\" %1").arg(r));
    }
    grid.setcell(8, 5, "123456789012");
    grid.setcell(8, 6, " 12"); // leading blank: a string
    grid.setcell(8, 7, "1,5"); // not a number under ".": a string
    grid.setcell(8, 8, "?");
}

// fillmixed with a text over several shared-string records.
void filllong(Tdocument& grid) {
    fillmixed(grid);
    grid.setcell(6, 9, QString(20000, QChar(0x3b1)) + "end");
}

TEST_F(XlsFile, LibreOfficeWorkbookReadsFromTheStartCell) {
    Tdocument grid;
    grid.initializeGrid();
    readxls(grid, data + "lo-sheet.xls", {3, 2});
    const std::pair<std::pair<int, int>, const char*> cells[] = {
        {{3, 2}, "Sample"},
        {{4, 2}, "Depth"},
        {{8, 2}, "E"},
        {{7, 2}, "Date"},
        {{3, 3}, "S1"},
        {{4, 3}, "1.5"},
        {{5, 3}, "3"},
        {{6, 3}, "caf\u00e9"},
        {{7, 3}, "2024-01-31"},
        {{4, 4}, "-0.25"},
        {{6, 4}, "a,b"},
        {{4, 5}, "1E-7"},
        {{5, 5}, ""},
        {{6, 5}, "\u00c6r\u00f8"},
        {{4, 6}, "123456789012"},
        {{3, 7}, "5"},
    };
    for (const auto& [at, text] : cells)
        EXPECT_EQ(grid.cell(at.first, at.second).toStdString(), QString::fromUtf8(text).toStdString())
            << at.first << "," << at.second;
    EXPECT_EQ(grid.rowcount(), 102);
    EXPECT_EQ(grid.colcount(), 30);
}

TEST_F(XlsFile, LargerSheetsWidenTheGrid) {
    Tdocument grid;
    grid.initializeGrid();
    readxls(grid, data + "lo-wide.xls", {4, 3});
    // 121 lines of 35 fields from (4, 3): rows to 123, columns to 38.
    EXPECT_EQ(grid.rowcount(), 124);
    EXPECT_EQ(grid.colcount(), 39);
    EXPECT_EQ(grid.cell(4, 3), "Name");
    EXPECT_EQ(grid.cell(38, 3), "V34");
    EXPECT_EQ(grid.cell(38, 123), "12034");
    // New rows and columns are named by their number, as the reset grid's.
    EXPECT_EQ(grid.cell(3, 123), "121");
    EXPECT_EQ(grid.cell(1, 123), "Black");
    EXPECT_EQ(grid.cell(2, 123), "Dot");
    EXPECT_EQ(grid.cell(35, 2), "32");
    EXPECT_EQ(grid.cell(35, 1), "-");
    // Cells the sheet does not reach stay as they were.
    EXPECT_EQ(grid.cell(4, 2), "A");
}

TEST_F(XlsFile, OurWorkbookReadsBackThroughFreexl) {
    Tdocument grid;
    fillmixed(grid);
    // Over two CONTINUE records. (freexl 1.0.6 fails on a string over three or more records when
    // other strings follow it, also in LibreOffice's workbooks; LibreOffice reads ours below.)
    grid.setcell(6, 9, QString(6000, QChar(0x3b1)) + "end");
    for (int r = 3; r < 80; ++r)
        grid.setcell(6, r == 9 ? 10 : r, QStringLiteral("unique %1").arg(r * 7919)); // many SST buckets
    ASSERT_TRUE(save("mixed.xls", grid));
    const std::vector<QStringList> cells = freexlcells(path("mixed.xls"), true);
    ASSERT_EQ(cells.size(), 79u); // rows 1 to 79
    for (int r = 1; r < 80; ++r)
        for (int c = 1; c < 9; ++c) {
            const QString& text = grid.cell(c, r);
            double v = 0;
            const QString expected = parsedecimal(text, v) ? "#" + formatg(v, 17) : text;
            EXPECT_EQ(cells[static_cast<size_t>(r - 1)][c - 1].toStdString(), expected.toStdString()) << c << "," << r;
        }
    // Read into the grid from the same start cell, every cell comes back.
    Tdocument back;
    back.initializeGrid();
    readxls(back, path("mixed.xls"), {1, 1});
    for (int r = 1; r < 80; ++r)
        for (int c = 1; c < 9; ++c) {
            double v = 0;
            const QString& text = grid.cell(c, r);
            const QString expected = parsedecimal(text, v) ? formatg(v, 15) : text;
            EXPECT_EQ(back.cell(c, r).toStdString(), expected.toStdString()) << c << "," << r;
        }
}

TEST_F(XlsFile, WorkbooksOverSevenMegabytesUseExtraFatSectors) {
    // 40 000 x 12 numbers: more FAT sectors than the compound file header can list.
    Tdocument grid;
    grid.setcolcount(12);
    grid.setrowcount(40000);
    for (int r = 0; r < 40000; ++r)
        for (int c = 0; c < 12; ++c)
            grid.setcell(c, r, QString::number(r * 12 + c));
    ASSERT_TRUE(save("big.xls", grid, {0, 0}));
    EXPECT_GT(QFileInfo(path("big.xls")).size(), 109 * 128 * 512);
    Tdocument back;
    back.initializeGrid();
    readxls(back, path("big.xls"), {1, 1});
    ASSERT_EQ(back.rowcount(), 40001);
    EXPECT_EQ(back.cell(1, 1), "0");
    EXPECT_EQ(back.cell(12, 40000), "479999");
    EXPECT_EQ(back.cell(7, 23456), QString::number(23455 * 12 + 6));
}

// A reading process that dies (as it would when the library trips over a damaged file) leaves
// the file unreadable and the grid as it was; the next read works.
TEST_F(XlsFile, AReadingProcessThatDiesLeavesTheGridAsItWas) {
    Tdocument grid;
    grid.initializeGrid();
    grid.setcell(5, 5, "kept");
    struct Case {
        void (*hook)();
        const char* what;
    };
    for (const Case& c : {Case{[] { std::abort(); }, "abort"}, Case{[] { ::_exit(0); }, "nothing sent"},
                          Case{[] { ::raise(SIGSEGV); }, "segmentation fault"}}) {
        xlsreadinghook = c.hook;
        try {
            readxls(grid, data + "lo-sheet.xls", {3, 2});
            ADD_FAILURE() << c.what;
        } catch (const Tfileerror& e) {
            EXPECT_EQ(e.message, "The file " + data + "lo-sheet.xls could not be read. The workbook may be damaged");
        }
        xlsreadinghook = nullptr;
        EXPECT_EQ(grid.cell(5, 5), "kept") << c.what;
        EXPECT_EQ(grid.rowcount(), 102) << c.what;
    }
    readxls(grid, data + "lo-sheet.xls", {3, 2});
    EXPECT_EQ(grid.cell(3, 2), "Sample");
}

TEST_F(XlsFile, EmptyAndOversizedSheets) {
    Tdocument grid;
    grid.setcolcount(3);
    grid.setrowcount(3);
    ASSERT_TRUE(save("empty.xls", grid));
    EXPECT_TRUE(freexlcells(path("empty.xls")).size() <= 1);

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_FALSE(writexlsworkbook(
        buffer, 65537, 2, [](int, int) { return Txlsvalue(); }, error));
    EXPECT_TRUE(error.contains("65536 rows")) << error.toStdString();
    EXPECT_FALSE(writexlsworkbook(
        buffer, 2, 257, [](int, int) { return Txlsvalue(); }, error));
    const QString longtext(XLSMAXTEXT + 1, u'x');
    EXPECT_FALSE(writexlsworkbook(
        buffer, 2, 2,
        [&](int r, int c) {
            return Txlsvalue{false, 0, r == 1 && c == 1 ? longtext : QString()};
        },
        error));
    EXPECT_TRUE(error.contains("row 2, column 2")) << error.toStdString();
    EXPECT_EQ(buffer.size(), 0);
}

// A line of LibreOffice's CSV output: texts quoted with doubled quotes inside, numbers as shown.
QStringList csvfields(const QString& line) {
    QStringList out;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar ch = line[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',') {
            out << field;
            field.clear();
        } else {
            field += ch;
        }
    }
    out << field;
    return out;
}

// Converts files to CSV (UTF-8, every text quoted) with LibreOffice, one start for all of them.
bool libreofficecsv(const QString& soffice, const QString& work, const QStringList& files,
                    const QString& infilter = {}) {
    QProcess lo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", work + "/home");
    lo.setProcessEnvironment(env);
    QStringList args = {"-env:UserInstallation=file://" + work + "/profile", "--headless"};
    if (!infilter.isEmpty())
        args << "--infilter=" + infilter;
    args << "--convert-to"
         << "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true"
         << "--outdir" << work + "/out";
    lo.start(soffice, args + files);
    return lo.waitForFinished(120000) && lo.exitCode() == 0;
}

// Our workbook and RTF table opened by LibreOffice give the same cells: numbers as numbers, texts
// as they are (in the RTF table with blanks and tabs taken as RTF readers take them).
TEST_F(XlsFile, LibreOfficeReadsOurWorkbookAndRtfTable) {
    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/deps.sh installs it)";
    Tdocument longgrid, grid;
    filllong(longgrid);
    fillmixed(grid);
    ASSERT_TRUE(save("ours.xls", longgrid));
    ASSERT_TRUE(save("fromnames.xls", grid, {3, 2}));
    {
        QFile f(path("table.rtf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(writertftable(f, grid, std::vector<int>(9, 80)));
    }
    ASSERT_TRUE(libreofficecsv(soffice, dir.path(), {path("ours.xls"), path("fromnames.xls")}));
    ASSERT_TRUE(libreofficecsv(soffice, dir.path(), {path("table.rtf")}, "Rich Text Format (StarCalc)"));

    const auto compare = [&](const Tdocument& g, const QString& csvname, int r0, int c0, bool rtf) {
        QFile f(path("out/" + csvname));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << csvname.toStdString();
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), g.rowcount() - r0) << csvname.toStdString();
        for (int r = r0; r < g.rowcount(); ++r) {
            const QStringList row = csvfields(lines[r - r0]);
            for (int c = c0; c < g.colcount(); ++c) {
                const QString& text = g.cell(c, r);
                const QString got = c - c0 < row.size() ? row[c - c0] : QString();
                double v = 0, w = 0;
                if (parsedecimal(text, v)) {
                    EXPECT_TRUE(parsedecimal(got, w)) << csvname.toStdString() << " " << got.toStdString();
                    EXPECT_NEAR(w, v, std::abs(v) * 1e-14) << csvname.toStdString() << " " << c << "," << r;
                } else if (rtf) {
                    EXPECT_EQ(got.simplified().toStdString(), text.simplified().toStdString()) << c << "," << r;
                } else {
                    EXPECT_EQ(got.toStdString(), text.toStdString()) << csvname.toStdString() << " " << c << "," << r;
                }
            }
        }
    };
    compare(longgrid, "ours.csv", 1, 1, false);
    compare(grid, "fromnames.csv", 2, 3, false);
    compare(grid, "table.csv", 2, 3, true);
}

} // namespace
