/*
 * Reading decodes the content into a token stream and writes names, labels and characters straight
 * into the staged grid, which grows as they come. Taxon i goes to row i + 2 with its name in
 * column 3, and character k to column k + 3 with its label in row 2. The counts, symbols and
 * interleave flag picked up from DIMENSIONS and FORMAT are kept across blocks and steer MATRIX, so
 * those commands have to come before it. Matrix characters are taken from the scanner's text
 * directly, moving the same position that the tokens use. Writing builds the whole block as one
 * text and hands it to the device in a single call.
 */
#include "app/formats/nexusfile.h"

#include <algorithm>
#include <array>
#include <limits>

#include <QIODevice>

#include "app/document.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

namespace {

// The quoted flag keeps a name such as ';' in apostrophes apart from the real punctuation mark,
// which would otherwise end the command.
struct Ttoken {
    QString text;
    bool quoted = false;
    bool end = false; // the end of the file came before a token
    bool is(char punctuation) const {
        return !quoted && !end && text.size() == 1 && text[0] == QLatin1Char(punctuation);
    }
    QString upper() const { return text.toUpper(); }
};

bool isseparator(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u','; }
bool ispunctuation(QChar c) { return c == u'(' || c == u')' || c == u';' || c == u'='; }
// An apostrophe inside a word does not end it, so d'orbignyi is one token; an apostrophe opens a
// quoted token only as its first character.
bool endsword(QChar c) {
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'(' || c == u')' || c == u',' || c == u';' ||
           c == u'=';
}

// The file as a stream of tokens; comments in square brackets, nested, are skipped between
// tokens. A comment or a quoted token left open ends at the end of the file.
class Tnexusscanner {
public:
    explicit Tnexusscanner(QString t) : text(std::move(t)) {}

    // Each call that does not report the end moves pos by at least one character or uses up the
    // token given back, so loops that wait for ";" or the end always finish.
    Ttoken next() {
        if (pending) {
            pending = false;
            return back;
        }
        // Separators and comments can alternate, so both are tried again until neither is found.
        for (;;) {
            while (pos < text.size() && isseparator(text[pos]))
                ++pos;
            if (pos < text.size() && text[pos] == u'[') {
                skipcomment();
                continue;
            }
            break;
        }
        Ttoken t;
        if (pos >= text.size()) {
            t.end = true;
            return t;
        }
        const QChar c = text[pos];
        if (ispunctuation(c)) {
            ++pos;
            t.text = QString(c);
        } else if (c == u'\'') {
            t.quoted = true;
            for (++pos; pos < text.size(); ++pos) {
                if (text[pos] == u'\'') {
                    // A doubled apostrophe stands for one and does not close the token: 'it''s'
                    // gives it's.
                    if (pos + 1 < text.size() && text[pos + 1] == u'\'') {
                        t.text += u'\'';
                        ++pos;
                        continue;
                    }
                    ++pos;
                    break;
                }
                t.text += text[pos];
            }
        } else {
            const qsizetype start = pos;
            while (pos < text.size() && !endsword(text[pos]))
                ++pos;
            t.text = text.mid(start, pos - start);
        }
        return t;
    }
    // The next call of next() gives t again.
    void unget(const Ttoken& t) {
        // There is room for a single token; a second unget before next() would overwrite the
        // first. While one is waiting, pos already lies behind it.
        back = t;
        pending = true;
    }
    // Tokens up to and including the next ";", or to the end of the file.
    void skiptosemicolon() {
        // Going by tokens means that a ";" inside a comment or a quoted name does not end the
        // command.
        for (Ttoken t = next(); !t.end && !t.is(';'); t = next()) {
        }
    }
    bool atend() const { return !pending && pos >= text.size(); }

