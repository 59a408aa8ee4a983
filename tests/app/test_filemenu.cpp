// The File menu on the main window: recognition order, opening into a staging document, New,
// Save and Save as, and the command-line file.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QTableView>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <random>

#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <sys/stat.h>

#include "app/formats/formattable.h"
#include "app/formats/nativefile.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/mainUnit.h"
#include "app/importfileUnit.h"
#include "app/startup.h"
#include "app/startupwindows.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "tests/app/allocationlimit.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"

namespace {

// The cases fix which rule wins when several could match. A known extension, in either case of
// letters, comes before the content: ":" in a .nts file is still NTSYS. For the other names the
// content decides, and a closing line LAST is looked for before the start of the text, so ">seq"
// with LAST is RASC and not FASTA. LAST followed by a blank does not count, which leaves that text
// to TAVO.
TEST(FileFormats, RecognitionOrder) {
    struct Case {
        const char* name;
        QByteArray content;
        const char* format; // "" for none
    };
    const Case cases[] = {
        {"a.xls", ":\t\n", "Excel"},
        {"a.XLS", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10), ""},
        {"a.nts", ":\t\n", "NTSYS"},
        {"dir.x/b.NTS", "#NEXUS\n", "NTSYS"},
        {"a.Phy", "5 10\n", "PHYLIP"},
        {"a.txt", "#nexus\nbegin data;\n", "Nexus"},
        {"a.txt", "  [comment [nested]] #NEXUS;\n", "Nexus"},
        {"a.txt", "LM=5\n1 2\n", "TPS"},
        {"a.txt", "id=x\n", "TPS"},
        {"a.txt", "{title} datum:\n", "BG datum"},
        {"a.txt", ":\t\t\t-\t\nLAST\n", "RASC"},
        {"a.txt", ">seq\nLAST\r\n", "RASC"},
        {"a.txt", ":\t\t\t-\t\nLAST \n", "TAVO"},
        {"a.txt", ">seq1\nACGT\n", "FASTA"},
        {"a.txt", "[Profile]\nTitle=x\n", "Arlequin"},
        {"a.txt", ".\tA B\n", "TAVO (old format)"},
        {"a.dat", ":\t\t\t-\t\n", "TAVO"},
        {"a.dat", "\xEF\xBB\xBF:\t\t\t-\t\n", "TAVO"},
        {"a.dat", "<polygon >\n", ""},
        {"a.dat", "1\t2\n", ""},
        {"a.dat", "", ""},
    };
    for (const Case& c : cases) {
        // A null entry stands for "no format". It becomes a null QString, which Qt compares equal
        // to the empty one built from "".
        const Treaderentry* e = choosereader(c.name, c.content);
        EXPECT_EQ(e ? e->format : QString(), QString(c.format)) << c.name << " " << c.content.toStdString();
    }
    // Every format keeps its place; the native ones come last.
    ASSERT_EQ(readerentries().size(), 11u);
    // Relies on the size assertion above, which ends the test before these indexes could run past
    // the list.
    EXPECT_TRUE(readerentries()[9].reader && readerentries()[10].reader);
}

// The order is part of the behaviour: the tests below pick a format by its position in this list,
// 0 for TAVO and 8 for RASC.
TEST(FileFormats, SaveAsEntries) {
    QStringList entries;
    for (const Tsaveentry& e : saveentries())
        entries << e.entry;
    EXPECT_EQ(entries, (QStringList{"TAVO (*.dat)", "Text (*.txt)", "Excel (*.xls)", "Nexus (*.nex)", "TPS (*.tps)",
                                    "NTSYS (*.nts)", "FASTA (*.fas)", "Rich text (*.rtf)", "RASC (*.dic)"}));
    // The dot is looked for behind the last slash, so the one in the folder name a.b cuts nothing
    // off.
    EXPECT_EQ(withoutextension("/a.b/name.txt"), "/a.b/name");
    EXPECT_EQ(withoutextension("/a.b/name"), "/a.b/name");
}

class FileMenu : public MainWindowFileTest {
protected:
    QString path(const QString& name) const { return dir.filePath(name); }
    Tdocument& doc() { return form->document(); }
    // Everything a failed open must leave alone.
    QString state() {
        // Joins the values into one string, so that a single comparison before and after covers
        // them. The cells are taken in full, headings included. Polygons, graphs and undo states
        // enter by their number, and one image name and one column width stand for the rest, so a
        // change of another width would not show here.
        QStringList s;
        for (int r = 0; r < doc().rowcount(); ++r)
            for (int c = 0; c < doc().colcount(); ++c)
                s << doc().cell(c, r);
        s << form->PathName << form->windowTitle() << QString::number(form->dirtyflag())
          << QString::number(form->decimalindex) << QString::number(form->landmarkpolygons.size())
          << QString::number(stratchartForm->chart.graphs.size()) << form->symbitmapnames[1]
          << QString::number(doc().undostatelist.size()) << QString::number(form->columnwidth(5));
        return s.join('|');
    }

    DialogRecorder dialogs;
};

// Also the expected output of a save, so tags, blanks and their order must match what writeTavo
// produces byte for byte. The two widths belong to grid columns 4 and 5. The damaged "cut.dat"
// further down cuts 9 bytes off the end, which is exactly "80 120 >" and the line end; changing
// the last line changes that case.
const QByteArray chartfile = ":\t\t\t-\t-\t\n"
                             "\t\t\tDepth\tCount\t\n"
                             "Black\tDot\t1\t10\t3\t\n"
                             "Black\tDot\t2\t20\t4\t\n"
                             "<decimals>1\n"
                             "<stratchart 400 0 20 -1 \"Segoe UI\" 9 11 >\n"
                             "<stratpanel 150 \"Counts\" 0 1 1 4 0 0 0  >\n"
                             "<colwidths 80 120 >\n";

