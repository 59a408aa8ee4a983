// Damaged native files, made deterministically from valid ones: every open either takes the whole
// file (and its document, written and read again, gives the same bytes) or shows a message and leaves
// everything of the open document as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/formats/nativefile.h"
#include "app/formats/staging.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"

namespace {

// Builds one valid native file in base, damages copies of it and puts each through check. check
// opens the bytes in the form and, if they were taken as native data, lets writestaged read and
// write them twice without the form and compares the two outputs. A gtest fixture is made anew for
// each test, so the counts accepted and refused belong to one test; several tests end by comparing
// them with a limit, which catches a run where nothing was taken or nothing refused.
class NativeMutations : public FileMutationTest {
protected:
    void SetUp() override {
        FileMutationTest::SetUp();
        // The rows hold a doubled quote, an empty cell and a "?", and the tags hold quoted names
        // with blanks, the largest 32-bit integer and a polygon without points. The two non-ASCII
        // letters take two bytes each in UTF-8, so a cut or a replaced byte can also fall inside a
        // character.
        base = QString(":\t\t\tOrdinal\t-\tString\t\n"
                       "\t\t\tDepth\tCount\tNote \u00e6\t\n"
                       "Red\tImage 1\tS 1\t10\t3\t\"a\"\"b\"\t\n"
                       "Black\tStar\t\u00f8\t20\t?\t\t\n"
                       "<image 1>" +
                       image +
                       "\n"
                       "<decimals>2\n"
                       "<stratchart 400 0 20.5 -1 \"Font name\" 9.5 11 >\n"
                       "<stratpanel 150 \"A title\" 0 1 2 4 -1 0 2.5  >\n"
                       "<polygon 1 2 2147483647 >\n"
                       "<polygon >\n"
                       "<colwidths 80 120 64 >\n")
                   .toUtf8();
    }

    // Opens content; a refused file must change nothing, an accepted one must read back to the
    // same bytes after it was written.
    void check(const QByteArray& content, const std::string& what) {
        // A damaged first byte can make the content something other than native data; writestaged
        // reads native data alone, so such a file is checked no further here.
        if (open(content, ".dat", what) != Topenoutcome::Taken || !istavofile(content))
            return;
        // Written and read again, an accepted file gives the same bytes.
        const QByteArray written = writestaged(content);
        // The first output is compared with the second, not with content: a damaged file may be
        // written in a tidier form, but that form must then stay the same.
        EXPECT_EQ(writestaged(written).toStdString(), written.toStdString()) << what;
    }

    // The native file that reading content and writing it back gives.
    QByteArray writestaged(const QByteArray& content) const {
        // s must outlive the writing, because x gets pointers to the chart and polygons inside s,
        // not copies.
        Tstageddocument s;
        s.grid.initializeGrid();
        try {
            readtavofile(s, "test.dat", content);
        } catch (const Tfileerror& e) {
            // ADD_FAILURE records the failure and goes on, which is needed here: the fatal gtest
            // macros cannot be used in a function that returns a value.
            ADD_FAILURE() << e.message.toStdString();
            return {};
        }
        s.grid.fixgrid();
        Tnativeextras x;
        for (size_t k = 1; k <= 8; ++k)
            x.symbitmapnames[k] = s.symbitmapnames[k].value_or(QString());
        // Parts the file did not give get a fixed value before writing: 0 decimals, an empty
        // bitmap name, a null chart or polygon pointer.
        x.decimalindex = s.decimalindex.value_or(0);
        x.chart = s.chart ? &*s.chart : nullptr;
        x.landmarkpolygons = s.landmarkpolygons ? &*s.landmarkpolygons : nullptr;
        // A negative width is written as 80, so -1 and 80 give the same output.
        for (int32_t w : s.colwidths)
            x.colwidths.push_back(w < 0 ? 80 : w);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writetavo(buffer, s.grid, x));
        return buffer.data();
    }

    QByteArray base;
};

TEST_F(NativeMutations, BaseFileOpens) {
    check(base, "base");
    EXPECT_EQ(accepted, 1);
}

TEST_F(NativeMutations, TruncatedAtEveryByte) {
    truncations(base, 1, [this](const QByteArray& f, const std::string& what) {
        check(f, what);
        // The last line counts as a line without its line end: the file cut there opens as it
        // does with the line end added.
        if (f.isEmpty() || f.endsWith('\n'))
            return;
        const QString name = QStringLiteral("cut%1.dat").arg(f.size());
        // Both opens must end alike, whether taken or refused; the two files get different names,
        // such as cut57.dat and endedcut57.dat.
        const Topenoutcome cut = open(f, ".dat", what, name);
        EXPECT_EQ(cut, open(f + "\n", ".dat", what + " ended", "ended" + name)) << what;
        if (cut == Topenoutcome::Taken && istavofile(f))
            EXPECT_EQ(writestaged(f), writestaged(f + "\n")) << what;
    });
    // At least as many files must be taken as base has line ends.
    EXPECT_GT(accepted, base.count('\n') - 1);
}

