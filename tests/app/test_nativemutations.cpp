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

namespace {

class NativeMutations : public ::testing::Test {
protected:
    void SetUp() override {
        setdecimalseparator('.');
        ASSERT_TRUE(dir.isValid());
        windows = createstartupwindows();
        form = mainForm;
        QImage picture(2, 2, QImage::Format_ARGB32);
        picture.fill(Qt::green);
        image = dir.filePath("symbol 1.png");
        ASSERT_TRUE(picture.save(image, "PNG"));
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
        // A document that differs from the file in everything the file holds.
        Tdocument& d = form->document();
        d.editcell(4, 3, "previous");
        d.editcell(5, 4, "value");
        form->setcolumnwidth(5, 99);
        form->landmarkpolygons = {{{7}, {8}}};
        form->symbitmapnames[2] = dir.filePath("symbol 2.png");
        ASSERT_TRUE(picture.save(form->symbitmapnames[2], "PNG"));
        form->symbitmaps[2] = picture;
        form->decimalCombo->setCurrentIndex(4);
        Tstratchartmodel& chart = stratchartForm->chart;
        chart.columnnames = {"X"};
        chart.addgraph();
        chart.graphs[0].titleEdit = "kept";
        chart.bottomlevel = 7;
        form->setdirtyflag(false);
        form->openfile(writefile("first.dat", ":\t\t\t-\t\n\t\t\tFirst\t\nBlack\tDot\t1\t1\t\n"));
        ASSERT_TRUE(dialogs.texts.empty());
        d.editcell(4, 4, "unsaved");
    }
    void TearDown() override {
        while (!windows.empty())
            windows.pop_back();
        expressionForm = nullptr;
        basketForm = nullptr;
        importsettingsForm = nullptr;
        stratchartForm = nullptr;
        scriptForm = nullptr;
        scriptoutputForm = nullptr;
        OSmapsForm = nullptr;
        setdecimalseparator(QChar());
    }
    QString writefile(const QString& name, const QByteArray& content) const {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }
    static QByteArray readfile(const QString& name) {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Everything of the open document that a refused open must leave alone.
    QString state() const {
        const Tdocument& d = form->document();
        QStringList s;
        s << QString::number(d.rowcount()) << QString::number(d.colcount());
        for (int r = 0; r < d.rowcount(); ++r) {
            s << QString::number(d.rowswatch(r));
            for (int c = 0; c < d.colcount(); ++c)
                s << d.cell(c, r);
        }
        for (int c = 0; c < d.colcount(); ++c)
            s << d.typepicture(c) << QString::number(form->columnwidth(c));
        s << form->PathName << form->windowTitle() << d.caption() << QString::number(d.dirtyflag)
          << QString::number(d.doundo) << QString::number(d.undostatelist.size()) << QString::number(d.undopt)
          << form->opendir << QString::number(d.selection.left) << QString::number(d.selection.bottom)
          << QString::number(form->decimalindex) << QString::number(form->decimalCombo->currentIndex());
        for (const auto& polygon : form->landmarkpolygons) {
            s << "polygon";
            for (const landintR& l : polygon)
                s << QString::number(l.landmark);
        }
        for (size_t k = 1; k <= 8; ++k)
            s << form->symbitmapnames[k] << QString::number(form->symbitmaps[k].cacheKey());
        const Tstratchartmodel& c = stratchartForm->chart;
        s << QString::number(c.chartheight) << c.heightEdit << QString::number(c.bottomlevel)
          << QString::number(c.toplevel) << c.bottomlevelEdit << c.toplevelEdit << QString::number(c.depthCheck)
          << c.fontname << QString::number(c.fontsizepicked) << QString::number(c.leveltick)
          << QString::number(c.chartwidth) << c.columnnames.join('/');
        for (const Tspanel& p : c.graphs)
            s << QString::number(p.graphwidth) << p.widthEdit << p.titleEdit << p.xstartEdit
              << QString::number(p.depthCombo) << QString::number(p.dataCombo) << QString::number(p.data2combo)
              << QString::number(p.typecombo) << QString::number(p.levelsCheck) << QString::number(p.levelsrCheck);
        return s.join('|');
    }

    // Opens content; a refused file must show a message and change nothing, an accepted one must
    // read back to the same bytes after it was written.
    void check(const QByteArray& content, const std::string& what) {
        // A new name each time: PathName tells whether the file was taken.
        const QString file = writefile(QStringLiteral("damaged%1.dat").arg(++cases), content);
        form->document().editcell(5, 2, form->document().cell(5, 2) + "x");
        const QString before = state();
        dialogs.clear();
        form->openfile(file);
        ASSERT_FALSE(dialogs.texts.empty()) << what;
        EXPECT_EQ(dialogs.texts.front().toStdString(), question.toStdString()) << what;
        if (form->PathName != file) {
            EXPECT_EQ(dialogs.texts.size(), 2u) << what;
            EXPECT_EQ(state().toStdString(), before.toStdString()) << what;
            ++refused;
            return;
        }
        ++accepted;
        EXPECT_EQ(dialogs.texts.size(), 1u) << what << ": " << dialogs.last().toStdString();
        EXPECT_FALSE(form->dirtyflag()) << what;
        if (!istavofile(content))
            return;
        // Written and read again, an accepted file gives the same bytes.
        const QByteArray written = writestaged(content);
        EXPECT_EQ(writestaged(written).toStdString(), written.toStdString()) << what;
    }

    // The native file that reading content and writing it back gives.
    QByteArray writestaged(const QByteArray& content) const {
        Tstageddocument s;
        s.grid.initializeGrid();
        try {
            readtavofile(s, "test.dat", content);
        } catch (const Tfileerror& e) {
            ADD_FAILURE() << e.message.toStdString();
            return {};
        }
        s.grid.fixgrid();
        Tnativeextras x;
        for (size_t k = 1; k <= 8; ++k)
            x.symbitmapnames[k] = s.symbitmapnames[k].value_or(QString());
        x.decimalindex = s.decimalindex.value_or(0);
        x.chart = s.chart ? &*s.chart : nullptr;
        x.landmarkpolygons = s.landmarkpolygons ? &*s.landmarkpolygons : nullptr;
        for (int32_t w : s.colwidths)
            x.colwidths.push_back(w < 0 ? 80 : w);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(writetavo(buffer, s.grid, x));
        return buffer.data();
    }

    const QString question = QStringLiteral("There are unsaved changes. Do you really want to delete all?");
    DialogRecorder dialogs;
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QWidget>> windows;
    TmainForm* form = nullptr;
    QString image;
    QByteArray base;
    int accepted = 0, refused = 0, cases = 0;
};

TEST_F(NativeMutations, BaseFileOpens) {
    check(base, "base");
    EXPECT_EQ(accepted, 1);
}

TEST_F(NativeMutations, TruncatedAtEveryByte) {
    for (qsizetype n = 0; n < base.size(); ++n)
        check(base.left(n), "cut at " + std::to_string(n));
    // Taken exactly when cut at the end of a line.
    EXPECT_EQ(accepted, base.count('\n') - 1);
}

TEST_F(NativeMutations, EveryByteReplaced) {
    const char replacements[] = {'\0', '\n', '\r', '\t', ' ', '"', '<', '>', '9', '-', '.', ',', '\x80', '\xff'};
    for (qsizetype at = 0; at < base.size(); at += 3)
        for (char c : replacements) {
            QByteArray f = base;
            f[at] = c;
            check(f, "byte " + std::to_string(at) + " = " + std::to_string(static_cast<unsigned char>(c)));
        }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(NativeMutations, LinesRemovedOrRepeated) {
    const QList<QByteArray> lines = base.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        QList<QByteArray> removed = lines, repeated = lines;
        removed.removeAt(i);
        repeated.insert(i, lines[i]);
        check(removed.join('\n'), "without line " + std::to_string(i));
        check(repeated.join('\n'), "line " + std::to_string(i) + " twice");
    }
}

TEST_F(NativeMutations, OddNumbersInEveryTagToken) {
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
    for (const QString& name : {dir.path(), dir.filePath("missing.dat"), QString(), QStringLiteral("/dev/null")}) {
        dialogs.clear();
        form->openfile(name);
        EXPECT_EQ(dialogs.last(), "Could not open file") << name.toStdString();
        EXPECT_EQ(state(), before) << name.toStdString();
    }
}

} // namespace