// Gives the window something in each area first, then opens a file that sets some of these and is
// silent on others. That separates what the file replaces from what it leaves, and the undo at the
// end shows that the open itself is one step back to the earlier grid.
TEST_F(FileMenu, OpenTakesOverTheNativeFile) {
    doc().editcell(4, 3, "previous");
    form->landmarkpolygons = {{{1}, {2}}};
    form->symbitmapnames[5] = "kept.png";
    // Without this the edit above would make openfile ask about unsaved changes, and the check for
    // no dialogs would fail.
    form->setdirtyflag(false);
    const QString file = writefile("chart.dat", chartfile);
    form->openfile(file);
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(form->PathName, file);
    EXPECT_EQ(form->windowTitle(), "chart.dat");
    EXPECT_EQ(form->opendir, dir.path() + "/");
    EXPECT_FALSE(form->dirtyflag());
    EXPECT_EQ(doc().cell(4, 3), "10");
    EXPECT_EQ(doc().cell(5, 2), "Count");
    // The file has 3 heading rows and 2 data rows; the grid is filled up to 40.
    EXPECT_EQ(doc().rowcount(), 40);
    // The tag holds 1 and the index becomes 2, so the two numbers are not interchangeable.
    EXPECT_EQ(form->decimalindex, 2);
    EXPECT_EQ(form->columnwidth(4), 80);
    EXPECT_EQ(form->columnwidth(5), 120);
    // Polygons and images the file does not mention stay.
    EXPECT_EQ(form->landmarkpolygons.size(), 1u);
    EXPECT_EQ(form->symbitmapnames[5], "kept.png");
    const Tstratchartmodel& chart = stratchartForm->chart;
    ASSERT_EQ(chart.graphs.size(), 1u);
    EXPECT_EQ(chart.chartheight, 400);
    EXPECT_EQ(chart.graphs[0].titleEdit, "Counts");
    EXPECT_EQ(chart.graphs[0].columnitems, (QStringList{"Depth", "Count"}));
    EXPECT_EQ(doc().selection.right, doc().colcount() - 1);
    // Saving writes the same file back (once the kept polygons and images are gone).
    form->landmarkpolygons.clear();
    form->symbitmapnames[5].clear();
    EXPECT_EQ(form->writeTavo(path("again.dat")), 0);
    EXPECT_EQ(readfile(path("again.dat")), chartfile);
    // Undo goes back to the document shown before.
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "previous");
}

// The list is laid out like argv: the program name first, then the file. With the name alone
// nothing is opened, and what follows the file is ignored.
TEST_F(FileMenu, CommandLineFileOpensWithItsChart) {
    const QString file = writefile("start.dat", chartfile);
    opencommandlinefile({"tavo"});
    EXPECT_EQ(form->windowTitle(), "Untitled");
    opencommandlinefile({"tavo", file, "ignored"});
    EXPECT_EQ(form->PathName, file);
    EXPECT_EQ(stratchartForm->chart.graphs.size(), 1u);
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(FileMenu, OpenAsksFirstAboutUnsavedChanges) {
    const QString file = writefile("chart.dat", chartfile);
    doc().editcell(4, 3, "typed");
    const QString before = state();
    // The answer is set before the call, because openfile asks and goes on within the same call.
    dialogs.answerno();
    form->openfile(file);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to delete all?");
    EXPECT_EQ(state(), before);
    dialogs.answeryes();
    form->openfile(file);
    EXPECT_EQ(form->PathName, file);
    EXPECT_FALSE(form->dirtyflag());
}

// Starts from a document with a chart, an unsaved edit and a polygon, so that a failed open has
// something to lose. The cases cover files that cannot be opened, files that no reader takes and
// files that fail only after part of them was read, such as a good chart file with a bad tag at
// its end.
TEST_F(FileMenu, FailedOpensChangeNothing) {
    const QString good = writefile("good.dat", chartfile);
    form->openfile(good);
    doc().editcell(4, 4, "unsaved");
    form->landmarkpolygons = {{{7}}};
    struct Case {
        QString file;
        const char* message; // part of the message shown; nullptr: the text import dialog opens
    };
    QByteArray junk(4096, '\0');
    // A reproducible mix of bytes: 7919 is odd, so the values run through all 256 before they
    // repeat. The first is 13, the second 7932 % 256 = 252.
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919 + 13) % 256);
    // Opening a pipe for reading normally waits for a writer, and none comes here. An open that
    // did not refuse it would hang the test instead of failing it.
    ASSERT_EQ(mkfifo(path("fifo.dat").toLocal8Bit().constData(), 0600), 0);
    // The same junk is used twice. As junk.bin no reader takes it and the text import is offered;
    // with ":" in front it counts as a native file and is refused as binary. The 200000 tabs of
    // huge.dat ask for far more columns than the grid accepts.
    const Case cases[] = {
        {path("missing.dat"), "Could not open file"},
        {path("fifo.dat"), "Could not open file"},
        {dir.path(), "Could not open file"},
        {writefile("empty.dat", ""), nullptr},
        {writefile("junk.bin", junk), nullptr},
        {writefile("junk.dat", ":" + junk + "\n"), "binary"},
        {writefile("tags.dat", "<polygon 1 2 >\n"), nullptr},
        {writefile("short.phy", "2 5\nHomo sapi ACGT\n"), nullptr},
        {writefile("cut.dat", chartfile.left(chartfile.size() - 9) + "x >"), "not a valid integer"},
        {writefile("width.dat", chartfile + "<colwidths 80 999999 >\n"), "column width"},
        {writefile("polygon.dat", chartfile + "<polygon 1 x >\n"), "not a valid integer"},
        {writefile("panel.dat", chartfile + "<stratpanel 100 \"t\" 0 0 0 1.5 0 0 0  >\n"), "not a valid integer"},
        {writefile("huge.dat", ":" + QByteArray(200000, '\t') + "\n"), "too large"},
    };
    for (const Case& c : cases) {
        // Taken anew for each file. As a failed open also keeps the changed mark, the question
        // about unsaved changes comes first in every round.
        const QString before = state();
        dialogs.clear();
        // No answer is set, yet the messages checked below come after the question, so the
        // recorder accepts it by itself.
        form->openfile(c.file);
        EXPECT_EQ(state(), before) << c.file.toStdString();
        // Stops here if nothing was shown, since front() needs an entry.
        ASSERT_FALSE(dialogs.texts.empty());
        // The question about unsaved changes, then the message.
        EXPECT_EQ(dialogs.texts.front(), "There are unsaved changes. Do you really want to delete all?");
        // Importers closed in an earlier round do not count; the loop takes a visible one.
        TimportfileForm* importer = nullptr;
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TimportfileForm*>(w); f && f->isVisible())
                importer = f;
        if (!c.message) {
            EXPECT_EQ(dialogs.texts.size(), 1u) << c.file.toStdString();
            ASSERT_NE(importer, nullptr) << c.file.toStdString();
            EXPECT_EQ(importer->filename, c.file);
            // Closes the dialog so that the next round does not mistake it for its own, and checks
            // that cancelling changes nothing either.
            importer->cancelButtonClick();
            EXPECT_EQ(state(), before) << c.file.toStdString();
            continue;
        }
        EXPECT_EQ(importer, nullptr);
        EXPECT_TRUE(dialogs.last().contains(c.message)) << dialogs.last().toStdString();
    }
}

