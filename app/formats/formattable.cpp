/*
 * Decides how a file is opened and saved, by means of two ordered tables. choosereader runs the
 * tests of readerentries() from the top and gives the first entry that accepts the file name or
 * content, so an entry's place in the table is part of the recognition. Most content tests look at
 * the start of the file, several through firsttoken, which skips separators and comments; the RASC
 * test looks at the end. The small entry functions bring readers and writers of different shapes
 * to the one signature their table needs.
 */
#include "app/formats/formattable.h"

#include <algorithm>
#include <cstring>

#include "app/formats/arlequinfile.h"
#include "app/formats/bgdatumfile.h"
#include "app/formats/nativefile.h"
#include "app/formats/nexusfile.h"
#include "app/formats/rascfile.h"
#include "app/formats/ntsysfile.h"
#include "app/formats/sequencefile.h"
#include "app/formats/staging.h"
#include "app/formats/tpsfile.h"
#include "app/formats/xlsfile.h"
#include "app/mainUnit.h"
#include "app/startupwindows.h"

namespace {

QByteArray withoutbom(const QByteArray& content) {
    return content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content;
}

// strchr also finds the zero that ends the separator string, so without the first test a NUL byte
// would count as a separator.
bool isseparator(char c, const char* separators) { return c != 0 && std::strchr(separators, c) != nullptr; }

// The first token of the content: leading separators (and comments from open to close, when
// given) are skipped; the token runs up to a character of ends.
QByteArray firsttoken(const QByteArray& raw, const char* separators, const char* ends, char open = 0, char close = 0) {
    // Just the first 4096 bytes are searched, which keeps the tests cheap on large files; a token
    // that begins later is not found.
    const QByteArray content = withoutbom(raw.left(4096));
    qsizetype i = 0;
    const qsizetype n = content.size();
    for (;;) {
        while (i < n && isseparator(content[i], separators))
            ++i;
        if (open && i < n && content[i] == open) {
            int depth = 0;
            // Comments may be nested: in "[a[b]c]" the depth goes 1, 2, 1, 0 and the comment ends
            // at the last bracket. One that is not closed uses up the rest, and the token is
            // empty.
            for (; i < n; ++i) {
                if (content[i] == open)
                    ++depth;
                else if (content[i] == close && --depth == 0) {
                    ++i;
                    break;
                }
            }
            continue;
        }
        break;
    }
    const qsizetype start = i;
    // An opening comment character also ends the token, so "#nexus[note]" gives "#NEXUS". The
    // result is in upper case, and callers compare it with upper-case words.
    while (i < n && !isseparator(content[i], ends) && !(open && content[i] == open))
        ++i;
    return content.mid(start, i - start).toUpper();
}

int readtavoentry(Tstageddocument& s, const QString& f, const QByteArray& c) { return readtavofile(s, f, c); }
int readoldtavoentry(Tstageddocument& s, const QString& f, const QByteArray& c) { return readoldtavofile(s, f, c); }
// Some writers are methods of the main form and others take its document; these functions give
// them all the form of Twriter.
int writetavoentry(TmainForm& form, const QString& f) { return form.writeTavo(f); }
int writetextentry(TmainForm& form, const QString& f) { return form.writeText(f); }
int writeexcelentry(TmainForm& form, const QString& f) { return form.writeExcel(f); }
int writertfentry(TmainForm& form, const QString& f) { return form.writeRTF(f); }
int writentsysentry(TmainForm& form, const QString& f) { return writeNTSYS(form.document(), f); }
int writefastaentry(TmainForm& form, const QString& f) { return writeFASTA(form.document(), f); }
int writenexusentry(TmainForm& form, const QString& f) { return writeNexus(form.document(), f); }
int writetpsentry(TmainForm& form, const QString& f) { return writeTPS(form.document(), f); }
int writerascentry(TmainForm& form, const QString& f) { return writeRASC(form.document(), f); }

// Excel: the layout dialog first; Cancel sends the workbook to the text import dialog.
int readexcelentry(Tstageddocument& staged, const QString& f, const QByteArray&) {
    // Returning 1 leaves the staged grid untouched. A missing dialog counts as Cancel.
    if (!importsettingsForm || !importsettingsForm->ask())
        return 1;
    const Timportlayout layout = importsettingsForm->groups.layout();
    readxls(staged.grid, f, layout);
    staged.excelstart = layout;
    return 0;
}

} // namespace

QString fileextension(const QString& FileName) {
    const qsizetype slash = FileName.lastIndexOf(u'/');
    const qsizetype dot = FileName.lastIndexOf(u'.');
    // lastIndexOf gives -1 when nothing is found, so a name with neither character yields an empty
    // extension. In "data.v2/list" the dot lies before the slash and belongs to the folder, which
    // also gives an empty one.
    return dot > slash ? FileName.mid(dot) : QString();
}

QString withoutextension(const QString& FileName) {
    return FileName.left(FileName.size() - fileextension(FileName).size());
}

bool isnexusFile(const QByteArray& content) {
    // Nexus tokens: separators tab, line breaks, blank and ","; comments in square brackets.
    const QByteArray t = firsttoken(content, "\t\n\r ,", "\t\n\r ,();=", '[', ']');
    return t == "#NEXUS";
}