    // Characters read one by one (comments are not recognised here).
    QString text;
    // Also moved by Tnexusreader::matrix(), which may do so only when no token is waiting to be
    // read again.
    qsizetype pos = 0;

private:
    // Called with pos on the opening bracket, so depth becomes 1 at once and returns to 0 at the
    // bracket that matches it.
    void skipcomment() {
        int depth = 0;
        for (; pos < text.size(); ++pos) {
            if (text[pos] == u'[')
                ++depth;
            else if (text[pos] == u']' && --depth == 0) {
                ++pos;
                return;
            }
        }
    }
    Ttoken back;
    bool pending = false;
};

class Tnexusreader {
public:
    Tnexusreader(Tdocument& grid, QString text) : grid(grid), g(grid), in(std::move(text)) {
        // One ready string for each ASCII character: the matrix cells share these instead of
        // building a new string per character.
        for (char16_t c = 0; c < ascii.size(); ++c)
            ascii[c] = QString(QChar(c));
    }
    void read();
    bool polymorphism = false;

private:
    void datablock();
    void dimensions();
    void format();
    void labels(bool taxa);
    void matrix();
    // The value after "=" of a setting: false when there is none (the token read is then given
    // back, or the command ended).
    bool settingvalue(Ttoken& value) {
        const Ttoken e = in.next();
        if (!e.is('=')) {
            in.unget(e);
            return false;
        }
        value = in.next();
        if (value.is(';') || value.end) {
            in.unget(value);
            return false;
        }
        return true;
    }
    int32_t count(const Ttoken& t) {
        const int32_t v = fileinteger(t.text);
        if (v < 0)
            throw Tfileerror(QStringLiteral("'%1' is not a valid count").arg(shorttoken(t.text)));
        return v;
    }

