// What the writers of Save as say when the file cannot be written: a disk that fills up halfway and
// a folder that cannot be written into. Every message names the file and the system's reason, and
// the document keeps its unsaved changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/formats/formattable.h"
#include "app/mainUnit.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"
#include "tests/support/writefailures.h"

namespace {

class WriteErrors : public MainWindowFileTest {
protected:
    void SetUp() override {
        MainWindowFileTest::SetUp();
        if (HasFatalFailure())
            return;
        // 200 rows of 20 numbers (about 30 KB in every format), all selected: more than the file
        // buffer, so a disk that fills up cuts a write short.
        Tdocument& d = form->document();
        d.setrowcount(203);
        d.setcolcount(24);
        for (int c = 4; c < 24; ++c) {
            d.setcell(c, 1, QStringLiteral("-"));
            d.setcell(c, 2, QStringLiteral("v%1").arg(c));
            for (int r = 3; r < 203; ++r)
                d.setcell(c, r, QStringLiteral("%1.5").arg((r * 7 + c) % 900 + 1));
        }
        for (int r = 3; r < 203; ++r)
            d.setcell(3, r, QStringLiteral("row%1").arg(r));
        d.selection = Tselection{4, 3, 23, 202, TselectionMode::CellRange, {}};
        form->setdirtyflag(true);
    }
    // The one message of a writer that gave 1: an error naming a file it writes (in quotes) and
    // ending with reason; the document still counts as changed and folder holds no file.
    void expectfailure(const Tsaveentry& e, const QString& base, int result, const QString& reason,
                       const QString& folder) {
        EXPECT_EQ(result, 1);
        ASSERT_EQ(dialogs.requests.size(), 1u);
        EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Error);
        const QString text = dialogs.requests[0].text;
        bool named = false;
        for (const QString& ext : e.writtenfiles)
            named = named || text.contains(u'"' + QDir::toNativeSeparators(base + ext) + u'"');
        EXPECT_TRUE(named) << text.toStdString();
        EXPECT_TRUE(text.endsWith(reason)) << text.toStdString();
        EXPECT_TRUE(form->dirtyflag());
        // Nothing is left behind: neither a part of the file nor a temporary file.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }

    DialogRecorder dialogs;
};

TEST_F(WriteErrors, AFullDiskNamesTheFileAndTheReason) {
    // 8 KB fit: each writer has begun its file when the disk is full.
    for (const Tsaveentry& e : saveentries()) {
        SCOPED_TRACE(e.entry.toStdString());
        const QString base = dir.filePath(QStringLiteral("doc"));
        dialogs.clear();
        int result = 0;
        {
            Tfullplace full(8192);
            ASSERT_TRUE(full.active);
            result = e.writer(*form, base + e.extension);
        }
        expectfailure(e, base, result, Tfullplace::reason(), dir.path());
    }
}

TEST_F(WriteErrors, AFolderThatCannotBeWrittenNamesTheFileAndTheReason) {
    const QString folder = dir.filePath(QStringLiteral("readonly"));
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const Tsaveentry& e : saveentries()) {
        SCOPED_TRACE(e.entry.toStdString());
        const QString base = QDir(folder).filePath(QStringLiteral("doc"));
        dialogs.clear();
        int result = 0;
        {
            Treadonlyfolder readonly(folder, dir.path());
            result = e.writer(*form, base + e.extension);
        }
        expectfailure(e, base, result, Treadonlyfolder::reason(), folder);
    }
}

} // namespace
