// RASC event, dictionary and depth files: the reader on both depth layouts and damaged files, the
// writer, and the round trip of the three files.
#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/formats/rascfile.h"
#include "app/formats/textdecode.h"
#include "platform/numberformat.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/filemutations.h"
#include "tests/support/readertest.h"

namespace {

// Three wells of three events: the events file, its dictionary and the depths in both layouts.
const QByteArray dictionary = "First event\nsecond\nThird, a name longer than forty characters in all\nLAST\n";
// Fields are 4 characters wide. A negative number puts the event at the level of the one before
// it, and -999 ends the well, so Well A has event 1 at level 1 and events 2 and 3 at level 2.
const QByteArray eventfile = "Well A\n"
                             "   1   2  -3-999\n"
                             "well b\n"
                             "   3  -1-999\n"
                             "C\n"
                             "-999\n"
                             "LAST\n";
// After the title each well has its name, two further lines and then depths of 7 characters, each
// followed by one separator. That is why "0012,50," is the single depth 12.5. The well named "well
// b" in the event file appears here as "well_b", with other line ends, and must still be matched.
const QByteArray decimaldepths = "DECIMAL DEPTH FILE\n"
                                 "Well A\nM000.000000.0\nAUTHOR none\n"
                                 "0010.00,0012,50,\n"
                                 "well_b\r\nx\r\ny\r\n"
                                 "0001.00,0002.00,0003.00,0004.00,0005.00,0006.00,0007.00,0008.00,0009.00\n"
                                 "0010.00,\n"
                                 "C\nM\nA\n"
                                 "LAST\n";
// Fixed layout: 13 fields of 6 characters, "00000" left out.
QByteArray fixedline(const QStringList& fields) {
    // The tests pass fields of 5 characters; the 'x' fills the sixth place, where the reader must
    // not take it for part of the number.
    QByteArray line;
    for (const QString& f : fields)
        line += f.toLatin1() + 'x';
    return line + '\n';
}

// Fixture with two ways into the reader: readset calls it directly and gives back the staged grid
// and error, while openset goes through the File menu. In both, the dictionary and depth files are
// found by the event file's base name, so they have to be written under the same one.
class RascFiles : public FileMutationTest {
protected:
    // Writes the three files of a base name; gives the event file's path.
    QString writeset(const QString& base, const QByteArray& dat, const QByteArray& dic, const QByteArray& dep) {
        writefile(base + ".dic", dic);
        writefile(base + ".dep", dep);
        return writefile(base + ".dat", dat);
    }
    Tstagedread readset(const QByteArray& dat, const QByteArray& dic, const QByteArray& dep) {
        // A new base name for each call, set1, set2 and so on, keeps the companions of an earlier
        // set from being picked up.
        ++sets;
        return stagedread(readrascfile, dat, writeset(QStringLiteral("set%1").arg(sets), dat, dic, dep));
    }
    // Opens an event file through the File menu with the companions given, under a new name.
    Topenoutcome openset(const QByteArray& dat, const QByteArray& dic, const QByteArray& dep, const std::string& what) {
        // The companions must exist before open() writes and opens the event file, so its number
        // is worked out ahead: with cases at 4 they are damaged5.dic and damaged5.dep, beside
        // damaged5.dat.
        const QString base = QStringLiteral("damaged%1").arg(cases + 1);
        writefile(base + ".dic", dic);
        writefile(base + ".dep", dep);
        return open(dat, ".dat", what);
    }
    int sets = 0;
};

TEST_F(RascFiles, DecimalDepthsIntoWellsByEvents) {
    const Tstagedread r = readset(eventfile, dictionary, decimaldepths);
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // Spaces become underscores, and the third name is cut after 40 characters.
    EXPECT_EQ(r.row(2, 4, 6), "First_event|second|Third,_a_name_longer_than_forty_characte");
    EXPECT_EQ(r.row(0, 4, 6), r.row(2, 4, 6));
    EXPECT_EQ(r.row(1, 4, 6), "-|-|-");
    EXPECT_EQ(r.column(3, 3, 5), "Well_A|well_b|C");
    EXPECT_EQ(r.column(0, 3, 5), "Well_A|well_b|C");
    EXPECT_EQ(r.row(3, 1, 2), "Black|Dot");
    // Events 2 and 3 share level 2; "," is a decimal point too.
    EXPECT_EQ(r.row(3, 4, 6), "10|12.5|12.5");
    // Event 3 at level 1, event 1 beside it; the well's further depths are not used.
    EXPECT_EQ(r.row(4, 4, 6), "1|0|1");
    // Well C has no events; 0 in the grid stands for an event that the well lacks.
    EXPECT_EQ(r.row(5, 4, 6), "0|0|0");
    EXPECT_EQ(r.grid().colcount(), 30); // the reset grid's size stays
}

TEST_F(RascFiles, FixedDepthsSkipEmptyFields) {
    QStringList first = {"00012", "00000", "00020"};
    while (first.size() < 13)
        first << "00000";
    // Without the decimal title the file is read in the fixed layout, where one line, not two, is
    // passed over after the well name. The empty second field takes up no level, so 12 is level 1
    // and 20 is level 2.
    const QByteArray dep = "Well A\npassed over\n" + fixedline(first) + "well b\nx\n" +
                           fixedline(QStringList(13, "00007")) + "C\n-\nLAST\n";
    const Tstagedread r = readset(eventfile, dictionary, dep);
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    EXPECT_EQ(r.row(3, 4, 6), "12|20|20");
    EXPECT_EQ(r.row(4, 4, 6), "7|0|7");
    // A blank in a fixed depth field is not a number.
    first[2] = " 0020";
    const QByteArray blank = "Well A\nx\n" + fixedline(first) + "LAST\n";
    // The bad number is reported although wells b and C are missing from this depth file: the
    // reader stops at the first error, in Well A.
    EXPECT_EQ(readset(eventfile, dictionary, blank).error, "' 0020' is not a valid floating point value");
}

TEST_F(RascFiles, FortyEventsAndManyFields) {
    QByteArray dic, dat = "W\n", dep = "DECIMAL DEPTH FILE\nW\nx\ny\n";
    QStringList depths;
    for (int e = 1; e <= 40; ++e) {
        dic += "event " + QByteArray::number(e) + "\n";
        dat += QByteArray::number(e).rightJustified(4, ' ');
        // A line holds 20 fields, so the well runs on over two full lines and its -999 stands
        // alone on a third.
        if (e % 20 == 0)
            dat += '\n';
        // Zero-padded to the 7 characters of a depth field: event 1 gives "0001.50", event 40
        // gives "0060.00".
        depths << QString::asprintf("%07.2f", e * 1.5);
    }
    dat += "-999\nLAST\n";
    // Nine depths go on a line, so 40 make four full lines and one of four. Only the last line
    // ends in a comma, as in the files that the writer makes.
    for (qsizetype k = 0; k < depths.size(); k += 9)
        dep += depths.mid(k, 9).join(',').toLatin1() + (k + 9 >= depths.size() ? ",\n" : "\n");
    const Tstagedread r = readset(dat, dic + "LAST\n", dep + "LAST\n");
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // Four leading columns and 40 events need more than the 30 columns of the reset grid, so here
    // it has to grow.
    EXPECT_EQ(r.grid().colcount(), 44);
    EXPECT_EQ(r.cell(43, 2), "event_40");
    EXPECT_EQ(r.cell(43, 0), "event_40");
    EXPECT_EQ(r.cell(4, 3), "1.5");
    EXPECT_EQ(r.cell(43, 3), "60");
}

// Two kinds of failure are told apart. Result 2 reports through a dialog, or without one when a
// companion is missing, and leaves the file to the text import; result -1 carries its message in
// the error string. A well that starts with a negative event has no level to share, hence the
// complaint about level 0.
TEST_F(RascFiles, RefusalsAndErrors) {
    struct Case {
        QByteArray dat, dep;
        int result;
        const char* message;
    } cases[] = {
        {eventfile, "DECIMAL DEPTH FILE\nnowhere\nx\ny\nLAST\n", 2, "Could not find well nowhere in depth file"},
        // A short event line that is not the well's last.
        {"W\n   1   2\n-999\nLAST\n", "W\nx\nLAST\n", -1, "'' is not a valid integer value"},
        {"W\n   1   x-999\nLAST\n", "W\nx\nLAST\n", -1, "'x' is not a valid integer value"},
        {"W\n   1   4-999\nLAST\n", "DECIMAL DEPTH FILE\nW\nx\ny\n0001.00,0002.00,\nLAST\n", -1,
         "Event 4 in well W is not in the dictionary"},
        {"W\n   1   0-999\nLAST\n", "DECIMAL DEPTH FILE\nW\nx\ny\n0001.00,0002.00,\nLAST\n", -1,
         "Event 0 in well W is not in the dictionary"},
        {"W\n   1   2-999\nLAST\n", "DECIMAL DEPTH FILE\nW\nx\ny\n0001.00,\nLAST\n", -1,
         "Well W has no depth value for level 2"},
        {"W\n  -1-999\nLAST\n", "DECIMAL DEPTH FILE\nW\nx\ny\n0001.00,\nLAST\n", -1,
         "Well W has no depth value for level 0"},
        {"W\n" + QByteArray("   1").repeated(20) + "\n", "W\nx\nLAST\n", -1, "The event file ends inside well W"},
        {"W\n   1-999\nLAST\n", "DECIMAL DEPTH FILE\nW\nx\ny\n001x.00,\nLAST\n", -1,
         "'001x.00' is not a valid floating point value"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that last() cannot give a message from an earlier one.
        dialogs.clear();
        const Tstagedread r = readset(c.dat, dictionary, c.dep);
        EXPECT_EQ(r.result, c.result) << c.message;
        EXPECT_EQ(r.grid().rowcount(), 102) << c.message;
        const QString shown = c.result == 2 ? dialogs.last() : r.error;
        EXPECT_EQ(shown.toStdString(), c.message);
    }
    // Without its dictionary or depth file the event file goes to the text import.
    writefile("lonely.dat", eventfile);
    EXPECT_EQ(stagedread(readrascfile, eventfile, dir.filePath("lonely.dat")).result, 2);
    // Now only the dictionary is missing, which must be enough to send the file onward.
    writefile("lonely.dep", decimaldepths);
    EXPECT_EQ(stagedread(readrascfile, eventfile, dir.filePath("lonely.dat")).result, 2);
}

// A document of wells (rows) by events (columns) holding depths.
void filldocument(Tdocument& d, const std::vector<QStringList>& rows, const QStringList& events) {
    d.initializeGrid();
    // The first four columns come before the events, so event e (from 0) sits in column e + 4. The
    // grid may grow but is not made smaller than its reset size.
    d.setcolcount(std::max(d.colcount(), static_cast<int>(events.size()) + 4));
    for (qsizetype e = 0; e < events.size(); ++e) {
        d.setcell(static_cast<int>(e) + 4, 0, events[e]);
        d.setcell(static_cast<int>(e) + 4, 2, events[e]);
    }
    // The first string of a row is the well name and goes to column 3, the depths follow from
    // column 4, and wells start at row 3.
    for (size_t r = 0; r < rows.size(); ++r)
        for (qsizetype c = 0; c < rows[r].size(); ++c)
            d.setcell(static_cast<int>(c) + 3, static_cast<int>(r) + 3, rows[r][c]);
}

TEST(RascWrite, EventsByDepthWithSharedLevels) {
    Tdocument d;
    // Well one sorts by depth to event 3 at 10, events 1 and 2 at 12, and event 4 at 15. Well two
    // has only event 2, whose "3,5" can be read because of the comma set below.
    filldocument(d, {{"well_one", "12", "12", "10", "15"}, {"two", "0", "3,5", "0", "0"}},
                 {"ev_1", "ev 2", "ev3", "ev4"});
    Trascfiles files;
    QString error;
    setdecimalseparator(',');
    ASSERT_TRUE(makerascfiles(d, files, error)) << error.toStdString();
    // The separator is not passed to makerascfiles but held outside the document, so it is put
    // back before other tests can meet it.
    setdecimalseparator(QChar());
    EXPECT_EQ(files.dic, "ev 1\r\nev 2\r\nev3\r\nev4\r\nLAST\r\n");
    // Event 3 first, events 1 and 2 at one level (the second written negative), then event 4.
    const bool oneFirst = files.dat.startsWith("well one\r\n   3   1  -2");
    EXPECT_TRUE(oneFirst || files.dat.startsWith("well one\r\n   3   2  -1")) << files.dat.toStdString();
    // Skips "well one" and its line end, 8 + 2 characters.
    EXPECT_EQ(files.dat.mid(10),
              QByteArray(oneFirst ? "   3   1  -2" : "   3   2  -1") + "   4-999\r\ntwo\r\n   2-999\r\nLAST\r\n");
    EXPECT_EQ(files.dep, "DECIMAL DEPTH FILE\r\n"
                         "well one\r\nM000.000000.0\r\nAUTHOR none\r\n0010.00,0012.00,0015.00,\r\n"
                         "two\r\nM000.000000.0\r\nAUTHOR none\r\n0003.50,\r\n"
                         "LAST\r\n");
}

// Depths are written with two decimals into 7 characters, so 9999.99 is the largest that fits.
// 10000.00 and -1000.00 both take 8 and must be refused, not cut.
TEST(RascWrite, RefusesCellsAndValuesThatDoNotFit) {
    struct Case {
        std::vector<QStringList> rows;
        const char* message;
    } cases[] = {
        {{{"w", "", "1"}}, "'' is not a valid floating point value"},
        {{{"w", "1", "A"}}, "'A' is not a valid floating point value"},
        {{{"w", "1", "?"}}, "'?' is not a valid floating point value"},
        {{{"w", "10000"}}, "The depth 10000 of well w does not fit the depth file's field of 7 characters"},
        {{{"w", "-1000"}}, "The depth -1000 of well w does not fit the depth file's field of 7 characters"},
    };
    for (const Case& c : cases) {
        Tdocument d;
        filldocument(d, c.rows, {"a", "b"});
        Trascfiles files;
        QString error;
        EXPECT_FALSE(makerascfiles(d, files, error));
        EXPECT_EQ(error.toStdString(), c.message);
    }
    // Event 999 cannot share a level: its field "-999" would end the well; nor can event 1000,
    // whose field "-1000" is too wide. Event 999 alone fits.
    Tdocument d;
    d.initializeGrid();
    // Event n is in column n + 3, so 1004 columns hold events 1 to 1000; columns 1002 and 1003
    // below are events 999 and 1000.
    d.setcolcount(1004);
    d.setcell(3, 3, "w");
    // Each event gets an explicit 0, since an empty cell is refused as a number.
    for (int c = 4; c <= 1003; ++c)
        d.setcell(c, 3, "0");
    d.setcell(1002, 3, "5");
    Trascfiles files;
    QString error;
    ASSERT_TRUE(makerascfiles(d, files, error));
    EXPECT_TRUE(files.dat.endsWith("w\r\n 999-999\r\nLAST\r\n")) << files.dat.toStdString();
    d.setcell(1003, 3, "5");
    EXPECT_FALSE(makerascfiles(d, files, error));
    const auto message = [](int event) {
        return QStringLiteral("Event %1 of well w does not fit the event file's field of 4 characters").arg(event);
    };
    // Whichever event is written second at the shared depth gets the minus sign and is the one
    // refused; the order of equal depths is not fixed, so both messages count.
    EXPECT_TRUE(error == message(999) || error == message(1000)) << error.toStdString();
}

TEST_F(RascFiles, AFailedWriteChangesNoFile) {
    const QString base = dir.filePath("old");
    writeset("old", "old dat", "old dic", "old dep");
    Tdocument d;
    // The empty depth makes the conversion fail, which must happen before any of the three files
    // is touched.
    filldocument(d, {{"w", "", "1"}}, {"a", "b"});
    dialogs.clear();
    EXPECT_EQ(writeRASC(d, base), 1);
    EXPECT_EQ(dialogs.last(), "'' is not a valid floating point value");
    EXPECT_EQ(readfile(base + ".dat"), "old dat");
    EXPECT_EQ(readfile(base + ".dic"), "old dic");
    EXPECT_EQ(readfile(base + ".dep"), "old dep");
    // A file that cannot be written (a folder stands in its place) leaves the other two as well.
    d.setcell(4, 3, "2");
    QFile::remove(base + ".dep");
    // With the depth now valid, the failure comes from the writing itself: no file can be created
    // where a folder has the name.
    ASSERT_TRUE(QDir(dir.path()).mkdir("old.dep"));
    dialogs.clear();
    EXPECT_EQ(writeRASC(d, base), 1);
    EXPECT_TRUE(dialogs.last().startsWith("Cannot create file")) << dialogs.last().toStdString();
    EXPECT_EQ(readfile(base + ".dat"), "old dat");
    EXPECT_EQ(readfile(base + ".dic"), "old dic");
    // Hidden files are listed too, so that a leftover temporary file with a leading dot would show
    // up. The folder old.dep is left out by QDir::Files.
    EXPECT_EQ(QDir(dir.path()).entryList({"*old*"}, QDir::Files | QDir::Hidden), (QStringList{"old.dat", "old.dic"}));
}

TEST_F(RascFiles, WellsOfOneToTwentyLevelsRoundTrip) {
    // Well w has w levels 0.25 apart; every third event shares the level of the one before.
    const int events = 40;
    std::vector<QStringList> rows;
    QStringList names;
    for (int e = 1; e <= events; ++e)
        names << QStringLiteral("event_%1").arg(e);
    for (int w = 1; w <= 20; ++w) {
        QStringList row = {QStringLiteral("well_%1").arg(w)};
        for (int e = 1; e <= events; ++e)
            row << "0";
        int level = 0;
        // Places events until the well has w levels. The end is tested only where a new level is
        // due, so an event sharing the last level still gets in: for w = 2 the events placed are
        // at levels 1, 2 and 2.
        for (int placed = 0;; ++placed) {
            const bool shares = placed % 3 == 2;
            if (!shares && level == w)
                break;
            if (!shares)
                ++level;
            // 7 and 40 have no common factor, and even 20 levels need only 30 events, so no cell
            // is filled twice. The + 1 steps over the well name. Deeper levels get smaller depths,
            // from 99.75 down to 95, so the writer has to sort them; quarters survive its two
            // decimals exactly.
            row[(placed * 7 + w) % events + 1] = formatg(100 - level * 0.25, 15);
        }
        rows.push_back(row);
    }
    Tdocument d;
    filldocument(d, rows, names);
    ASSERT_EQ(writeRASC(d, dir.filePath("trip")), 0);
    const Tstagedread r = stagedread(readrascfile, readfile(dir.filePath("trip.dat")), dir.filePath("trip.dat"));
    ASSERT_EQ(r.result, 0) << r.error.toStdString();
    // Well w is in row w + 2, and columns 3 to 43 hold its name and 40 depths. The names come back
    // equal because underscores written as spaces turn into underscores again.
    for (int w = 1; w <= 20; ++w)
        EXPECT_EQ(r.row(w + 2, 3, events + 3), rows[static_cast<size_t>(w - 1)].join('|')) << w;
    EXPECT_EQ(r.row(2, 4, events + 3), names.join('|'));
}

// The message of each well name that a depth file may hold.
QStringList wellmessages(const QByteArray& dep) {
    QStringList messages;
    // The message quotes the name found in the depth file, and in a damaged file any line may land
    // where a name is expected, so each line gives one possible message.
    for (QString line : Ttextlines(dep).tolist()) {
        while (line.endsWith(u' '))
            line.chop(1);
        messages << "Could not find well " + line + " in depth file";
    }
    return messages;
}

TEST_F(RascFiles, OpenedThroughTheFileMenuAndDamaged) {
    // Set before the first open. Damage to the event file or the dictionary leaves this list
    // valid, as the message takes its name from the depth file.
    notices = wellmessages(decimaldepths);
    ASSERT_EQ(openset(eventfile, dictionary, decimaldepths, "base"), Topenoutcome::Taken);
    EXPECT_EQ(form->document().cell(5, 3), "12.5");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("damaged%1.dat").arg(cases));
    // Each of these three helpers damages one file and keeps the other two whole, so an outcome
    // can be put down to that file.
    const auto dat = [&](const QByteArray& m, const std::string& what) {
        openset(m, dictionary, decimaldepths, "dat " + what);
    };
    const auto dep = [&](const QByteArray& m, const std::string& what) {
        // The names change with the depth bytes, so the list is built anew before each open.
        notices = wellmessages(m);
        openset(eventfile, dictionary, m, "dep " + what);
    };
    const auto dic = [&](const QByteArray& m, const std::string& what) {
        openset(eventfile, m, decimaldepths, "dic " + what);
    };
    truncations(eventfile, 2, dat);
    // The length is given because the last of the six bytes is a NUL, which a plain string literal
    // would lose.
    replacements(eventfile, 3, QByteArray("9\n -,\0", 6), dat);
    randomedits(eventfile, 100, 7, "-999 LAST 1", dat);
    truncations(decimaldepths, 4, dep);
    randomedits(decimaldepths, 100, 8, "0,.\nLAST", dep);
    // The depth runs left the names of their last damaged file here; the dictionary runs use the
    // whole depth file again.
    notices = wellmessages(decimaldepths);
    truncations(dictionary, 3, dic);
    randomedits(dictionary, 40, 9, "\nLAST", dic);
    // Guards against runs that prove nothing: the damage must have led to files accepted, refused
    // and sent onward, not to one outcome alone.
    EXPECT_GT(accepted, 1);
    EXPECT_GT(refused, 0);
    EXPECT_GT(sentonward, 0);
}

} // namespace