// Lets an open run into a memory limit and measures, at the moment the message is shown, how much
// is still held. Measuring after openfile returned would not show whether the half-read file was
// freed before the dialog needed memory itself.
TEST_F(FileMenu, RunningOutOfMemoryFreesTheHalfReadFileBeforeTheMessage) {
    form->openfile(writefile("good.dat", chartfile));
    doc().editcell(4, 4, "unsaved");
    // 40 000 rows of 20 columns: several megabytes of cells.
    QByteArray big = ":\t\t\t";
    for (int c = 0; c < 20; ++c)
        big += "-\t";
    big += "\n\t\t\t";
    for (int c = 0; c < 20; ++c)
        big += "c" + QByteArray::number(c) + "\t";
    big += "\n";
    // Column c of row r holds r * 20 + c, so each cell has its own number. The last one is 40000 *
    // 20 + 19 = 800019, checked at the end to show that the whole file came in.
    for (int r = 1; r <= 40000; ++r) {
        big += "Black\tDot\t" + QByteArray::number(r) + "\t";
        for (int c = 0; c < 20; ++c)
            big += QByteArray::number(r * 20 + c) + "\t";
        big += "\n";
    }
    const QString file = writefile("big.dat", big);
    const QString message = QStringLiteral("Not enough memory to open the file");
    const QString before = state();

    // The limit lets the open begin and fails it a few megabytes into the cells; at the message
    // everything the open took is free again.
    int64_t atmessage = -1, mallocatmessage = -1;
    // Wraps the recorder's handler instead of replacing it, so the dialog is still recorded and
    // answered. previous is captured by reference and read when a dialog comes, by which time it
    // has been assigned.
    const TdialogHandler previous = setdialoghandler([&](const TdialogRequest& r) {
        if (r.text == message) {
            atmessage = allocatedbytes();
            mallocatmessage = mallocbytes();
            // Lifts the limit before the request is passed on, as recording it takes memory too.
            setallocationlimit(-1);
        }
        return previous(r);
    });
    dialogs.clear();
    dialogs.answeryes();
    const int64_t start = allocatedbytes(), mallocstart = mallocbytes();
    // 4 << 20 is 4 MiB on top of what is in use now, less than the cells of the file need.
    setallocationlimit(start + (4 << 20));
    form->openfile(file);
    // Both the limit and the handler are put back before any assertion can leave the test: the
    // handler refers to local variables.
    setallocationlimit(-1);
    setdialoghandler(previous);
    ASSERT_EQ(dialogs.last(), message);
    // 256 << 10 is 262144 bytes of slack for small things that may remain, well below the
    // megabytes the cells had taken.
    EXPECT_LT(atmessage - start, 256 << 10);
    EXPECT_LT(mallocatmessage - mallocstart, 256 << 10); // the file's bytes too
    EXPECT_EQ(state(), before);

    // With memory enough the same file opens.
    dialogs.clear();
    dialogs.answeryes();
    form->openfile(file);
    // The one text is the question about unsaved changes; no message follows it.
    EXPECT_EQ(dialogs.texts.size(), 1u) << dialogs.last().toStdString();
    EXPECT_EQ(doc().rowcount(), 40000 + FIXEDROWS);
    EXPECT_EQ(doc().cell(FIXEDCOLS + 19, FIXEDROWS + 39999), "800019");
}

// Checks an all-or-nothing rule over many altered copies of one good file. The outcome of a single
// copy is not predicted; PathName tells which of the two branches applies. The document is not
// reset between copies, so each open starts from whatever the last successful one left.
TEST_F(FileMenu, DamagedFilesOpenWholeOrChangeNothing) {
    // The polygon and image tags are added so that the damage can strike them as well.
    const QByteArray base = chartfile + "<polygon 1 2 >\n<image 1>" + path("none.png").toUtf8() + "\n";
    int i = 0;
    // The characters passed in are tabs, blanks, digits, brackets, quotes, signs and line ends,
    // the ones from which rows and tags are built.
    randomedits(base, 400, 20261217, "\t 0<>\"\n-9.", [&](const QByteArray& f, const std::string&) {
        ++i;
        // A new name for each copy: with one name for all, PathName would still equal it after an
        // earlier success and a failed open would look like a good one.
        const QString file = writefile(QStringLiteral("damaged%1.dat").arg(i), f);
        const QString before = state();
        dialogs.clear();
        form->openfile(file);
        if (form->PathName == file) {
            EXPECT_TRUE(dialogs.texts.empty());
            EXPECT_FALSE(form->dirtyflag());
        } else {
            // A message, or the text import dialog (closed here), and nothing changed.
            EXPECT_EQ(state(), before) << f.toStdString();
            for (QWidget* w : openforms())
                if (auto* importer = qobject_cast<TimportfileForm*>(w); importer && importer->isVisible())
                    importer->cancelButtonClick();
        }
    });
}

TEST_F(FileMenu, SymbolImagesThatCannotBeReadAreSkipped) {
    // Reading the picture from this pipe would wait for a writer, so it has to be skipped without
    // being opened in the usual way.
    ASSERT_EQ(mkfifo(path("pipe.png").toLocal8Bit().constData(), 0600), 0);
    const QString text = writefile("text.png", "not a picture\n");
    // Image 4 is not mentioned in the file and keeps its name, while 1 to 3 are mentioned and lose
    // theirs when the picture cannot be read.
    form->symbitmapnames[4] = "old.png";
    form->openfile(writefile("images.dat", chartfile + "<image 1>" + path("pipe.png").toUtf8() + "\n<image 2>" +
                                               text.toUtf8() + "\n<image 3>" + path("none.png").toUtf8() + "\n"));
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(form->windowTitle(), "images.dat");
    for (size_t k = 1; k <= 3; ++k) {
        EXPECT_EQ(form->symbitmapnames[k], "");
        EXPECT_TRUE(form->symbitmaps[k].isNull());
    }
    EXPECT_EQ(form->symbitmapnames[4], "old.png");
}

// readtextfile merely opens the import window; the grid changes when that window's Import button
// is used. The result must not inherit the name of the file opened before, since a plain Save
// would then replace that file with the imported text.
TEST_F(FileMenu, TextImportMakesAnUntitledDocument) {
    form->openfile(writefile("chart.dat", chartfile));
    const QString before = state();
    form->readtextfile(writefile("some.txt", "a\tb\n1\t2\n"));
    // Until "Import" the open document stays as it was.
    EXPECT_EQ(state(), before);
    TimportfileForm* importer = nullptr;
    for (QWidget* w : openforms())
        if (auto* f = qobject_cast<TimportfileForm*>(w))
            importer = f;
    ASSERT_NE(importer, nullptr);
    importer->okButtonClick();
    EXPECT_EQ(form->PathName, "Untitled");
    EXPECT_EQ(form->windowTitle(), "Untitled");
    // The second column of the text, b, lands in the first data column.
    EXPECT_EQ(doc().cell(4, 3), "2");
    EXPECT_TRUE(doc().doundo);
    EXPECT_TRUE(form->dirtyflag());
    // Save therefore asks for a name instead of writing over chart.dat.
    dialogs.answerno();
    form->MenuSaveClick();
    EXPECT_EQ(dialogs.requests.back().kind, TdialogKind::SaveFile);
    EXPECT_EQ(readfile(path("chart.dat")), chartfile);
}