    Tdocument& grid;
    Tgrowinggrid g;
    Tnexusscanner in;
    // 0 means not given. In a plain matrix an ntax of 0 leaves the end to the ";", and in an
    // interleaved one an nchar of 0 leaves the length of a part to the line end.
    int32_t ntax = 0, nchar = 0;
    QChar missing = u'?', gap = u'?', matchchar = QChar(0xA7);
    bool interleave = false;
    std::array<QString, 128> ascii;
};

// The first token is dropped unchecked. After that the text is searched for BEGIN, and on each
// round the last skiptosemicolon() takes the ";" that the END of a block has left unread.
void Tnexusreader::read() {
    in.next(); // #NEXUS
    while (!in.atend()) {
        const Ttoken t = in.next();
        if (t.end)
            break;
        if (t.upper() != QLatin1String("BEGIN"))
            continue;
        const QString block = in.next().upper();
        if (block == QLatin1String("DATA") || block == QLatin1String("CHARACTERS") || block == QLatin1String("TAXA")) {
            in.skiptosemicolon();
            datablock();
        } else if (block != QLatin1String("TREES")) {
            // Passed over command by command.
            for (Ttoken c = in.next(); !c.end; c = in.next()) {
                const QString u = c.upper();
                if (u == QLatin1String("END") || u == QLatin1String("ENDBLOCK"))
                    break;
                if (!c.is(';'))
                    in.skiptosemicolon();
            }
        }
        // A TREES block is not passed over as a unit: after its first ";" the search for the next
        // block goes on through its commands.
        in.skiptosemicolon();
    }
    g.finish();
}

// The command handlers read through their own ";". END returns with its ";" still ahead, which
// read() then consumes.
void Tnexusreader::datablock() {
    for (Ttoken c = in.next(); !c.end; c = in.next()) {
        if (c.is(';'))
            continue;
        const QString u = c.upper();
        if (u == QLatin1String("END") || u == QLatin1String("ENDBLOCK"))
            return;
        if (u == QLatin1String("DIMENSIONS"))
            dimensions();
        else if (u == QLatin1String("FORMAT"))
            format();
        else if (u == QLatin1String("CHARLABELS"))
            labels(false);
        else if (u == QLatin1String("TAXLABELS"))
            labels(true);
        else if (u == QLatin1String("MATRIX"))
            matrix();
        else
            in.skiptosemicolon();
    }
}

void Tnexusreader::dimensions() {
    for (Ttoken t = in.next(); !t.end && !t.is(';'); t = in.next()) {
        const QString u = t.upper();
        Ttoken value;
        // settingvalue() is called only for these two names; the other words of the command, with
        // their "=" and values, pass through the loop one token at a time.
        if ((u == QLatin1String("NTAX") || u == QLatin1String("NCHAR")) && settingvalue(value))
            (u == QLatin1String("NTAX") ? ntax : nchar) = count(value);
    }
    // Refuses too large a grid before the matrix makes it grow. The sums are made in 64 bits
    // because a count near the 32-bit limit would overflow with the header rows and columns added.
    checkgridsize(int64_t{ntax} + 3, int64_t{nchar} + 4);
}

void Tnexusreader::format() {
    for (Ttoken t = in.next(); !t.end && !t.is(';'); t = in.next()) {
        const QString u = t.upper();
        Ttoken value;
        if (u == QLatin1String("MISSING") || u == QLatin1String("GAP") || u == QLatin1String("MATCHCHAR")) {
            // Only the first character of the value counts, and an empty quoted value leaves the
            // former symbol in place.
            if (settingvalue(value) && !value.text.isEmpty())
                (u == QLatin1String("MISSING") ? missing : u == QLatin1String("GAP") ? gap : matchchar) = value.text[0];
        } else if (u == QLatin1String("INTERLEAVE")) {
            // The bare word switches interleaving on, as does any value except NO.
            interleave = true;
            if (settingvalue(value) && value.upper() == QLatin1String("NO"))
                interleave = false;
        }
    }
}

// Label i belongs to index i + 2 or i + 3, and the ensure calls take a size, which is one more
// than the index. Taxon names set here are replaced when the matrix names the same row.
void Tnexusreader::labels(bool taxa) {
    int i = 0;
    for (Ttoken t = in.next(); !t.end && !t.is(';'); t = in.next()) {
        ++i;
        const QString label = t.text.replace(u' ', u'_');
        if (taxa) {
            g.ensurerows(int64_t{i} + 3);
            grid.setcell(3, i + 2, label);
        } else {
            g.ensurecols(int64_t{i} + 4);
            grid.setcell(i + 3, 2, label);
        }
    }
}

void Tnexusreader::matrix() {
    const QString& text = in.text;
    const qsizetype n = text.size();
    const QString unknown = QStringLiteral("?");
    // j is the 1-based taxon number and offset the number of characters filled by the earlier
    // parts of an interleaved matrix. With ntax=3, nchar=10 and a first part of 6 characters,
    // offset is 6 after the third taxon, j starts again at 1, the limit is 4 and the next
    // character goes to column 10.
    int64_t j = 0, offset = 0;
    bool endedonsemicolon = false;
    for (;;) {
        if (interleave) {
            // Without the number of taxa there is no telling where one part ends and the next
            // begins, and the remainder below would divide by zero.
            if (ntax < 1)
                throw Tfileerror(
                    QStringLiteral("The interleaved matrix cannot be read: the file does not give the number of taxa"));
            j %= ntax;
        }
        ++j;
        Ttoken name = in.next();
        while (!name.end && !name.text.isEmpty() && name.text[0] == matchchar)
            name = in.next();
        if (name.end)
            break;
        if (name.is(';')) {
            endedonsemicolon = true;
            break;
        }
        g.ensurerows(j + 3);
        grid.setcell(3, static_cast<int>(j) + 2, name.text);

        // The taxon's characters, read one by one.
        const int64_t limit = !interleave ? nchar : nchar > 0 ? nchar - offset : std::numeric_limits<int64_t>::max();
        // A reference to the scanner's own position: when the row is done, the next call of
        // in.next() goes on right behind its last character.
        qsizetype& pos = in.pos;
        int64_t taken = 0;
        while (taken < limit && pos < n) {
            const QChar c = text[pos];
            // Blanks between characters are not counted, so rows written in groups of five read
            // the same as unbroken ones.
            if (c == u' ' || c == u'\t') {
                ++pos;
                continue;
            }
            // In a plain matrix a row may run over several lines, since only the count of
            // characters ends it.
            if (c == u'\n' || c == u'\r') {
                ++pos;
                if (interleave)
                    break; // the end of this taxon's part of the block
                continue;
            }
            QString cell;
            // However many states it lists, a bracketed group is one character: "(01)" fills one
            // cell and raises taken by 1.
            if (c == u'(' || c == u'{') {
                // A polymorphism up to its closing bracket (or the end of the file).
                const qsizetype start = pos;
                while (pos < n && text[pos] != u')' && text[pos] != u'}')
                    ++pos;
                pos = std::min(pos + 1, n);
                cell = text.mid(start, pos - start);
                polymorphism = true;
            } else {
                ++pos;
                cell = c == missing || c == gap     ? unknown
                       : c.unicode() < ascii.size() ? ascii[c.unicode()]
                                                    : QString(c);
            }
            ++taken;
            const int64_t col = offset + taken + 3;
            if (g.ensurecols(col + 1) && interleave)
                grid.setcell(static_cast<int>(col), 2, QString::number(offset + taken));
            grid.setcell(static_cast<int>(col), static_cast<int>(j) + 2, cell);
        }
        // The part is complete once its last taxon is read; that taxon's count moves the start of
        // the next part.
        if (interleave && j % ntax == 0)
            offset += taken;
        if (pos >= n || (!interleave && j == ntax) || (interleave && nchar > 0 && offset >= nchar))
            break;
    }
    // A matrix ended by its counts still has its ";" ahead. When the ";" was already read,
    // skipping again would swallow the command after the matrix.
    if (!endedonsemicolon)
        in.skiptosemicolon();
}

// A name as one Nexus token: in apostrophes (inner ones doubled) when it holds blanks or
// punctuation, or is empty.
QString nexusname(const QString& name) {
    // Covers the characters at which the scanner would split or start a comment or a quoted name,
    // so that a written name comes back as one token.
    static const QString punctuation = QStringLiteral("()[]{}/\\,;:=*'\"`+-<>");
    bool plain = !name.isEmpty();
    for (QChar c : name)
        plain = plain && !c.isSpace() && !punctuation.contains(c);
    if (plain)
        return name;
    return u'\'' + QString(name).replace(u'\'', QStringLiteral("''")) + u'\'';
}

} // namespace

