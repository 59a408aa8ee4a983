// Text and spreadsheet files through the main window: the text import dialog, the Excel settings
// dialog, and Save as text, Excel and RTF.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFileInfo>
#include <QRadioButton>

#include <chrono>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "app/formats/textexport.h"
#include "platform/filebytes.h"
#include "tests/support/filemutations.h"
#include "tests/support/testdata.h"

namespace {

class TextFiles : public FileMutationTest {
protected:
    void TearDown() override {
        setimportsettingshandler({});
        FileMutationTest::TearDown();
    }
    Tdocument& doc() { return form->document(); }
    // Answers the Excel settings dialog with the row and column choice (or Cancel).
    void answerexcel(QRadioButton* Tlayoutgroups::*row, QRadioButton* Tlayoutgroups::*col, bool ok = true) {
        setimportsettingshandler([=](TimportsettingsForm& f) {
            (f.groups.*row)->setChecked(true);
            (f.groups.*col)->setChecked(true);
            return ok;
        });
    }
    // The first sheet's cell (row, col) of a workbook as freexl reads it.
    static QString xlscell(const QString& file, unsigned row, unsigned short col) {
        const std::vector<QStringList> cells = freexlcells(file);
        return row < cells.size() && col < cells[row].size() ? cells[row][col] : QStringLiteral("<none>");
    }
};

TEST_F(TextFiles, CancelKeepsTheDocumentAndImportStartsAnUntitledOne) {
    const QString file = writefile("data.csv", "Label,A,B\nS1,1,2\nS2,3,4\n");
    ASSERT_EQ(open(readfile(file), ".csv", "csv"), Topenoutcome::ImportDialog);
    importdialog()->cancelButtonClick();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(importdialog(), nullptr);

    const QString before = state();
    const std::vector<QString> previous = {doc().cell(4, 3), doc().cell(4, 4)};
    ASSERT_EQ(open(readfile(file), ".csv", "csv"), Topenoutcome::ImportDialog);
    TimportfileForm* dialog = importdialog();
    // Every import starts from the presets.
    EXPECT_TRUE(dialog->tabRadio->isChecked());
    EXPECT_TRUE(dialog->groups.rownameRadio->isChecked());
    EXPECT_TRUE(dialog->groups.columnnameRadio->isChecked());
    EXPECT_EQ(dialog->windowTitle(), "Import text file");
    dialog->commaRadio->setChecked(true);
    const size_t undos = doc().undostatelist.size();
    dialogs.clear();
    dialog->okButtonClick();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(doc().cell(3, 2), "Label");
    EXPECT_EQ(doc().cell(5, 4), "4");
    EXPECT_EQ(form->PathName, "Untitled");
    EXPECT_EQ(form->windowTitle(), "Untitled");
    EXPECT_TRUE(form->dirtyflag());
    EXPECT_TRUE(doc().doundo);
    EXPECT_EQ(doc().undostatelist.size(), undos + 1);
    EXPECT_EQ(form->columnwidth(5), 80);
    // An edit after the import undoes to the import, and the import to the document before it.
    doc().editcell(4, 3, "edited");
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "1");
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), previous[0]);
    EXPECT_EQ(doc().cell(4, 4), previous[1]);
}

TEST_F(TextFiles, ImportBeyondTheLimitsShowsAMessageAndChangesNothing) {
    ASSERT_EQ(open(QByteArray(100001, ',') + "\n", ".txt", "wide"), Topenoutcome::ImportDialog);
    importdialog()->commaRadio->setChecked(true);
    importandcheck("wide");
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(dialogs.last().contains("too large")) << dialogs.last().toStdString();
}

// A large file is mapped while the dialog is open: imported as it is, or refused with a message
// when another program cut it short before Import was pressed.
TEST_F(TextFiles, ALargeFileChangedBeforeImportIsRefused) {
    const QByteArray line = "S\t" + QByteArray(100000, 'x') + "\n";
    const QByteArray content = line.repeated(static_cast<qsizetype>(mappedfilebytes / line.size() + 1));
    const int rows = static_cast<int>(content.size() / line.size());
    ASSERT_EQ(open(content, ".txt", "large", QStringLiteral("large.txt")), Topenoutcome::ImportDialog);
    importandcheck("large");
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(doc().cell(3, rows + 1), "S");
    EXPECT_EQ(doc().cell(4, rows + 1), QString(100000, 'x'));

    ASSERT_EQ(open(content, ".txt", "large", QStringLiteral("large2.txt")), Topenoutcome::ImportDialog);
    ASSERT_TRUE(QFile::resize(dir.filePath(QStringLiteral("large2.txt")), content.size() / 2));
    importandcheck("cut");
    EXPECT_EQ(refused, 1);
    EXPECT_TRUE(dialogs.last().contains("changed while it was being read")) << dialogs.last().toStdString();
}