// The text import from the keyboard: the focus starts on Import; Return imports wherever the focus
// is (a focused Cancel takes it for itself), Esc cancels.
TEST_F(FileMenu, TextImportTakesReturnAndEsc) {
    const QString file = writefile("keys.txt", "a\tb\n1\t2\n");
    // Opens a new import window for each round and returns the visible one, or null if none came
    // up.
    const auto importer = [this, &file]() -> TimportfileForm* {
        form->readtextfile(file);
        for (QWidget* w : openforms())
            if (auto* f = qobject_cast<TimportfileForm*>(w); f && f->isVisible())
                return f;
        return nullptr;
    };
    // oncancel puts the key on the Cancel button instead of a radio button; imports says whether
    // the text must arrive in the grid.
    struct Tcase {
        Qt::Key key;
        bool oncancel;
        bool imports;
    };
    for (const Tcase& c : {Tcase{Qt::Key_Escape, false, false}, Tcase{Qt::Key_Return, true, false},
                           Tcase{Qt::Key_Enter, false, true}, Tcase{Qt::Key_Return, false, true}}) {
        SCOPED_TRACE(c.key);
        // Empties the cell, so that a "2" found afterwards was imported in this round and is not
        // left from the one before.
        doc().setcell(4, 3, "");
        TimportfileForm* f = importer();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->focusWidget(), f->okButton);
        QWidget* target = c.oncancel ? static_cast<QWidget*>(f->cancelButton) : f->tabRadio;
        // Turns null when the window is deleted, so the check below does not touch a freed object.
        const QPointer<TimportfileForm> alive(f);
        QTest::keyClick(target, c.key);
        // Objects given to deleteLater() wait for an event loop, and none runs here, so their
        // deletion is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A window that is hidden but not deleted counts as closed too.
        EXPECT_TRUE(alive.isNull() || !alive->isVisible());
        EXPECT_EQ(doc().cell(4, 3), c.imports ? "2" : "");
    }
}

// With No the document and its caption stay. With Yes the grid is emptied and the path turned to
// "Untitled", and the new document is marked changed from the start although nothing was typed.
TEST_F(FileMenu, NewAsksAndStartsAChangedUntitledDocument) {
    form->openfile(writefile("chart.dat", chartfile));
    doc().editcell(4, 3, "typed");
    dialogs.answerno();
    form->MenuNewClick();
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to delete all?");
    EXPECT_EQ(doc().cell(4, 3), "typed");
    EXPECT_EQ(form->windowTitle(), "chart.dat");
    dialogs.answeryes();
    form->MenuNewClick();
    EXPECT_EQ(doc().cell(4, 3), "");
    EXPECT_EQ(form->PathName, "Untitled");
    EXPECT_EQ(form->windowTitle(), "Untitled");
    EXPECT_TRUE(form->dirtyflag());
    // New keeps the chart, polygons and images.
    EXPECT_EQ(stratchartForm->chart.graphs.size(), 1u);
}

// The questions before work is thrown away (quitting, New, Open over a changed document) have
// No as their default button: answered by the default, as by Enter, everything stays.
TEST_F(FileMenu, QuestionsThatDiscardWorkDefaultToNo) {
    const QString file = writefile("chart.dat", chartfile);
    const struct {
        const char* what;
        std::function<void()> run;
        const char* question;
    } cases[] = {
        {"quit",
         [this] {
             // Starts as true, so false can come only from FormCloseQuery.
             bool canclose = true;
             form->FormCloseQuery(canclose);
             EXPECT_FALSE(canclose);
         },
         "There are unsaved changes. Do you really want to quit?"},
        {"new", [this] { form->MenuNewClick(); }, "There are unsaved changes. Do you really want to delete all?"},
        {"open", [&] { form->openfile(file); }, "There are unsaved changes. Do you really want to delete all?"},
    };
    // Takes the recorder's handler out and keeps it, as the recorder would give an answer of its
    // own instead of the default.
    const TdialogHandler recorder = setdialoghandler({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Marks the document changed in each round; without a changed document none of the three
        // commands would have to ask.
        doc().editcell(4, 3, "typed");
        const QString before = state();
        std::vector<TdialogRequest> asked;
        // Answers like the Enter key: the request's value names the default button, and the dialog
        // counts as accepted only if that is "yes".
        setdialoghandler([&](const TdialogRequest& r) {
            asked.push_back(r);
            TdialogAnswer a;
            a.accepted = r.value == QLatin1String("yes");
            return a;
        });
        c.run();
        // Exactly one dialog: after No nothing further is asked or reported.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].kind, TdialogKind::Confirmation);
        EXPECT_EQ(asked[0].text, c.question);
        EXPECT_EQ(asked[0].value, "no");
        EXPECT_EQ(state(), before);
    }
    // The last handler refers to a list that lived inside the loop, so it must be replaced before
    // another dialog comes.
    setdialoghandler(recorder);
}

// Follows one document through Save as, a plain Save and a Save as that is refused. The value
// changes from 5 to 6 to 7, so the content of the file tells which of the saves reached it.
TEST_F(FileMenu, SaveAsUsesTheEntrysExtensionAndAsksBeforeReplacing) {
    doc().editcell(4, 3, "5");
    // The typed name ends in .txt but entry 0 is TAVO, so the file becomes out.dat and no out.txt
    // appears.
    dialogs.answervalue(path("out.txt"), 0);
    form->MenuSaveAsClick();
    const TdialogRequest& request = dialogs.requests.back();
    EXPECT_EQ(request.kind, TdialogKind::SaveFile);
    EXPECT_EQ(request.filters.size(), 9);
    EXPECT_FALSE(QFile::exists(path("out.txt")));
    EXPECT_EQ(readfile(path("out.dat")), ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t5\t\n");
    EXPECT_EQ(form->PathName, path("out.dat"));
    EXPECT_EQ(form->windowTitle(), "out.dat");
    EXPECT_EQ(form->savedir, dir.path() + "/");
    EXPECT_FALSE(form->dirtyflag());

    // Save writes the native file again without asking.
    doc().editcell(4, 3, "6");
    dialogs.clear();
    form->MenuSaveClick();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_TRUE(readfile(path("out.dat")).endsWith("1\t6\t\n"));
    EXPECT_FALSE(form->dirtyflag());

    // Save as over an existing file asks; No keeps the file and the changed mark.
    doc().editcell(4, 3, "7");
    // Two answers in the order in which they are needed: the file name for the save dialog, then
    // No to the question about replacing.
    dialogs.answervalue(path("out.dat"), 0);
    dialogs.answerno();
    form->MenuSaveAsClick();
    EXPECT_EQ(dialogs.last(), "out.dat already exists.\nDo you want to replace it?");
    EXPECT_TRUE(readfile(path("out.dat")).endsWith("1\t6\t\n"));
    EXPECT_TRUE(form->dirtyflag());
}

TEST_F(FileMenu, SaveAsRascWritesThreeFilesUnderTheBaseName) {
    doc().editcell(4, 3, "5");
    // Whatever extension is typed, the three files take the base name; the caption names it.
    dialogs.answervalue(path("wells.txt"), 8);
    form->MenuSaveAsClick();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"wells.dat", "wells.dep", "wells.dic"}));
    EXPECT_EQ(form->windowTitle(), "wells");
    EXPECT_FALSE(form->dirtyflag());
    // One existing file of the three is enough to ask.
    QFile::remove(path("wells.dat"));
    QFile::remove(path("wells.dic"));
    doc().editcell(4, 3, "6");
    dialogs.answervalue(path("wells"), 8);
    dialogs.answerno();
    form->MenuSaveAsClick();
    EXPECT_EQ(dialogs.last(), "wells.dep already exists.\nDo you want to replace it?");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"wells.dep"});
    EXPECT_TRUE(form->dirtyflag());
}