int ReadNexusFile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    Tnexusreader reader(grid, decodetext(content));
    try {
        // The update is closed on the error path as well, so beginupdate() and endupdate() stay
        // paired when a Tfileerror passes through.
        reader.read();
    } catch (...) {
        grid.endupdate();
        throw;
    }
    grid.endupdate();
    if (reader.polymorphism)
        staged.notice = QStringLiteral("Polymorphisms not supported");
    return 0;
}

bool writenexus(QIODevice& out, const Tdocument& grid) {
    int lastrow = 0, lastcol = 0;
    grid.boundgrid(lastrow, lastcol);
    // Data rows start at index 3 and data columns at 4: a last row of 12 and a last column of 23
    // give ntax=10 and nchar=20. An empty grid gives 0 instead of a negative count.
    const int ntax = std::max(lastrow - 2, 0), nchar = std::max(lastcol - 3, 0);
    QString text =
        QStringLiteral("#NEXUS\nbegin data;\n  dimensions ntax=%1 nchar=%2;\n  format missing=?;\n  matrix\n")
            .arg(ntax)
            .arg(nchar);
    for (int r = FIXEDROWS; r <= lastrow; ++r) {
        text += nexusname(grid.cell(3, r)) + u'\t';
        for (int c = FIXEDCOLS; c <= lastcol; ++c) {
            const QString& cell = grid.cell(c, r);
            // An empty cell has to be written as something, because the reader counts characters
            // and the rest of the row would move one column to the left.
            text += cell.isEmpty() ? QStringLiteral("?") : cell;
            // Sets a blank after every fifth character, first at column 8.
            if ((c - 3) % 5 == 0)
                text += u' ';
        }
        text += u'\n';
    }
    text += QStringLiteral(";\nend;\n");
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size();
}

int writeNexus(const Tdocument& grid, const QString& FileName) {
    return savefileshowingerror(FileName, [&](QIODevice& out) { return writenexus(out, grid); });
}