// A change of the file's mode or links while the dialog is open changes none of its bytes: the
// file is imported.
TEST_F(TextFiles, ALargeFileWhoseModeOrLinksChangedBeforeImportIsImported) {
    const QByteArray line = "S\t" + QByteArray(100000, 'y') + "\n";
    const QByteArray content = line.repeated(static_cast<qsizetype>(mappedfilebytes / line.size() + 1));
    const int rows = static_cast<int>(content.size() / line.size());
    ASSERT_EQ(open(content, ".txt", "large", QStringLiteral("mode.txt")), Topenoutcome::ImportDialog);
    const QString file = dir.filePath(QStringLiteral("mode.txt"));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    ASSERT_EQ(::link(file.toLocal8Bit().constData(), (file + ".hard").toLocal8Bit().constData()), 0);
    importandcheck("mode");
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(doc().cell(4, rows + 1), QString(100000, 'y'));
}

// A large native file that another program cuts short while File > Open reads it: the message says
// why the file was not opened.
TEST_F(TextFiles, ANativeFileCutWhileItIsReadSaysWhy) {
    QByteArray row = "Black\tDot\t1\t";
    for (int c = 0; c < 100; ++c)
        row += "12345\t";
    row += "\n";
    const QByteArray content = ":\t\t\t-\t\n" + row.repeated(static_cast<qsizetype>(mappedfilebytes / row.size() + 1));
    const QString file = writefile(QStringLiteral("cutwhileread.dat"), content);
    const QByteArray mapsline = QFileInfo(file).canonicalFilePath().toLocal8Bit();
    // Cuts the file once this process has mapped it.
    std::thread cutter([&] {
        for (int i = 0; i < 20000; ++i) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            if (maps.open(QIODevice::ReadOnly) && maps.readAll().contains(mapsline)) {
                QFile::resize(file, content.size() / 2);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const QString before = state();
    dialogs.clear();
    form->openfile(file);
    cutter.join();
    EXPECT_EQ(state(), before);
    ASSERT_FALSE(dialogs.texts.empty());
    EXPECT_EQ(dialogs.last(), changedfilemessage(file));
}

// The process's resident size or its peak (field "VmRSS:" or "VmHWM:"), -1 where unknown.
int64_t residentbytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(static_cast<qsizetype>(std::strlen(field))).trimmed().split(' ').value(0).toLongLong() *
                   1024;
    return -1;
}

// A long cell costs the same in the row of types as in a data row: File > Open of a native file
// holding one peaks at about three times the cell (the file's bytes, the grid's, the undo
// snapshot's), never at five (the type cell made a text of twice its size to check its type).
TEST_F(TextFiles, ALongCellInTheRowOfTypesCostsNoMoreThanInADataRow) {
    const QByteArray cell(32 << 20, 'x');
    const QByteArray files[] = {":\t\t\t" + cell + "\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n",
                                ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t" + cell + "\t\n"};
    for (const QByteArray& content : files) {
        const QString file = writefile(QStringLiteral("long%1.dat").arg(&content - files), content);
        const int64_t resident = residentbytes("VmRSS:");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (resident < 0 || !clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            GTEST_SKIP() << "the system does not tell the peak resident size";
        clear.close();
        dialogs.clear();
        form->openfile(file);
        const double peak = static_cast<double>(residentbytes("VmHWM:") - resident) / static_cast<double>(cell.size());
        EXPECT_EQ(form->PathName, file);
        EXPECT_LT(peak, 3.5) << (&content == files ? "type row" : "data row");
        // A type that is no type becomes "-".
        EXPECT_EQ(doc().cell(4, 1), "-");
        EXPECT_EQ(doc().cell(4, 3).size(), &content == files ? 1 : cell.size());
    }
}

TEST_F(TextFiles, ExcelCancelSendsTheWorkbookToTheTextImport) {
    answerexcel(&Tlayoutgroups::norowRadio, &Tlayoutgroups::nocolumnRadio, false);
    ASSERT_EQ(open(readfile(QString::fromUtf8(testdatadir()) + "/formats/lo-sheet.xls"), ".xls", "cancel"),
              Topenoutcome::ImportDialog);
}

TEST_F(TextFiles, ExcelImportSetsTheStartCellOfSaveAsExcel) {
    // Before any Excel import Save as Excel writes from (1, 1): the types row, colours column first.
    doc().editcell(4, 3, "5.5");
    dialogs.answervalue(dir.filePath("first.xls"), 2);
    form->excelstartcol = 1;
    form->excelstartrow = 1;
    form->MenuSaveAsClick();
    EXPECT_EQ(xlscell(dir.filePath("first.xls"), 0, 3), "-");
    EXPECT_EQ(xlscell(dir.filePath("first.xls"), 2, 3), "5.5");
    EXPECT_EQ(form->windowTitle(), "first.xls");

    answerexcel(&Tlayoutgroups::rownameRadio, &Tlayoutgroups::columnnameRadio);
    // A hidden file (name starting with a point) is an Excel file like any other.
    ASSERT_EQ(
        open(readfile(QString::fromUtf8(testdatadir()) + "/formats/lo-sheet.xls"), ".xls", "import", ".hidden.xls"),
        Topenoutcome::Taken);
    EXPECT_EQ(doc().cell(3, 2), "Sample");
    EXPECT_EQ(doc().cell(4, 3), "1.5");
    EXPECT_EQ(form->excelstartcol, 3);
    EXPECT_EQ(form->excelstartrow, 2);
    dialogs.answervalue(dir.filePath("names.xls"), 2);
    form->MenuSaveAsClick();
    EXPECT_EQ(xlscell(dir.filePath("names.xls"), 0, 0), "Sample");
    EXPECT_EQ(xlscell(dir.filePath("names.xls"), 1, 1), "1.5");
    EXPECT_EQ(xlscell(dir.filePath("names.xls"), 2, 3), "a,b");
    // The settings dialog keeps the last choice.
    EXPECT_TRUE(importsettingsForm->groups.rownameRadio->isChecked());
}

TEST_F(TextFiles, SaveAsExcelBeyondTheFormatWritesNothing) {
    doc().setrowcount(65538);
    form->excelstartrow = 1;
    dialogs.answervalue(dir.filePath("big.xls"), 2);
    dialogs.clear();
    form->MenuSaveAsClick();
    EXPECT_TRUE(dialogs.last().contains("65536 rows")) << dialogs.last().toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("big.xls")));
    EXPECT_TRUE(form->dirtyflag());
}

TEST_F(TextFiles, TextExportPadsColumnsInUtf16) {
    Tdocument grid;
    grid.setcolcount(3);
    grid.setrowcount(3);
    grid.setcell(0, 0, "a");
    grid.setcell(1, 0, "\u00e6bc");
    grid.setcell(2, 0, "x");
    grid.setcell(1, 1, "two\nlines");
    grid.setcell(0, 2, "long text");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writetextgrid(buffer, grid));
    const QByteArray bytes = buffer.data();
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    // Widths 10, 6 and 2.
    EXPECT_EQ(text, QStringLiteral("a         \u00e6bc   x \r\n"
                                   "          two     \r\n"
                                   "          lines   \r\n"
                                   "long text         \r\n"));

    // Through Save as, "Text (*.txt)" writes the whole grid, fixed rows and columns included.
    doc().editcell(4, 3, "value");
    dialogs.answervalue(dir.filePath("grid.dat"), 1);
    form->MenuSaveAsClick();
    const QByteArray saved = readfile(dir.filePath("grid.txt"));
    ASSERT_TRUE(saved.startsWith("\xFF\xFE"));
    const QString savedtext =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData() + 2), (saved.size() - 2) / 2);
    EXPECT_EQ(savedtext.count("\r\n"), doc().rowcount());
    EXPECT_TRUE(savedtext.contains("value")) << savedtext.left(400).toStdString();
    EXPECT_EQ(form->windowTitle(), "grid.txt");
    EXPECT_FALSE(form->dirtyflag());
}

TEST_F(TextFiles, RtfTableFromTheNamesOn) {
    doc().editcell(4, 2, "Depth {m}");
    doc().editcell(4, 3, "back\\slash \u00e6");
    dialogs.answervalue(dir.filePath("table"), 7);
    form->MenuSaveAsClick();
    const QByteArray rtf = readfile(dir.filePath("table.rtf"));
    ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("Depth \\{m\\}\\cell"));
    EXPECT_TRUE(rtf.contains("back\\\\slash \\u230?\\cell"));
    // Rows 2 to the last, columns 3 to the last; no colour or symbol column, no types row.
    EXPECT_EQ(rtf.count("\\row"), doc().rowcount() - 2);
    EXPECT_EQ(rtf.count("\\cell\n"), (doc().rowcount() - 2) * (doc().colcount() - 3));
    EXPECT_FALSE(rtf.contains("Black"));
    EXPECT_EQ(form->windowTitle(), "table.rtf");
}

} // namespace