// Takes a writer that fails, a save that works and a target that cannot be created, and looks at
// the previous file, the folder and the state of the document after them.
TEST_F(FileMenu, SavingNeverHarmsThePreviousFile) {
    const QString file = writefile("keep.dat", "old content\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Read back from the file system, so the comparison uses what is really stored there and not
    // what was asked for.
    const QFileDevice::Permissions permissions = QFile::permissions(file);
    QString error;
    // A writer that fails halfway leaves the old file and no temporary file behind.
    EXPECT_FALSE(savefile(
        file,
        [](QIODevice& out) {
            out.write("partial");
            return false;
        },
        error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readfile(file), "old content\n");
    // Hidden files are listed too, so that a temporary file whose name begins with a dot would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.dat"});
    // A successful save replaces it and keeps its permissions.
    doc().editcell(4, 3, "5");
    EXPECT_EQ(form->writeTavo(file), 0);
    EXPECT_TRUE(readfile(file).startsWith(":\t"));
    EXPECT_EQ(QFile::permissions(file), permissions);
    // A target that cannot be written: the message, result 1, and the document stays changed.
    doc().editcell(4, 3, "6");
    dialogs.clear();
    dialogs.answervalue(path("no/such/folder/x.dat"), 0);
    form->MenuSaveAsClick();
    EXPECT_TRUE(dialogs.last().contains("Cannot create file")) << dialogs.last().toStdString();
    EXPECT_TRUE(form->dirtyflag());
    // The failed save did not take over the name that was typed. The path is still empty as well,
    // so the successful writeTavo above wrote its file without adopting that name.
    EXPECT_EQ(form->windowTitle(), "Untitled");
    EXPECT_TRUE(form->PathName.isEmpty());
}

// Covers two targets at which a save by writing elsewhere and renaming could do damage: a pipe,
// which a rename would turn into a plain file, and a disk without room for the whole document.
TEST_F(FileMenu, SavingToAPipeOrAFullDiskKeepsEverything) {
    const QString file = writefile("doc.dat", chartfile);
    form->openfile(file);
    // Rows 3 to 39 are 37 rows of 200 characters, 7400 bytes, so the save is bound to cross the
    // limit of 2048 bytes set below.
    for (int r = 3; r < 40; ++r)
        doc().editcell(4, r, QString(200, 'x'));
    // A pipe stays a pipe (a device would stay a device).
    const QString pipe = path("pipe.dat");
    ASSERT_EQ(mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    dialogs.clear();
    EXPECT_EQ(form->writeTavo(pipe), 1);
    EXPECT_TRUE(dialogs.last().contains("not a regular file")) << dialogs.last().toStdString();
    struct stat st {};
    ASSERT_EQ(stat(pipe.toLocal8Bit().constData(), &st), 0);
    // A plain file under this name would mean that the pipe had been replaced.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_TRUE(form->dirtyflag());
    // A disk that fills up halfway: the system's message, the old file and no temporary file.
    void (*handler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    rlimit small = limit;
    // Lowers the soft limit alone; the hard limit stays, so the old value can be set again without
    // special rights.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    dialogs.clear();
    dialogs.answeryes();
    form->MenuSaveClick();
    // Undone before the checks, so that the files written by later tests are not cut short.
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, handler);
    EXPECT_TRUE(dialogs.last().contains(QString::fromLocal8Bit(strerror(EFBIG)))) << dialogs.last().toStdString();
    EXPECT_EQ(readfile(file), chartfile);
    // The pipe is not in the list, because QDir shows pipes only when QDir::System is asked for.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"doc.dat"});
    EXPECT_TRUE(form->dirtyflag());
    EXPECT_EQ(form->PathName, file);
}

// Undo restores the data and the caption of a.dat but leaves PathName at b.dat. A Save that
// trusted PathName would put the first file's data into the second file, so it has to ask, and
// with No b.dat keeps its content.
TEST_F(FileMenu, SaveAfterUndoAcrossAnOpenAsksForAName) {
    const QString a = writefile("a.dat", chartfile);
    const QByteArray bcontent = ":\t\t\t-\t\n\t\t\tB\t\nBlack\tDot\t1\t99\t\n";
    const QString b = writefile("b.dat", bcontent);
    form->openfile(a);
    form->openfile(b);
    form->undo();
    EXPECT_EQ(form->windowTitle(), "a.dat");
    EXPECT_EQ(form->PathName, b);
    dialogs.clear();
    dialogs.answerno();
    form->MenuSaveClick();
    ASSERT_FALSE(dialogs.requests.empty());
    EXPECT_EQ(dialogs.requests.back().kind, TdialogKind::SaveFile);
    EXPECT_EQ(readfile(b), bcontent);
}

// Two files of one name in different folders: Undo across the second Open brings back the first
// file's data under the same caption; Save then asks for a name instead of writing it over the
// second file. Redo brings back the second file's document, which Save writes to its own file.
TEST_F(FileMenu, SaveAfterUndoAcrossAnOpenOfAFileOfTheSameNameAsksForAName) {
    // The folders must exist before files are written into them.
    ASSERT_TRUE(QDir(dir.path()).mkpath("one") && QDir(dir.path()).mkpath("two"));
    const QByteArray onecontent = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t11\t\n";
    const QByteArray twocontent = ":\t\t\t-\t\n\t\t\tB\t\nBlack\tDot\t1\t22\t\n";
    const QString one = writefile("one/data.dat", onecontent);
    const QString two = writefile("two/data.dat", twocontent);
    form->openfile(one);
    form->openfile(two);
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "11");
    // Both files have this caption, so comparing captions cannot tell whose data is shown; the
    // question below has to come from a closer check.
    EXPECT_EQ(form->windowTitle(), "data.dat");
    dialogs.clear();
    dialogs.answerno();
    form->MenuSaveClick();
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // One request and of this kind: Save went straight to asking for a name. Declining it leaves
    // both files as they were.
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::SaveFile);
    EXPECT_EQ(readfile(two), twocontent);
    EXPECT_EQ(readfile(one), onecontent);

    form->redo();
    EXPECT_EQ(doc().cell(4, 3), "22");
    doc().editcell(4, 3, "23");
    dialogs.clear();
    form->MenuSaveClick();
    // After the Redo the grid belongs to two/data.dat again, so the edited value goes there
    // without a dialog.
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(readfile(two).contains("\t23\t"));
    EXPECT_FALSE(form->dirtyflag());

    // A document too large for snapshots still came from its file, and Save writes it there.
    QByteArray large = ":\t\t\t-\t\n\t\t\tL\t\n";
    // 1001 data rows, each with its own number as the value.
    for (int r = 1; r <= 1001; ++r)
        large += "Black\tDot\t" + QByteArray::number(r) + "\t" + QByteArray::number(r) + "\t\n";
    const QString big = writefile("one/big.dat", large);
    form->openfile(big);
    doc().editcell(4, 3, "first");
    dialogs.clear();
    form->MenuSaveClick();
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_TRUE(readfile(big).contains("\tfirst\t"));
}

// After a Save, Undo and Redo change the grid: the document is then marked changed, so that
// quitting, New and Open ask first; stepping back to the saved state changes nothing.
TEST_F(FileMenu, UndoAndRedoAfterASaveMarkTheDocumentChanged) {
    // One cell holds 1 in the file. The steps below move between 1 and 2 while the file is saved
    // at one or the other, so the changed mark can be checked against what the file holds.
    const QString file = writefile("a.dat", ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t1\t\n");
    form->openfile(file);
    EXPECT_FALSE(form->dirtyflag());
    doc().editcell(4, 3, "2");
    form->MenuSaveClick();
    ASSERT_FALSE(form->dirtyflag());
    // The file now holds 2 and the grid goes back to 1, so they differ although nothing was typed
    // since the save.
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "1");
    EXPECT_TRUE(form->dirtyflag());
    dialogs.clear();
    dialogs.answerno();
    bool canclose = true;
    form->FormCloseQuery(canclose);
    EXPECT_FALSE(canclose);
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to quit?");
    dialogs.answerno();
    form->MenuNewClick();
    EXPECT_EQ(dialogs.last(), "There are unsaved changes. Do you really want to delete all?");
    EXPECT_EQ(doc().cell(4, 3), "1");

    // Redo after a save at the earlier state; and Undo across the Open.
    form->MenuSaveClick();
    ASSERT_FALSE(form->dirtyflag());
    form->redo();
    EXPECT_EQ(doc().cell(4, 3), "2");
    EXPECT_TRUE(form->dirtyflag());
    form->openfile(file); // answered Yes
    ASSERT_FALSE(form->dirtyflag());
    // Steps back across the open to the grid with 2, which is not what the file holds.
    form->undo();
    EXPECT_TRUE(form->dirtyflag());
    // An Undo and Redo that come back to the saved state leave it unchanged.
    form->redo();
    form->MenuSaveClick();
    ASSERT_FALSE(form->dirtyflag());
    doc().editcell(5, 3, "x");
    form->undo();
    EXPECT_EQ(doc().cell(5, 3), "");
    EXPECT_TRUE(form->dirtyflag()); // marked by the edit
}

// Undo of removing or inserting a column gives back the widths of the columns it restores, and
// Save writes those.
TEST_F(FileMenu, UndoOfRemovingOrInsertingAColumnGivesBackTheColumnWidths) {
    // Columns 4, 5 and 6 get the widths 60, 120 and 150; column 7 and those after it have the
    // default of 80.
    const QString file = writefile("w.dat", ":\t\t\t-\t-\t-\t\n\t\t\tA\tB\tC\t\nBlack\tDot\t1\t1\t2\t3\t\n"
                                            "<colwidths 60 120 150 >\n");
    form->openfile(file);
    ASSERT_EQ(form->columnwidth(5), 120);
    form->maingrid()->selectgridcolumn(5);
    // Column C moves from 6 to 5 and takes its width of 150 along. Undo must therefore give back
    // both the cells and the widths, or B would return with the width of C.
    form->openmenutarget("!remove");
    EXPECT_EQ(doc().cell(5, 2), "C");
    EXPECT_EQ(form->columnwidth(5), 150);
    form->undo();
    EXPECT_EQ(doc().cell(5, 2), "B");
    EXPECT_EQ(form->columnwidth(4), 60);
    EXPECT_EQ(form->columnwidth(5), 120);
    EXPECT_EQ(form->columnwidth(6), 150);
    EXPECT_EQ(form->columnwidth(7), 80);
    form->MenuSaveClick();
    EXPECT_TRUE(readfile(file).endsWith("<colwidths 60 120 150 >\n"));
    // Redo removes it again with the widths it had then.
    form->redo();
    EXPECT_EQ(form->columnwidth(5), 150);
    EXPECT_EQ(form->columnwidth(6), 80);
    form->undo();

    form->maingrid()->selectgridcolumn(5);
    // The number of columns to insert. Two columns in front of B move it from 5 to 7, and its
    // width of 120 moves with it.
    dialogs.answervalue("2");
    form->openmenutarget("!insertcols");
    EXPECT_EQ(doc().cell(7, 2), "B");
    EXPECT_EQ(form->columnwidth(7), 120);
    form->undo();
    EXPECT_EQ(doc().cell(5, 2), "B");
    // Column 8 is checked too: the insertion had moved 150 there, and it must be back at 80.
    for (const auto& [c, w] : {std::pair{4, 60}, {5, 120}, {6, 150}, {7, 80}, {8, 80}})
        EXPECT_EQ(form->columnwidth(c), w) << c;
    form->MenuSaveClick();
    EXPECT_TRUE(readfile(file).endsWith("<colwidths 60 120 150 >\n"));
    // A width changed by hand stays through the Undo of a cell edit.
    doc().editcell(4, 3, "7");
    form->setcolumnwidth(6, 200);
    form->undo();
    EXPECT_EQ(doc().cell(4, 3), "1");
    EXPECT_EQ(form->columnwidth(6), 200);
}

// A width changed by hand after the last recorded step comes back with the Undo of removing or
// inserting a column elsewhere, and Save writes it.
// Undo and Redo back to the state that a Save as wrote show that file, and Save writes it again
// there without asking; the file the document was opened from stays as it was.
TEST_F(FileMenu, UndoBackToAStateSavedAsShowsAndSavesThatFile) {
    const QByteArray original = ":\t\t\t-\t\n\t\t\tA\t\nBlack\tDot\t1\t1\t\n";
    const QString file = writefile("first.dat", original);
    // The first round saves the state exactly as opened, the second one reached by an edit, so the
    // new file name has to be tied to either kind of undo state.
    for (const bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "saved after a cell edit" : "saved as opened");
        form->openfile(file);
        if (edited)
            doc().editcell(4, 3, "2");
        // In the second round second.dat is already there from the first, so the save replaces it.
        dialogs.answervalue(path("second.dat"), 0);
        form->MenuSaveAsClick();
        ASSERT_EQ(form->PathName, path("second.dat"));
        const QByteArray saved = readfile(path("second.dat"));
        // An edit and its Undo lead away from the saved state and back to it.
        doc().editcell(4, 3, "3");
        form->undo();
        EXPECT_EQ(form->windowTitle(), "second.dat");
        // With the file gone, finding it again below proves that Save wrote it, and not merely
        // that an old copy was left.
        ASSERT_TRUE(QFile::remove(path("second.dat")));
        // Compared after the Save: an unchanged number means that no dialog was shown.
        const size_t asked = dialogs.requests.size();
        form->MenuSaveClick();
        EXPECT_EQ(dialogs.requests.size(), asked);
        EXPECT_EQ(readfile(path("second.dat")), saved);
        EXPECT_EQ(readfile(file), original);
    }
}

