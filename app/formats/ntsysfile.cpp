#include "app/formats/ntsysfile.h"

#include <algorithm>

#include <QIODevice>

#include "app/document.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "numlib/records.h"
#include "numlib/types.h"
#include "platform/numberformat.h"

namespace {

bool isntsysseparator(QChar c) { return c == u' ' || c == u',' || c == u'\t'; }

// The tokens of a line: runs between blanks, tabs and commas.
QStringList linetokens(const QString& line) {
    QStringList tokens;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && isntsysseparator(line[i]))
            ++i;
        const qsizetype start = i;
        while (i < n && !isntsysseparator(line[i]))
            ++i;
        if (i > start)
            tokens.append(line.mid(start, i - start));
    }
    return tokens;
}

// A line that begins (after blanks) with a double quote or an apostrophe; blank lines are passed
// over alike where a header, a label line or a matrix row is expected.
bool isskipped(const QString& line) {
    for (QChar c : line) {
        if (isntsysseparator(c))
            continue;
        return c == u'"' || c == u'\'';
    }
    return true;
}

// A count field, optionally followed by one of the letters allowed; the letter in capitals or 0.
int32_t countfield(QString t, const char* letters, char& letter) {
    letter = 0;
    if (!t.isEmpty()) {
        const QChar last = t.back().toUpper();
        for (const char* l = letters; *l; ++l)
            if (last == QLatin1Char(*l)) {
                letter = *l;
                t.chop(1);
                break;
            }
    }
    return fileinteger(t);
}

class Tntsysreader {
public:
    Tntsysreader(Tdocument& g, const QByteArray& content) : grid(g), lines(content) {}
    int read();

private:
    // The next line that is not skipped, or false at the end of the file.
    bool nextline(QStringList& tokens) {
        while (at < lines.size()) {
            const QString line = lines[at++];
            if (!isskipped(line)) {
                tokens = linetokens(line);
                return true;
            }
        }
        return false;
    }
    // The next line of a row that runs over several lines: taken as it stands.
    bool continuation(QStringList& tokens) {
        if (at >= lines.size())
            return false;
        tokens = linetokens(lines[at++]);
        return true;
    }
    bool labels(int nlabels, bool rowlabels);
    bool matrixrow(int k);

    Tdocument& grid;
    Ttextlines lines;
    qsizetype at = 0;
    int type = 1, nrows = 0, ncols = 0;
    char rowlabel = 0;
    QString missingcode; // empty: no missing values
};

bool Tntsysreader::labels(int nlabels, bool rowlabels) {
    QStringList tokens;
    if (!nextline(tokens) || tokens.size() < nlabels)
        return false;
    for (int i = 1; i <= nlabels; ++i) {
        const QString& label = tokens[i - 1];
        if (rowlabels || type != 1)
            grid.setcell(3, i + 2, label);
        if (!rowlabels || type != 1)
            grid.setcell(i + 3, 2, label);
    }
    return true;
}

bool Tntsysreader::matrixrow(int k) {
    QStringList tokens;
    if (!nextline(tokens))
        return true; // the end of the file before a new row ends the read
    qsizetype t = 0;
    if (rowlabel == 'B')
        grid.setcell(3, k + 2, tokens[t++]);
    const int nvalues = type == 1 ? ncols : k;
    for (int i = 1; i <= nvalues; ++i) {
        while (t >= tokens.size()) {
            if (!continuation(tokens))
                return false; // the end of the file inside a row
            t = 0;
        }
        const QString& token = tokens[t++];
        const QString value = !missingcode.isEmpty() && token == missingcode ? QStringLiteral("?") : token;
        grid.setcell(i + 3, k + 2, value);
        if (type != 1)
            grid.setcell(k + 3, i + 2, value);
    }
    if (rowlabel == 'E') {
        if (t >= tokens.size())
            return false;
        grid.setcell(3, k + 2, tokens[t]);
    }
    return true;
}

