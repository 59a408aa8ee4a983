// Damaged spreadsheets and text files: every open takes the whole file or changes nothing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRadioButton>

#include "app/formats/xlsfile.h"
#include "tests/support/filemutations.h"

namespace {

// Feeds damaged copies of a generated workbook, and of a short text, through the inherited open
// and judges them by the inherited counters. Each generator, such as truncations, hands its copies
// to a lambda that calls the class's check. Workbooks must never reach the import dialog, while
// text must always reach it and is then imported.
class XlsMutations : public FileMutationTest {
protected:
    void SetUp() override {
        FileMutationTest::SetUp();
        Tdocument grid;
        grid.setcolcount(6);
        grid.setrowcount(40);
        // Text and numbers mix in every row: c = 0, r = 0 gives text, while c = 1, r = 1 gives 1 *
        // 0.5 + 1 = 1.5.
        for (int r = 0; r < 40; ++r)
            for (int c = 0; c < 6; ++c)
                grid.setcell(c, r, (r + c) % 3 ? QString::number(r * 0.5 + c) : QStringLiteral("t\u00e6xt %1").arg(r));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString error;
        // A failure here leaves SetUp at once and googletest skips the test body, so no test runs
        // on an empty base.
        ASSERT_TRUE(writexls(buffer, grid, {0, 0}, error));
        base = buffer.data();
        setimportsettingshandler([](TimportsettingsForm&) { return true; });
    }
    void TearDown() override {
        // The handler is set through a free function and would otherwise outlive this fixture.
        setimportsettingshandler({});
        FileMutationTest::TearDown();
    }
    void check(const QByteArray& content, const std::string& what) {
        // Excel files are taken or refused with a message, never sent to the text import.
        EXPECT_NE(open(content, ".xls", what), Topenoutcome::ImportDialog) << what;
    }
    QByteArray base;
};

TEST_F(XlsMutations, BaseOpens) {
    check(base, "base");
    EXPECT_EQ(accepted, 1);
    // The opened document holds the grid three columns right and two rows down, so (3, 2) is
    // generated cell (0, 0) and (4, 3) is (1, 1).
    EXPECT_EQ(form->document().cell(3, 2), "t\u00e6xt 0");
    EXPECT_EQ(form->document().cell(4, 3), "1.5");
}

TEST_F(XlsMutations, Truncated) {
    truncations(base, 97, [this](const QByteArray& f, const std::string& what) { check(f, what); });
    EXPECT_GT(refused, 0);
}

TEST_F(XlsMutations, BytesReplacedInTheHeaderDirectoryAndRecords) {
    const auto each = [this](const QByteArray& f, const std::string& what) { check(f, what); };
    // The explicit length is needed because the leading zero byte would otherwise end the string.
    const QByteArray odd("\x00\x01\x7f\x80\xfe\xff", 6);
    // The compound file header, then the workbook stream's records, then the directory and FAT.
    replacements(base.left(512), 3, odd, each);
    replacements(base.left(2048), 29, odd, each, 512);
    replacements(base, 61, odd, each, base.size() - 1024);
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

TEST_F(XlsMutations, RandomEdits) {
    randomedits(base, 300, 20261217, QByteArray("\x00\xff\x09\x08\x06\x01", 6),
                [this](const QByteArray& f, const std::string& what) { check(f, what); });
    EXPECT_GT(refused, 0);
}

TEST_F(XlsMutations, FilesThatAreNoWorkbooks) {
    QByteArray junk(5000, '\0');
    // A fixed formula keeps the junk identical in every run; it starts 13, 252.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919 + 13) % 256);
    for (const QByteArray& f : {QByteArray(), QByteArray("a\tb\n1\t2\n"), junk, base.left(512) + junk,
                                QByteArray(base.left(8)) + QByteArray(600, '\0')})
        check(f, "not a workbook");
    // One refusal for each of the five inputs, the empty one included.
    EXPECT_EQ(refused, 5);
}

class TextMutations : public FileMutationTest {
protected:
    void check(const QByteArray& content, const std::string& what, Tseparator separator) {
        // Without the import dialog there is nothing to set up below, hence the early return.
        if (open(content, ".txt", what) != Topenoutcome::ImportDialog) {
            ADD_FAILURE() << what << ": not sent to the text import";
            return;
        }
        TimportfileForm* dialog = importdialog();
        (separator == Tseparator::Comma        ? dialog->commaRadio
         : separator == Tseparator::Whitespace ? dialog->whitespaceRadio
                                               : dialog->tabRadio)
            ->setChecked(true);
        dialog->groups.columntypeRadio->setChecked(imported % 2 == 0);
        importandcheck(what);
    }
};

TEST_F(TextMutations, DamagedTextFilesImportWholeOrChangeNothing) {
    const QByteArray base = QString("Name\tDepth\tNote, more\n"
                                    "S 1\t1.5\tcaf\u00e9\n"
                                    "S 2\t\t\"quoted\ttext\"\r\n"
                                    "  \t 3 \t-\r"
                                    "Group\tOrdinal\tString\n")
                                .toUtf8();
    // Shared by all three generators, so the separators keep rotating from one copy to the next.
    int k = 0;
    const auto each = [&](const QByteArray& f, const std::string& what) {
        check(f, what, static_cast<Tseparator>(k++ % 3));
    };
    truncations(base, 5, each);
    // The byte c3 opens a two-byte UTF-8 character and ff never occurs in UTF-8, so these copies
    // include malformed text.
    replacements(base, 7, QByteArray("\x00\t\n\r,\xc3\xff", 7), each);
    randomedits(base, 120, 7, QByteArray("\t,\n\r \"\xc3", 7), each);
    EXPECT_GT(imported, 0);
    EXPECT_EQ(refused, 0);
}

} // namespace