TEST_F(FileMenu, UndoOfAColumnChangeKeepsAWidthChangedByHandBefore) {
    const QString file = writefile("h.dat", ":\t\t\t-\t-\t-\t\n\t\t\tA\tB\tC\t\nBlack\tDot\t1\t1\t2\t3\t\n"
                                            "<colwidths 60 120 150 >\n");
    for (const bool remove : {true, false}) {
        SCOPED_TRACE(remove ? "remove" : "insert");
        form->openfile(file);
        // Changes a width without touching a cell. The column removed or inserted next is a
        // different one, so 30 has to survive at column 5 although the last recorded widths have
        // 120 there.
        form->setcolumnwidth(5, 30);
        form->maingrid()->selectgridcolumn(4);
        if (remove) {
            form->openmenutarget("!remove");
        } else {
            dialogs.answervalue("1");
            form->openmenutarget("!insertcols");
        }
        form->undo();
        EXPECT_EQ(doc().cell(5, 2), "B");
        for (const auto& [c, w] : {std::pair{4, 60}, {5, 30}, {6, 150}, {7, 80}})
            EXPECT_EQ(form->columnwidth(c), w) << c;
        // Written under another name, so that h.dat keeps its widths of 60, 120 and 150 for the
        // second round.
        ASSERT_EQ(form->writeTavo(path("h2.dat")), 0);
        EXPECT_TRUE(readfile(path("h2.dat")).endsWith("<colwidths 60 30 150 >\n"));
    }
}