bool isTpsFile(const QByteArray& content) {
    // "=" is among the characters that end the token, so "LM=12" gives "LM".
    const QByteArray t = firsttoken(content, "\t\n\r =", "\t\n\r =");
    return t == "IMAGE" || t == "ID" || t == "LM";
}

bool isbgdatumFile(const QByteArray& content) {
    // The separators are those of the datum reader's scanner, so that the test and the reader find
    // the same first word in a file that starts with plain separators.
    return firsttoken(content, "\t\n\r ,-:;}", "\t\n\r ,-:;", '{', '}') == "DATUM";
}

bool israscFile(const QByteArray& raw) {
    // The format is known by its last line, so the tail is enough. One line end is taken off:
    // "LAST\r\n" becomes "LAST", while a blank line after it makes the test fail.
    QByteArray content = raw.right(64);
    if (content.endsWith("\r\n"))
        content.chop(2);
    else if (content.endsWith('\n') || content.endsWith('\r'))
        content.chop(1);
    // Without a line break in the tail both searches give -1, and start is 0.
    const qsizetype start = std::max(content.lastIndexOf('\n'), content.lastIndexOf('\r')) + 1;
    if (content.mid(start) != "LAST")
        return false;
    // The whole file may be that one line.
    return start > 0 || withoutbom(raw).startsWith("LAST");
}

// Eight bytes hold the byte-order mark and the ">". Cutting first avoids a copy of the whole file
// when the mark is removed.
bool isfastafile(const QByteArray& content) { return withoutbom(content.left(8)).startsWith('>'); }

bool isarlequinFile(const QByteArray& content) { return withoutbom(content.left(16)).startsWith("[Profile]"); }

const std::vector<Treaderentry>& readerentries() {
    // Built at the first call and kept until the program ends, so the pointers choosereader gives
    // out stay valid. Tests by extension come before those by content: a ".phy" file that begins
    // with "#NEXUS" goes to the PHYLIP reader. Likewise a file that begins with ">" and ends with
    // the line "LAST" is read as RASC, not FASTA. A new entry has to be placed with such overlaps
    // in mind.
    static const std::vector<Treaderentry> entries = {
        {"Excel", [](const QString& f, const QByteArray&) { return fileextension(f) == QLatin1String(".xls"); },
         readexcelentry, false},
        {"NTSYS",
         [](const QString& f, const QByteArray&) { return fileextension(f).toUpper() == QLatin1String(".NTS"); },
         readntsysfile, false},
        {"PHYLIP",
         [](const QString& f, const QByteArray&) { return fileextension(f).toUpper() == QLatin1String(".PHY"); },
         readphylipfile, false},
        {"Nexus", [](const QString&, const QByteArray& c) { return isnexusFile(c); }, ReadNexusFile, false},
        {"TPS", [](const QString&, const QByteArray& c) { return isTpsFile(c); }, ReadTpsFile, false},
        {"BG datum", [](const QString&, const QByteArray& c) { return isbgdatumFile(c); }, ReadBgDatumFile, false},
        {"RASC", [](const QString&, const QByteArray& c) { return israscFile(c); }, readrascfile, false},
        {"FASTA", [](const QString&, const QByteArray& c) { return isfastafile(c); }, readfastafile, false},
        {"Arlequin", [](const QString&, const QByteArray& c) { return isarlequinFile(c); }, readarlequinFile, false},
        {"TAVO (old format)", [](const QString&, const QByteArray& c) { return isoldtavofile(c); }, readoldtavoentry,
         true},
        {"TAVO", [](const QString&, const QByteArray& c) { return istavofile(c); }, readtavoentry, true},
    };
    return entries;
}

const Treaderentry* choosereader(const QString& FileName, const QByteArray& content) {
    for (const Treaderentry& e : readerentries())
        if (e.test(FileName, content))
            return &e;
    return nullptr;
}

const std::vector<Tsaveentry>& saveentries() {
    // RASC has no single extension because one save makes three files from the base name: "a"
    // gives "a.dic", "a.dat" and "a.dep". The second is also the name a TAVO save of "a" uses, so
    // a check for existing files has to go by writtenfiles, not by extension.
    static const std::vector<Tsaveentry> entries = {
        {"TAVO (*.dat)", ".dat", {".dat"}, writetavoentry, true},
        {"Text (*.txt)", ".txt", {".txt"}, writetextentry, false},
        {"Excel (*.xls)", ".xls", {".xls"}, writeexcelentry, false},
        {"Nexus (*.nex)", ".nex", {".nex"}, writenexusentry, false},
        {"TPS (*.tps)", ".tps", {".tps"}, writetpsentry, false},
        {"NTSYS (*.nts)", ".nts", {".nts"}, writentsysentry, false},
        {"FASTA (*.fas)", ".fas", {".fas"}, writefastaentry, false},
        {"Rich text (*.rtf)", ".rtf", {".rtf"}, writertfentry, false},
        {"RASC (*.dic)", "", {".dic", ".dat", ".dep"}, writerascentry, false},
    };
    return entries;
}