TEST_F(NativeMutations, EveryByteReplaced) {
    // The length 14 is needed because the first byte is a null, where a plain C string would end.
    // 0x80 and 0xff are not valid UTF-8 on their own.
    replacements(base, 3, QByteArray("\0\n\r\t \"<>9-.,\x80\xff", 14),
                 [this](const QByteArray& f, const std::string& what) { check(f, what); });
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(NativeMutations, LinesRemovedOrRepeated) {
    const QList<QByteArray> lines = base.split('\n');
    // base ends with a line end, so split gives an empty last element; the loop leaves it out, and
    // join uses it to keep the final line end.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QList<QByteArray> removed = lines, repeated = lines;
        removed.removeAt(i);
        repeated.insert(i, lines[i]);
        check(removed.join('\n'), "without line " + std::to_string(i));
        check(repeated.join('\n'), "line " + std::to_string(i) + " twice");
    }
}

TEST_F(NativeMutations, OddNumbersInEveryTagToken) {
    // Includes the values just outside the 32-bit range, a double too small for normal precision
    // (1E-320), a decimal comma and text that is no number.
    const QByteArray odd[] = {"99999999999999999999",
                              "2147483648",
                              "-2147483649",
                              "-1",
                              "0",
                              "1E308",
                              "-1E308",
                              "1E-320",
                              "NAN",
                              "INF",
                              "1.5",
                              "1,5",
                              "\"\"",
                              "+3",
                              "0x10",
                              "1e",
                              "--1",
                              "\xc3\xa6"};
    const QList<QByteArray> lines = base.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith('<') || lines[i].startsWith("<image"))
            continue;
        const QList<QByteArray> tokens = lines[i].split(' ');
        // Token 0 is the tag name. Splitting at blanks also cuts "Font name" into two tokens; the
        // second does not start with a quote, so it is replaced too and leaves the quote open.
        for (qsizetype t = 1; t < tokens.size(); ++t) {
            if (tokens[t].isEmpty() || tokens[t] == ">" || tokens[t].startsWith('"'))
                continue;
            for (const QByteArray& value : odd) {
                QList<QByteArray> changed = tokens;
                changed[t] = value;
                QList<QByteArray> file = lines;
                file[i] = changed.join(' ');
                check(file.join('\n'), file[i].toStdString());
            }
        }
    }
    // The decimals line has no blank and so only token 0, which the loop above never changes.
    for (const QByteArray& value : odd) {
        QByteArray f = base;
        f.replace("<decimals>2", "<decimals>" + value);
        check(f, value.toStdString());
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(NativeMutations, FilesThatAreNotNativeData) {
    QByteArray junk(3000, '\0');
    // 7919 is odd, so any 256 bytes in a row hold each byte value once. The sequence starts 13,
    // 252, 235 and is the same in every run.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919 + 13) % 256);
    QByteArray crlf = base, cr = base;
    crlf.replace("\n", "\r\n");
    cr.replace('\n', '\r');
    QStringEncoder utf16le(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    QStringEncoder utf16be(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
    const QString text = QString::fromUtf8(base);
    const QByteArray le = utf16le(text), be = utf16be(text);
    QByteArray longline = ":" + QByteArray(300000, 'x') + "\t\n";
    QByteArray longtag = base + "<polygon " + QByteArray(200000, '1') + " >\n";
    QByteArray manypolygons = base;
    for (int i = 0; i < 20000; ++i)
        manypolygons += "<polygon 1 2 3 >\n";
    // No outcome is set for these: check accepts a refusal as well as a file that is taken. The
    // UTF-16 text cut by one byte ends in half a code unit.
    const std::pair<QByteArray, const char*> files[] = {
        {"", "empty"},
        {":", "colon"},
        {":\n", "colon line"},
        {".", "point"},
        {".\n", "point line"},
        {"\n\n\n", "empty lines"},
        {junk, "junk"},
        {":" + junk, "colon and junk"},
        {"." + junk, "point and junk"},
        {crlf, "CR LF"},
        {cr, "CR"},
        {le, "UTF-16 LE"},
        {be, "UTF-16 BE"},
        {le.left(le.size() - 1), "UTF-16 odd"},
        {"\xEF\xBB\xBF" + base, "UTF-8 BOM"},
        {longline, "long line"},
        {longtag, "long tag line"},
        {manypolygons, "many polygons"},
    };
    for (const auto& [content, what] : files)
        check(content, what);
}

TEST_F(NativeMutations, PathsThatAreNoFiles) {
    const QString before = state();
    // A directory, a missing file, an empty name and a device go straight to openfile, as there is
    // no content to hand to open.
    for (const QString& name : {dir.path(), dir.filePath("missing.dat"), QString(), QStringLiteral("/dev/null")}) {
        // Without this, the message of the name before could satisfy the check on the last dialog.
        dialogs.clear();
        form->openfile(name);
        EXPECT_EQ(dialogs.last(), "Could not open file") << name.toStdString();
        EXPECT_EQ(state(), before) << name.toStdString();
    }
}

} // namespace