TEST_F(FileMenu, OldFormatOpens) {
    // The digits between the underscores carry attributes: in a heading the type of the column, in
    // front of a row name the symbol and colour of the row. Blanks part the values.
    const QString file = writefile("old.dat", ".\t_1_Length _2_Site\n_12_S1 3.5 x\n");
    form->openfile(file);
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_EQ(doc().cell(4, 2), "Length");
    EXPECT_EQ(doc().cell(4, 1), "Ordinal");
    EXPECT_EQ(doc().cell(3, 3), "S1");
    EXPECT_EQ(doc().cell(2, 3), "Fill triang");
    EXPECT_EQ(doc().cell(1, 3), "Yellow");
    EXPECT_EQ(doc().cell(4, 3), "3.5");
    // Three heading rows and one data row; this format is not filled up to 40 rows as the native
    // one is.
    EXPECT_EQ(doc().rowcount(), 4);
    EXPECT_EQ(form->windowTitle(), "old.dat");
}

// Varied documents (one value up to 2000 rows, odd texts and number forms, every attribute, symbol
// images, decimals, widths, polygons and a chart) saved and opened again under either decimal
// separator: every stored value comes back and a second save writes the same bytes.
class FileMenuRoundTrip : public FileMenu, public ::testing::WithParamInterface<int> {};

