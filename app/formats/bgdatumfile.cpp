/*
 * Reads stratigraphic ranges into a table of "0" and "1", one row per section level and one column
 * per taxon. Tbgscanner cuts the text into tokens, and Tbgreader::read() hands each "SECTION" to
 * section(), which makes the rows, marks the ranges and returns the token that stopped it, so that
 * read() can go straight on with the next section. Taxon columns and the last used row and column
 * are kept across sections, so a taxon met again goes to its old column. After a successful read
 * the dictionary file beside the datum file is scanned with the same tokenizer.
 */
#include "app/formats/bgdatumfile.h"

#include <QFile>
#include <QHash>

#include "app/formats/formattable.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

namespace {

// As "-" separates, "3-8" gives the two tokens "3" and "8", and a level token carries no minus
// sign. isbgdatumFile repeats this set for its test of the first token; a change here belongs
// there too.
bool isbgseparator(QChar c) {
    switch (c.unicode()) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case u',':
    case u'-':
    case u':':
    case u';':
        return true;
    default:
        return false;
    }
}

// The datum file's tokens: separators are tab, line ends, blank, ",", "-", ":", ";" and braces; a
// "{" starts a comment running to the next "}"; at the end of the file the token is "EOF".
class Tbgscanner {
public:
    explicit Tbgscanner(QString content) : text(std::move(content)) {}
    QString BgToken() {
        for (;;) {
            // Goes round again after each comment, because more separators or another comment may
            // follow it. A comment without "}" runs to the end of the text and so gives "EOF".
            while (at < text.size() && (isbgseparator(text[at]) || text[at] == u'}'))
                ++at;
            if (at < text.size() && text[at] == u'{') {
                while (at < text.size() && text[at] != u'}')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= text.size())
            return QStringLiteral("EOF");
        const qsizetype start = at;
        while (at < text.size() && !isbgseparator(text[at]) && text[at] != u'{')
            ++at;
        return text.mid(start, at - start);
    }
    // Passes over the characters up to a double quote and on to the next one.
    void skipquoted() {
        // Stops just behind the second quote, so words inside a title, even "SECTION", are not
        // taken for keywords. Without quotes it runs to the end of the text.
        for (int quotes = 0; at < text.size() && quotes < 2; ++at)
            if (text[at] == u'"')
                ++quotes;
    }
    // After a token: passes over the one character that ended it and gives the rest of the line,
    // characters below blank left out.
    QString restofline() {
        if (at < text.size())
            ++at;
        QString rest;
        while (at < text.size() && text[at] != u'\n' && text[at] != u'\r') {
            if (text[at] >= u' ')
                rest += text[at];
            ++at;
        }
        return rest;
    }

private:
    QString text;
    qsizetype at = 0;
};

bool iskeyword(const QString& token, const char* keyword) {
    return token.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

class Tbgreader {
public:
    Tbgreader(Tdocument& g, const QByteArray& content) : grid(g), scan(decodetext(content)) {}
    int read();
    QStringList reversed;

private:
    // Reads one section after "SECTION"; gives the token that ended it.
    QString section();

    Tgrowinggrid grid;
    Tbgscanner scan;
    QHash<QString, int> taxoncolumns;
    // Before the first section no data row is in use, and column FIXEDCOLS is taken by the section
    // names, so the first taxon gets the column after it.
    int lastrow = FIXEDROWS - 1, lastcol = FIXEDCOLS;
};

QString Tbgreader::section() {
    const QString name = scan.BgToken();
    // The word before each of the two level numbers is passed over unread; the lower level comes
    // first, then the upper one.
    scan.BgToken();
    const int32_t bottom = fileinteger(scan.BgToken());
    scan.BgToken();
    const int32_t top = fileinteger(scan.BgToken());
    // Worked out in 64 bits so that wide bounds cannot overflow. Levels 1 to 4 give 4 rows; a top
    // below the bottom gives none.
    const int64_t levels = top >= bottom ? int64_t{top} - bottom + 1 : 0;
    const int firstrow = lastrow + 1;
    // The whole section is checked against the limits before its rows are made.
    grid.ensurecols(lastcol + 1);
    grid.ensurerows(int64_t{firstrow} + levels);
    Tdocument& g = grid.grid;
    const QString zero = QStringLiteral("0"), one = QStringLiteral("1");
    for (int64_t k = 0; k < levels; ++k) {
        const int row = firstrow + static_cast<int>(k);
        // The highest level comes first: with top 4 and firstrow 3, row 3 is level 4 and row 6 is
        // level 1.
        g.setcell(3, row, name + u'-' + QString::number(int64_t{top} - k));
        g.setcell(FIXEDCOLS, row, name);
        for (int c = FIXEDCOLS + 1; c <= lastcol; ++c)
            g.setcell(c, row, zero);
    }
    // Set before the taxa are read, since a new taxon's column is filled with "0" down to lastrow.
    lastrow = firstrow + static_cast<int>(levels) - 1;
    for (;;) {
        const QString taxon = scan.BgToken();
        if (taxon == u"EOF" || iskeyword(taxon, "SECTION"))
            return taxon;
        // 0 can stand for an unknown taxon because taxon columns begin after FIXEDCOLS. The lookup
        // tells upper from lower case, unlike the keywords.
        int col = taxoncolumns.value(taxon, 0);
        if (col == 0) {
            col = ++lastcol;
            grid.ensurecols(col + 1);
            taxoncolumns.insert(taxon, col);
            g.setcell(col, 2, taxon);
            g.settypepicture(col, QString());
            // Starts at the first data row, not at firstrow, so that the rows of earlier sections
            // also show the new taxon as absent.
            for (int row = FIXEDROWS; row <= lastrow; ++row)
                g.setcell(col, row, zero);
        }
        const int32_t fad = fileinteger(scan.BgToken());
        const int32_t lad = fileinteger(scan.BgToken());
        if (lad < fad)
            reversed << QStringLiteral("Reversed FAD-LAD: taxon %1 in section %2").arg(taxon, name);
        // Row of level L: firstrow + top - L.
        const int64_t from = std::max<int64_t>(fad, bottom), to = std::min<int64_t>(lad, top);
        // The range is cut to the section's levels. With levels 1 to 4, firstrow 3 and a range of
        // 2 to 9, levels 2 to 4 are marked in rows 5, 4 and 3. A reversed range has from above to
        // and marks nothing.
        for (int64_t level = from; level <= to; ++level)
            g.setcell(col, firstrow + static_cast<int>(top - level), one);
    }
}

int Tbgreader::read() {
    // Tested before anything is written to the grid; the caller passes the 2 on without looking
    // for a dictionary.
    if (!iskeyword(scan.BgToken(), "DATUM"))
        return 2;
    Tdocument& g = grid.grid;
    g.setcell(FIXEDCOLS, 2, QStringLiteral("Section"));
    g.setcell(FIXEDCOLS, 1, QStringLiteral("Group"));
    g.settypepicture(FIXEDCOLS, QStringLiteral("g_blue"));
    QString token = scan.BgToken();
    while (token != u"EOF") {
        if (iskeyword(token, "TITLE")) {
            scan.skipquoted();
            token = scan.BgToken();
        } else if (iskeyword(token, "SECTION"))
            token = section();
        else
            token = scan.BgToken();
    }
    grid.finish();
    return 0;
}

} // namespace

int ReadBgDatumFile(Tstageddocument& staged, const QString& FileName, const QByteArray& content) {
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    int result = 0;
    QStringList reversed;
    try {
        Tbgreader reader(grid, content);
        result = reader.read();
        // Taken out here because the reader ends with the try block, while the warning is staged
        // after the update is closed.
        reversed = reader.reversed;
    } catch (...) {
        grid.endupdate();
        throw;
    }
    grid.endupdate();
    if (result != 0)
        return result;
    staged.warning = reversed.join(u'\n');
    readbgdictionary(staged, FileName);
    return 0;
}

void readbgdictionary(Tstageddocument& staged, const QString& FileName) {
    Tdictionary& dictionary = staged.dictionary.emplace();
    QFile file(withoutextension(FileName) + QStringLiteral(".dct"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // The size is checked before the content is read into memory.
    if (file.size() > MAXFILEBYTES)
        throw Tfileerror(QStringLiteral("The dictionary file is too large to open"));
    Tbgscanner scan(decodetext(file.readAll()));
    // codes and names grow in pairs, so entry n of one belongs to entry n of the other.
    // restofline() has to follow BgToken() directly, as it relies on the scan standing at the
    // character that ended the code: "12 Globigerina bulloides" gives "12" and "Globigerina
    // bulloides".
    while (dictionary.codes.size() < static_cast<size_t>(Tdictionary::maxentries)) {
        const QString code = scan.BgToken();
        if (code == u"EOF")
            break;
        dictionary.codes.push_back(code);
        dictionary.names.push_back(scan.restofline());
    }
    staged.information = QStringLiteral("Dictionary file found and included");
}
