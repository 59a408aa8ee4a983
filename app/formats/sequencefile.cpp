/*
 * Converts between sequence text and a grid with one sequence per row and one character per cell,
 * data starting at row 3 and column 4. Both readers work out the extent first, size the staged
 * grid once, and then fill it between beginupdate and endupdate. Column 3 takes the sequence name,
 * while columns 1 and 2 get a fixed colour and symbol. The writer walks the used rows the other
 * way and goes out through savefileshowingerror.
 */
#include "app/formats/sequencefile.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QIODevice>

#include "app/document.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

namespace {

// One-character cell texts. Cells of the same character share one string, so a long alignment
// costs no allocation per cell.
class Tcharcells {
public:
    // QString shares its data between copies, so the 128 strings made here serve all cells holding
    // an ASCII character; other characters get a string of their own at each call.
    Tcharcells() {
        for (char16_t c = 0; c < ascii.size(); ++c)
            ascii[c] = QString(QChar(c));
    }
    QString operator()(QChar c) const { return c.unicode() < ascii.size() ? ascii[c.unicode()] : QString(c); }

private:
    std::array<QString, 128> ascii;
};

} // namespace

// Taxon i comes from lines[i] and goes to row i + 2, its character k to column k + 3. Counts of 5
// and 10 therefore give 8 rows and 14 columns.
int readphylipfile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    const Ttextlines lines(content);
    if (lines.empty())
        return 1;
    const QStringList counts = lines[0].simplified().split(u' ', Qt::SkipEmptyParts);
    if (counts.size() < 2)
        return 1;
    const int32_t taxa = fileinteger(counts[0]), chars = fileinteger(counts[1]);
    if (taxa < 0 || chars < 0)
        return 1;
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    setstagedgridsize(grid, int64_t{taxa} + 3, int64_t{chars} + 4);
    for (int k = 1; k <= chars; ++k) {
        grid.setcell(k + 3, 1, QStringLiteral("-"));
        grid.setcell(k + 3, 2, QString::number(k));
        grid.settypepicture(k + 3, QString());
    }
    const Tcharcells cells;
    int result = 0;
    // The positions of a taxon's characters: after the name field, blanks and tabs left out (the
    // common layout puts a blank after every ten bases).
    std::vector<qsizetype> at(static_cast<size_t>(chars) + 1);
    // The list is used from index 1, matching k, which is why it has one element more than chars.
    for (int i = 1; i <= taxa && result == 0; ++i) {
        // The name field takes positions 0 to 9, so 60 characters need a line of at least 70. This
        // also keeps the name trimming below within the line. The loop is left by break, not
        // return, so that endupdate still runs.
        if (i >= lines.size() || lines[i].size() < int64_t{chars} + 10) {
            result = 1;
            break;
        }
        const QString line = lines[i];
        int found = 0;
        for (qsizetype p = 10; p < line.size() && found < chars; ++p)
            if (line[p] != u' ' && line[p] != u'\t')
                at[static_cast<size_t>(++found)] = p;
        // The length test above counts blanks too: a line of 30 with 20 characters wanted and one
        // blank among them passes it but yields only 19 here.
        if (found < chars) {
            result = 1;
            break;
        }
        grid.setcell(1, i + 2, QStringLiteral("Black"));
        grid.setcell(2, i + 2, QStringLiteral("Dot"));
        int end = 10;
        // Trailing blanks alone are cut from the name, and a field of ten blanks gives an empty
        // name.
        while (end > 0 && line[end - 1] == u' ')
            --end;
        grid.setcell(3, i + 2, line.left(end));
        for (int k = 1; k <= chars; ++k)
            grid.setcell(k + 3, i + 2, cells(line[at[static_cast<size_t>(k)]]));
    }
    grid.endupdate();
    return result;
}

int readfastafile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    const Ttextlines lines(content);
    if (lines.empty() || !lines[0].startsWith(u'>'))
        return 2;
    // The grid is sized once: the number of sequences and the longest one's length as read (its
    // lines' lengths before trimming).
    int64_t nseq = 0, longest = 0, running = 0;
    // A header restarts the running length. Sequence lines of 60, 60 and 25 add up to 145, which
    // asks for 149 columns.
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString line = lines[k];
        if (line.startsWith(u'>')) {
            ++nseq;
            running = 0;
        } else {
            running += line.size();
            longest = std::max(longest, running);
        }
    }
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    growstagedgrid(grid, nseq + 3, longest + 4);
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c) {
        grid.setcell(c, 1, QStringLiteral("-"));
        grid.setcell(c, 2, QString::number(c));
        grid.settypepicture(c, QString());
    }
    const Tcharcells cells;
    const QString missing = QStringLiteral("?");
    // Row starts one above the first data row because each header advances it; the test of the
    // first line ensures that a header comes before any residues.
    int row = 2, col = FIXEDCOLS;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QString line = lines[k];
        if (line.startsWith(u'>')) {
            ++row;
            col = FIXEDCOLS;
            grid.setcell(1, row, QStringLiteral("Black"));
            grid.setcell(2, row, QStringLiteral("Dot"));
            grid.setcell(3, row, line.mid(1).trimmed());
            continue;
        }
        // Since col is reset only at a header, a sequence wrapped over several lines continues in
        // the same row. Letters are raised to upper case first, so "n" becomes "?" just as "N" and
        // "-" do.
        for (const QChar c : line.trimmed().toUpper())
            grid.setcell(col++, row, c == u'-' || c == u'N' ? missing : cells(c));
    }
    grid.endupdate();
    return 0;
}

bool writefasta(QIODevice& out, const Tdocument& grid) {
    int lastrow = 0, lastcol = 0;
    grid.boundgrid(lastrow, lastcol);
    QString text;
    for (int r = FIXEDROWS; r <= lastrow; ++r) {
        text += u'>' + grid.cell(3, r) + u'\n';
        for (int c = FIXEDCOLS; c <= lastcol; ++c)
            text += grid.cell(c, r);
        text += u'\n';
        // Text is handed on in pieces of about a million UTF-16 units, so a large grid is not held
        // in memory twice; what remains goes out after the loop.
        if (text.size() > 1 << 20) {
            const QByteArray bytes = text.toUtf8();
            if (out.write(bytes) != bytes.size())
                return false;
            text.clear();
        }
    }
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size();
}

int writeFASTA(const Tdocument& grid, const QString& FileName) {
    return savefileshowingerror(FileName, [&](QIODevice& out) { return writefasta(out, grid); });
}