int Tntsysreader::read() {
    QStringList header;
    if (!nextline(header))
        return 0; // comments only
    if (header.size() < 4)
        return 1;
    type = fileinteger(header[0]);
    if (type < 1 || type > 3)
        return 1;
    char collabel = 0;
    nrows = countfield(header[1], "BEL", rowlabel);
    ncols = countfield(header[2], "L", collabel);
    // The missing-value code: one number (0: none), or a flag followed by the code as written by
    // writentsys ("1 -9999"; flag 0: none).
    int32_t code = 0;
    if (header.size() == 4)
        code = fileinteger(header[3]);
    else if (header.size() == 5)
        code = fileinteger(header[3]) == 0 ? 0 : fileinteger(header[4]);
    else
        fileinteger(header.mid(3).join(u' '));
    if (code != 0)
        missingcode = QString::number(code);
    // A symmetric matrix must be square: its values fill both triangles.
    if (nrows < 0 || ncols < 0 || (type != 1 && nrows != ncols))
        return 1;
    // The grid is sized from the header before anything else is read: every row and every column
    // it announces takes at least one character of the lines after it, so a file that cannot hold
    // them does not fit (and a short file cannot ask for a large grid).
    checkgridsize(int64_t{nrows} + 3, int64_t{ncols} + 4);
    int64_t characters = 0;
    for (qsizetype k = at; k < lines.size(); ++k)
        characters +=
            lines.encoding() == Ttextlines::Tencoding::Utf16 ? lines.wideline(k).size() : lines.byteline(k).size();
    if (nrows > characters || ncols > characters)
        return 1;
    setstagedgridsize(grid, int64_t{nrows} + 3, int64_t{ncols} + 4);
    if (rowlabel == 'L' && !labels(nrows, true))
        return 1;
    if (collabel == 'L' && !labels(ncols, false))
        return 1;
    for (int k = 1; k <= nrows; ++k)
        if (!matrixrow(k))
            return 1;
    return 0;
}

// A name as one token that reads back: blanks and commas become "_", as does a leading quote
// (a comment mark) and an empty name.
QString ntsysname(const std::string& name) {
    QString s = QString::fromStdString(name);
    for (QChar& c : s)
        if (c.isSpace() || c == u',')
            c = u'_';
    if (s.isEmpty())
        s = QStringLiteral("_");
    else if (s[0] == u'"' || s[0] == u'\'')
        s[0] = u'_';
    return s;
}

} // namespace

int readntsysfile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    const int result = Tntsysreader(grid, content).read();
    grid.endupdate();
    return result;
}

bool writentsys(QIODevice& out, const Tmyarray& block) {
    bool anymissing = false;
    for (int i = 1; i <= block.numrows && !anymissing; ++i)
        for (int k = 1; k <= block.numcolumns; ++k)
            anymissing |= block.arr[static_cast<size_t>(i)][static_cast<size_t>(k)] == MISSING;
    QString text =
        QStringLiteral("1 %1B %2L %3\n").arg(block.numrows).arg(block.numcolumns).arg(anymissing ? "1 -9999" : "0");
    for (const std::string& name : block.colnames)
        text += ntsysname(name) + u' ';
    text += u'\n';
    for (int i = 1; i <= block.numrows; ++i) {
        text += ntsysname(block.rownames[static_cast<size_t>(i - 1)]) + u' ';
        for (int k = 1; k <= block.numcolumns; ++k) {
            const double v = block.arr[static_cast<size_t>(i)][static_cast<size_t>(k)];
            // "." whatever the system's separator: a comma would split the value in two.
            text += (v == MISSING ? QStringLiteral("-9999") : formatg(v, 15, 0, u'.')) + u' ';
        }
        text += u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size();
}

int writeNTSYS(Tdocument& doc, const QString& FileName) {
    TmyarrayP block;
    if (!doc.getarray(block, false))
        return 1;
    return savefileshowingerror(FileName, [&](QIODevice& out) { return writentsys(out, *block); });
}
