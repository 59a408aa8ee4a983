/*
 * Writes the document grid to a QIODevice in two forms, aligned plain text and an RTF table. The
 * plain text takes two passes over the cells, one to measure the columns and one to pad and write,
 * since no row can be laid out before the widest text of its columns is known. The RTF table needs
 * one pass, as its widths come from the caller. Both gather output in memory and hand it on
 * between rows once it has grown large, so a false result can leave part of the output already
 * written.
 */
#include "app/formats/textexport.h"

#include <algorithm>

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringView>
#include <QtEndian>

#include "app/document.h"

namespace {

// The lines of a cell text (line ends LF, CR LF or CR).
template <typename F> void forcelllines(QStringView text, F&& f) {
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        f(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Runs even when nothing is left, so an empty text gives one empty line and "a\n" gives "a"
    // and "".
    f(text.mid(start));
}

bool hasbreak(QStringView text) { return text.contains(u'\n') || text.contains(u'\r'); }

// Buffered UTF-16 little-endian output.
class Tutf16out {
public:
    explicit Tutf16out(QIODevice& device) : out(device) { buffer.reserve(1 << 20); }
    void append(QStringView s) { buffer.append(s); }
    void blanks(qsizetype n) {
        static const QString run(256, u' ');
        // The last turn takes the remainder: 600 blanks go in as 256, 256 and 88. A count of zero
        // or less adds none.
        for (; n > 0; n -= run.size())
            buffer.append(QStringView(run).left(std::min(n, run.size())));
    }
    // The limit is 524288 units, which is 1 MB once encoded.
    bool flushifbig() { return buffer.size() < (1 << 19) || flush(); }
    bool flush() {
        QByteArray bytes(buffer.size() * 2, Qt::Uninitialized);
        char16_t* p = reinterpret_cast<char16_t*>(bytes.data());
        for (const QChar c : std::as_const(buffer))
            *p++ = qToLittleEndian(c.unicode());
        buffer.clear();
        return out.write(bytes) == bytes.size();
    }

private:
    QIODevice& out;
    QString buffer;
};

} // namespace

bool writetextgrid(QIODevice& out, const Tdocument& grid) {
    const int rows = grid.rowcount(), cols = grid.colcount();
    // Widths count UTF-16 units, so a character outside the BMP counts as two.
    std::vector<qsizetype> width(static_cast<size_t>(cols), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const QString& t = grid.cell(c, r);
            qsizetype& w = width[static_cast<size_t>(c)];
            if (!hasbreak(t))
                w = std::max(w, t.size());
            else
                forcelllines(t, [&w](QStringView line) { w = std::max(w, line.size()); });
        }
    // The extra unit keeps neighbouring columns apart: with a longest text of 5 the column is 6
    // wide, and a text of 3 gets 3 blanks.
    for (qsizetype& w : width)
        ++w;
    if (out.write("\xFF\xFE", 2) != 2)
        return false;
    Tutf16out text(out);
    std::vector<std::vector<QStringView>> pieces(static_cast<size_t>(cols));
    std::vector<QString> rowtexts(static_cast<size_t>(cols)); // the texts the pieces view
    for (int r = 0; r < rows; ++r) {
        size_t lines = 1;
        bool broken = false;
        for (int c = 0; c < cols && !broken; ++c)
            broken = hasbreak(grid.cell(c, r));
        if (!broken) {
            for (int c = 0; c < cols; ++c) {
                const QString& t = grid.cell(c, r);
                text.append(t);
                text.blanks(width[static_cast<size_t>(c)] - t.size());
            }
            text.append(u"\r\n");
        } else {
            for (int c = 0; c < cols; ++c) {
                auto& p = pieces[static_cast<size_t>(c)];
                p.clear();
                QString& t = rowtexts[static_cast<size_t>(c)];
                // The text must be stored here before it is cut, and stay unchanged until the
                // row's lines are written, because the pieces point into it.
                t = grid.cell(c, r);
                forcelllines(t, [&p](QStringView line) { p.push_back(line); });
                lines = std::max(lines, p.size());
            }
            for (size_t k = 0; k < lines; ++k) {
                for (int c = 0; c < cols; ++c) {
                    const auto& p = pieces[static_cast<size_t>(c)];
                    // A cell with fewer lines gives an empty piece and is padded over its full
                    // width, which keeps the columns to its right aligned.
                    const QStringView piece = k < p.size() ? p[k] : QStringView();
                    text.append(piece);
                    text.blanks(width[static_cast<size_t>(c)] - piece.size());
                }
                text.append(u"\r\n");
            }
        }
        if (!text.flushifbig())
            return false;
    }
    // Tutf16out has no destructor that writes, so the rows still buffered reach the device only
    // through this call.
    return text.flush();
}

namespace {

// Text in RTF: the control characters \ { } escaped, line breaks as \line, tabs as \tab, characters
// beyond ASCII as \uN? (N signed 16-bit, one UTF-16 unit each).
void rtftext(QByteArray& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out.append('\\');
            out.append(static_cast<char>(c));
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out.append("\\line ");
        } else if (c == u'\t') {
            out.append("\\tab ");
        } else if (c >= 0x20 && c < 0x80) {
            out.append(static_cast<char>(c));
        } else if (c < 0x20) {
            // Other control characters have no place in RTF text.
            out.append(' ');
        } else {
            out.append("\\u");
            out.append(QByteArray::number(static_cast<int16_t>(c)));
            out.append('?');
        }
    }
}

} // namespace

bool writertftable(QIODevice& out, const Tdocument& grid, const std::vector<int>& widths) {
    constexpr int firstrow = 2, firstcol = 3, twipsperpixel = 15;
    QByteArray rowdef = "\\trowd\\trgaph108\\trleft0";
    int right = 0;
    for (int c = firstcol; c < grid.colcount(); ++c) {
        const size_t i = static_cast<size_t>(c);
        // \cellx takes the cell's right edge, not its width, so the widths add up: 80 and 100
        // pixels give 1200 and 2700.
        right += (i < widths.size() && widths[i] > 0 ? widths[i] : 80) * twipsperpixel;
        rowdef += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10"
                  "\\cellx" +
                  QByteArray::number(right);
    }
    rowdef += '\n';
    QByteArray text = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n"
                      "\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134\n";
    for (int r = firstrow; r < grid.rowcount(); ++r) {
        text += rowdef;
        for (int c = firstcol; c < grid.colcount(); ++c) {
            // The blank at the end closes \fs20; without it a cell starting with a digit would
            // change the font size.
            text += "\\pard\\intbl\\plain\\f0\\fs20 ";
            rtftext(text, grid.cell(c, r));
            text += "\\cell\n";
        }
        text += "\\row\n";
        if (text.size() > (1 << 20)) {
            if (out.write(text) != text.size())
                return false;
            text.clear();
        }
    }
    // The last brace closes the group opened by {\rtf1.
    text += "\\pard\\par\n}\n";
    return out.write(text) == text.size();
}