// Builds a document from the seed, takes its values as text, saves it, puts different values in
// their place, opens the file and compares. Texts, widths and chart settings are picked to be
// awkward: blanks at the edges, quotes, brackets that look like tags, and numbers near the limits.
TEST_P(FileMenuRoundTrip, EveryStoredValueComesBack) {
    const int seed = GetParam();
    // A seeded mt19937 gives the same numbers with every standard library, and the remainder in
    // below() keeps that. The standard distributions may differ between libraries, so a failing
    // seed could not be repeated elsewhere.
    std::mt19937 random(static_cast<uint32_t>(seed));
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    // Odd seeds use the comma and even ones the point. It is set before the texts and the chart
    // values are made, as some depend on it.
    setdecimalseparator(seed % 2 ? ',' : '.');
    static const QStringList texts = {"1,5",        " 2 ", "1E5", "?",    ".5",     "-0",
                                      "1e-7",       "NaN", "a b", "x\"y", "'q'",    "\u00c6\u00f8 \u4e2d",
                                      "\U0001F600", "<t>", ":",   ".",    "  lead", "#1"};
    static const QStringList colours = {"Black", "Red", "Blue", "Green", "Aqua", "SkyBlue"};
    // R and C are the last row and column with data, not counts. Seed 0 gives R = 3 and C = 4, a
    // single value; seed 1 gives rows up to 2000; the others end between row 3 and 152.
    const int R = seed == 0 ? 3 : seed == 1 ? 2000 : 3 + below(150);
    const int C = seed == 0 ? 4 : 4 + below(40);
    Tdocument& d = doc();
    d.beginupdate();
    // The grid is made larger than the data, so saving has to find the end of the data by itself.
    d.setcolcount(std::max(C + 1 + below(5), 30));
    d.setrowcount(std::max(R + 1 + below(5), 102));
    for (int c = FIXEDCOLS; c <= C; ++c) {
        const QString type = Tdocument::columntypes()[below(6)];
        d.setcell(c, 1, type);
        d.settypepicturefortype(c, type);
        d.setcell(c, 2, below(3) ? QStringLiteral("Col %1").arg(c) : texts[below(texts.size())]);
    }
    for (int r = FIXEDROWS; r <= R; ++r) {
        d.setcell(1, r, colours[below(colours.size())]);
        d.setcell(2, r, Tdocument::symbolnames()[below(Tdocument::symbolnames().size())]);
        d.setcell(3, r, below(2) ? QStringLiteral("S %1").arg(r) : texts[below(texts.size())]);
        for (int c = FIXEDCOLS; c <= C; ++c)
            d.setcell(c, r, below(4) ? texts[below(texts.size())] : QString());
    }
    // Fills a cell in the last column and one in the last row, as the random cells there could all
    // be empty and the saved file would then end earlier than R and C. With seed 0 both lines hit
    // the same cell, which ends up as "2".
    d.setcell(C, FIXEDROWS, "1");
    d.setcell(FIXEDCOLS, R, "2");
    d.endupdate();
    d.fixgrid();
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    for (size_t k = 1; k <= 8; ++k) {
        if (below(2))
            continue;
        form->symbitmapnames[k] = path(QStringLiteral("image %1 \u00e9'.png").arg(k));
        // The pictures are really written to disk, because opening the document loads them again
        // from these names.
        ASSERT_TRUE(picture.save(form->symbitmapnames[k], "PNG"));
        form->symbitmaps[k] = picture;
    }
    const int decimals = below(6);
    form->decimalCombo->setCurrentIndex(decimals);
    for (int c = FIXEDCOLS; c <= C; ++c)
        if (below(3) == 0)
            form->setcolumnwidth(c, below(400));
    form->landmarkpolygons.clear();
    for (int i = 0, n = 1 + below(3); i < n; ++i) {
        form->landmarkpolygons.emplace_back();
        // A polygon may have no points at all. The large number is the highest that a 32-bit int
        // holds.
        for (int k = 0, m = below(5); k < m; ++k)
            form->landmarkpolygons.back().push_back(landintR{below(3) ? below(100) : 2147483647});
    }
    Tstratchartmodel& chart = stratchartForm->chart;
    // The panels below pick their columns by position in this list, so it has to be filled before
    // they are added.
    chart.columnnames = chartcolumnnames(d);
    chart.chartheight = 100 + below(900);
    chart.heightEdit = QString::number(chart.chartheight);
    // Between -20 and 79.999, so levels below zero occur too.
    chart.bottomlevel = (below(100000) - 20000) / 1000.0;
    // Values whose usual text form has an exponent, one large and one small.
    chart.toplevel = seed % 3 ? 1.5e20 : -1.5e-7;
    chart.depthCheck = below(2);
    chart.fontname = seed % 2 ? QStringLiteral("DejaVu Sans \u00e6") : QString();
    chart.setfontsize(seed % 2 ? 10.5 : 12);
    chart.leveltick = 1 + below(25);
    for (int i = 0, n = 1 + below(3); i < n; ++i) {
        chart.addgraph();
        Tspanel& p = chart.graphs.back();
        chart.setgraphwidth(p, 50 + below(300));
        p.widthEdit = QString::number(p.graphwidth);
        p.titleEdit = i == 0 ? QStringLiteral("Title with blanks \u00f8") : QString();
        // No column (-1) when every data column is a group column.
        const int items = static_cast<int>(chart.columnnames.size());
        p.depthCombo = items ? below(items) : -1;
        p.dataCombo = items ? below(items) : -1;
        p.data2combo = items ? below(items) : -1;
        p.typecombo = below(8);
        p.levelsCheck = below(2);
        p.levelsrCheck = below(2);
        p.xstartEdit = i == 1 ? QString() : QStringLiteral("2") + decimalseparator() + QStringLiteral("5");
    }
    // What must come back, as text.
    auto stored = [&] {
        QStringList s;
        // The first three cells of row 1 are left out of the comparison.
        for (int r = 1; r <= R; ++r)
            for (int c = 1; c <= C; ++c)
                if (r > 1 || c > 3)
                    s << d.cell(c, r);
        for (int c = FIXEDCOLS; c <= C; ++c)
            s << d.typepicture(c) << QString::number(form->columnwidth(c));
        for (size_t k = 1; k <= 8; ++k)
            s << form->symbitmapnames[k] << QString::number(form->symbitmaps[k].isNull());
        s << QString::number(form->decimalindex) << QString::number(form->decimalCombo->currentIndex());
        for (const auto& polygon : form->landmarkpolygons) {
            s << "polygon";
            for (const landintR& l : polygon)
                s << QString::number(l.landmark);
        }
        s << QString::number(chart.chartheight) << chart.heightEdit << QString::number(chart.bottomlevel, 'g', 17)
          << QString::number(chart.toplevel, 'g', 17) << QString::number(chart.depthCheck) << chart.fontname
          << QString::number(chart.fontsizepicked) << QString::number(chart.fontsize)
          << QString::number(chart.leveltick) << QString::number(chart.chartwidth) << chart.columnnames.join('/');
        for (const Tspanel& p : chart.graphs)
            s << QString::number(p.index) << QString::number(p.graphwidth) << p.widthEdit << p.titleEdit << p.xstartEdit
              << p.columnitems.join('/') << QString::number(p.depthCombo) << QString::number(p.dataCombo)
              << QString::number(p.data2combo) << QString::number(p.typecombo) << QString::number(p.levelsCheck)
              << QString::number(p.levelsrCheck);
        return s.join('|').toStdString();
    };
    const std::string before = stored();
    const QString file = path("doc.dat");
    ASSERT_EQ(form->writeTavo(file), 0) << dialogs.last().toStdString();
    // Another document in between.
    form->MenuNewClick();
    form->landmarkpolygons = {{{9}}};
    // Picks an index that differs from the saved one: 3 if that was 0, otherwise 0.
    form->decimalCombo->setCurrentIndex(decimals == 0 ? 3 : 0);
    chart.releasepanels();
    for (int c = FIXEDCOLS; c < 30; ++c)
        form->setcolumnwidth(c, 33);
    // New leaves the document marked changed, and openfile would then ask first.
    form->setdirtyflag(false);
    dialogs.clear();
    form->openfile(file);
    ASSERT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    // R counts from 0, so R + 1 rows are needed; smaller documents are filled up to 40 rows and 30
    // columns.
    EXPECT_EQ(d.rowcount(), std::max(R + 1, 40));
    EXPECT_EQ(d.colcount(), std::max(C + 1, 30));
    EXPECT_EQ(stored(), before);
    ASSERT_EQ(form->writeTavo(path("again.dat")), 0);
    // The second save must not drift, for instance by rounding a level a little further each time.
    EXPECT_EQ(readfile(path("again.dat")).toStdString(), readfile(file).toStdString());
}

TEST_F(FileMenu, AColumnFittedToALongTextSavesAFileThatOpens) {
    doc().editcell(4, 3, QString(3000, 'w'));
    // The view counts columns from 0 without the first grid column, so view column 3 is grid
    // column 4.
    form->MainGrid->resizeColumnToContents(3); // a double click on the column's edge
    // Makes sure the fitted width really exceeds the limit; otherwise the test would prove
    // nothing. A width that is too large makes an open fail, as "width.dat" above shows, so the
    // file must not contain this one.
    ASSERT_GT(form->columnwidth(4), MAXCOLWIDTH);
    ASSERT_EQ(form->writeTavo(path("wide.dat")), 0);
    dialogs.clear();
    form->openfile(path("wide.dat"));
    // No question came either, although a cell was edited: the successful writeTavo has cleared
    // the changed mark.
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(form->windowTitle(), "wide.dat");
    EXPECT_EQ(form->columnwidth(4), MAXCOLWIDTH);
}

// Range leaves out its end, so the seeds are 0 to 5.
INSTANTIATE_TEST_SUITE_P(Seeds, FileMenuRoundTrip, ::testing::Range(0, 6));

TEST_F(FileMenu, MenuItemsRunTheCommands) {
    for (const char* item : {"New", "Open ...", "Save", "Save as ...", "Exit"})
        EXPECT_TRUE(form->menuaction({"File", item})->isEnabled()) << item;
    // The answer for the file dialog, set beforehand because trigger() runs the whole command
    // before it returns.
    dialogs.answervalue(writefile("chart.dat", chartfile));
    form->menuaction({"File", "Open ..."})->trigger();
    const TdialogRequest& r = dialogs.requests.front();
    EXPECT_EQ(r.kind, TdialogKind::OpenFile);
    EXPECT_EQ(r.filters,
              (QStringList{"All files (*.*)", "TAVO files (*.dat)", "Text files (*.txt)", "Excel files (*.xls)"}));
    EXPECT_EQ(form->windowTitle(), "chart.dat");
}

} // namespace
