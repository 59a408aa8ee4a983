#include "app/formats/nativefile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QStringConverter>
#include <QStringDecoder>

#include "app/document.h"
#include "app/formats/rowbuilder.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "platform/colors.h"
#include "platform/numberformat.h"

// ---- numbers and tokens ------------------------------------------------------------------------

QString floattostr(double value) { return formatg(value, 15); }

QString nextoken(const QString& line, int& pos, bool* quoted) {
    if (quoted)
        *quoted = false;
    const int n = static_cast<int>(line.size());
    pos = std::max(pos, 1);
    while (pos <= n && line[pos - 1] == u' ')
        ++pos;
    if (pos > n)
        return {};
    if (line[pos - 1] == u'"') {
        if (quoted)
            *quoted = true;
        const int close = static_cast<int>(line.indexOf(u'"', pos)); // 0-based, after the opening quote
        if (close < 0) {
            const QString token = line.mid(pos);
            pos = n + 1;
            return token;
        }
        const QString token = line.mid(pos, close - pos);
        pos = close + 2;
        return token;
    }
    if (line[pos - 1] == u'>')
        return QStringLiteral(">");
    const int start = pos;
    while (pos <= n && line[pos - 1] != u' ')
        ++pos;
    QString token = line.mid(start - 1, pos - start);
    const QChar sep = decimalseparator();
    for (QChar& c : token)
        if (c == u'.' || c == u',')
            c = sep;
    return token;
}

namespace {

// Calls f(text) for each token of a tag line from pos up to ">" or the line's end, until f
// returns false.
template <typename F> void fortagtokens(const QString& line, int pos, F&& f) {
    for (;;) {
        bool quoted = false;
        QString t = nextoken(line, pos, &quoted);
        if (!quoted && (t.isEmpty() || t == QLatin1String(">")))
            return;
        if (!f(std::move(t)))
            return;
    }
}

// The first (at most maxtokens) tokens of a tag line from pos.
std::vector<QString> tagtokens(const QString& line, int pos, size_t maxtokens) {
    std::vector<QString> tokens;
    if (maxtokens == 0)
        return tokens;
    fortagtokens(line, pos, [&](QString t) {
        tokens.push_back(std::move(t));
        return tokens.size() < maxtokens;
    });
    return tokens;
}

double tokennumber(const QString& t) {
    double v = 0;
    if (!parsedecimal(t, v))
        throw Tfileerror(QStringLiteral("'%1' is not a valid floating point value").arg(shorttoken(t)));
    return v;
}

int32_t boundedinteger(const QString& t, int32_t lo, int32_t hi, const QString& what) {
    const int32_t v = fileinteger(t);
    if (v < lo || v > hi)
        throw Tfileerror(QStringLiteral("Invalid %1 in file: %2").arg(what, shorttoken(t)));
    return v;
}

// A combo box index clamped to a list of count items (-1 when the list is empty).
int32_t comboindex(const QString& t, int count) {
    const int32_t v = fileinteger(t);
    if (count <= 0)
        return -1;
    return std::clamp(v, 0, count - 1);
}

// ---- lines -------------------------------------------------------------------------------------

// Content after a UTF-8 byte-order mark (not copied: valid while content lives); a UTF-16 text (by
// its byte-order mark) is turned into UTF-8.
QByteArray utf8content(const QByteArray& content) {
    if (content.startsWith("\xEF\xBB\xBF"))
        return withoututf8mark(content);
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) {
        const auto encoding = QStringConverter::encodingForData(content);
        if (encoding) {
            QStringDecoder decode(*encoding);
            const QString text = decode(content);
            return text.toUtf8();
        }
    }
    return content;
}

QChar firstcharacter(const QByteArray& content) {
    const QByteArray head = content.left(16);
    const QByteArray text = utf8content(head);
    return text.isEmpty() ? QChar() : QChar(static_cast<uchar>(text[0]));
}

// Calls f(begin, end) for every line; line ends are LF, CR LF and CR. Text after the last line end
// is a line when it is not empty.
template <typename F> void forlines(const char* b, const char* e, F&& f) {
    const char* s = b;
    if (!std::memchr(b, '\r', static_cast<size_t>(e - b))) {
        // Line feeds only, the usual case: found by memchr.
        while (s < e) {
            const auto* p = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(e - s)));
            if (!p)
                break;
            f(s, p);
            s = p + 1;
        }
        if (s < e)
            f(s, e);
        return;
    }
    for (const char* p = b; p < e; ++p) {
        if (*p != '\n' && *p != '\r')
            continue;
        f(s, p);
        if (*p == '\r' && p + 1 < e && p[1] == '\n')
            ++p;
        s = p + 1;
    }
    if (s < e)
        f(s, e);
}

// Calls f(begin, end) for each cell of the line [s, t): the runs between tabs (see
// forseparatedcells; bytes up to limit may be read).
template <typename F> void forcells(const char* s, const char* t, const char* limit, F&& f) {
    forseparatedcells(s, t, limit, '\t', std::forward<F>(f));
}

// Counts the data lines of [b, e) (the lines that are not empty and do not begin with "<", as
// forlines cuts them) and the most cells on one of them (its tabs, and one more unless a tab ends
// it).
void countdatalines(const char* b, const char* e, int64_t& lines, int64_t& maxcells) {
    const auto line = [&](const char* s, const char* t, int64_t tabs) {
        if (s == t || *s == '<')
            return;
        ++lines;
        maxcells = std::max(maxcells, t[-1] == '\t' ? tabs : tabs + 1);
    };
#ifdef __SSE2__
    if (!std::memchr(b, '\r', static_cast<size_t>(e - b))) {
        // Line feeds only, the usual case: sixteen bytes at a time, the tabs of blocks without a
        // line end summed in byte counters.
        const __m128i lf = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t'), zero = _mm_setzero_si128();
        __m128i counters = zero;
        int pending = 0;
        // Tabs before the present block (once the counters are added) and before the present line.
        int64_t before = 0, atstart = 0;
        const auto addcounters = [&] {
            const __m128i sums = _mm_sad_epu8(counters, zero);
            before += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
            counters = zero;
            pending = 0;
        };
        const char* s = b;
        const char* p = b;
        for (; e - p >= 16; p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i tabs = _mm_cmpeq_epi8(v, tab);
            auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
            if (ends == 0) {
                counters = _mm_sub_epi8(counters, tabs);
                if (++pending == 255)
                    addcounters();
                continue;
            }
            addcounters();
            const auto tabmask = static_cast<unsigned>(_mm_movemask_epi8(tabs));
            while (ends != 0) {
                const int bit = __builtin_ctz(ends);
                ends &= ends - 1;
                const int64_t upto = before + __builtin_popcount(tabmask & ((1u << bit) - 1));
                line(s, p + bit, upto - atstart);
                atstart = upto;
                s = p + bit + 1;
            }
            before += __builtin_popcount(tabmask);
        }
        addcounters();
        int64_t tabs = before - atstart;
        for (; p < e; ++p) {
            if (*p == '\n') {
                line(s, p, tabs);
                tabs = 0;
                s = p + 1;
            } else if (*p == '\t') {
                ++tabs;
            }
        }
        if (s < e)
            line(s, e, tabs);
        return;
    }
#endif
    forlines(b, e, [&](const char* s, const char* t) { line(s, t, std::count(s, t, '\t')); });
}

QString decode(const char* b, const char* e) { return utf8text(QByteArrayView(b, e - b)); }

// A cell text that begins with a double quote: the text up to the closing quote, each doubled
// quote inside standing for one; without a closing quote the text stays as it is.
QString unquote(const QString& text) {
    if (!text.startsWith(u'"'))
        return text;
    QString out;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] != u'"') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            out += u'"';
            ++i;
            continue;
        }
        return out;
    }
    return text;
}

// The picture of a column type (none for any other text), for a type as text or as UTF-8 bytes;
// a long cell is compared as it stands, without being made a text.
template <typename F> const QString& typepicturewhere(F&& equal) {
    static const QString none;
    static const std::pair<const char*, QString> table[] = {
        {"Group", "g_blue"}, {"Ordinal", "o_blue"}, {"Nominal", "n_blue"}, {"Binary", "b_blue"}, {"String", "s_blue"}};
    for (const auto& [t, picture] : table)
        if (equal(QByteArrayView(t)))
            return picture;
    return none;
}

const QString& typepictureof(const QString& type) {
    return typepicturewhere([&type](QByteArrayView t) { return type == QLatin1StringView(t); });
}

const QString& typepictureof(const char* text, size_t size) {
    const QByteArrayView type(text, static_cast<qsizetype>(size));
    return typepicturewhere([type](QByteArrayView t) { return type == t; });
}

// A symbol picture read from its file, unless it holds more pixels than are left of the total the
// symbol pictures may hold (left counts them down; toolargeone tells why nothing was read). The size
// is taken from the file's header before anything is decoded.
QImage loadsymbolimage(const QString& name, int64_t& left, bool& toolargeone) {
    toolargeone = false;
    const QFileInfo info(name);
    if (name.isEmpty() || !info.isFile() || info.size() > MAXIMAGEBYTES)
        return {};
    QImageReader reader(name);
    const QSize size = reader.size();
    const int64_t pixels = size.isValid() ? int64_t{size.width()} * size.height() : 0;
    if (pixels > left) {
        toolargeone = true;
        return {};
    }
    // A format that does not tell its size is held to the same bound while it is decoded.
    reader.setAllocationLimit(static_cast<int>(std::max<int64_t>(1, left * 4 >> 20)));
    QImage image;
    if (!reader.read(&image))
        return {};
    left -= int64_t{image.width()} * image.height();
    return image;
}

// A text file holds no NUL bytes; a file that does is binary data.
void checktext(const QByteArray& content) {
    if (content.contains('\0'))
        throw Tfileerror(QStringLiteral("The file holds binary data and is not a data file"));
}

// ---- native reader -----------------------------------------------------------------------------

class Tnativereader {
public:
    explicit Tnativereader(Tstageddocument& s) : staged(s), grid(s.grid) {}

    void read(const QByteArray& raw) {
        const QByteArray content = utf8content(raw);
        checktext(content);
        // The writer ends every line with a line break, but a last line that lost it (in a text
        // editor) is read as a line all the same.
        const char* b = content.constData();
        const char* e = b + content.size();
        contentend = e;
        // Cells of a file in valid UTF-8 go into the grid as their bytes.
        validutf8 = isvalidutf8(content);
        // Count the data lines and the most cells on one of them before the grid is sized.
        int64_t n = 0, maxcells = 0;
        countdatalines(b, e, n, maxcells);
        // The limits count what the data need, not the reset grid's columns.
        checkgridsize(n + 1, maxcells + 1);
        grid.setcolcount(static_cast<int>(std::max<int64_t>(grid.colcount(), maxcells + 1)));
        freshrows = grid.rowcount();
        hasdata.assign(static_cast<size_t>(grid.colcount()), 0);
        // The ends of the cells of the longest line and its attribute cells (at most maxcells + 1
        // ends, so a long line of few cells takes few).
        cells.reservecells(static_cast<size_t>(maxcells) + FIXEDCOLS + 1);
        slab = std::make_unique<Tcellslab>(static_cast<size_t>(content.size()));
        // The rows beyond the reset grid's are built whole, their numbers with them.
        grid.setrowcount(static_cast<int>(std::max<int64_t>(n + 1, 40)), false);
        grid.beginupdate();
        try {
            int row = 0;
            forlines(b, e, [&](const char* s, const char* t) {
                if (s == t)
                    return;
                if (*s == '<')
                    tagline(decode(s, t));
                else
                    gridline(++row, s, t);
            });
            loadimages();
        } catch (...) {
            grid.endupdate();
            throw;
        }
        // Rows n + 1 to 39 keep the defaults of the reset grid.
        grid.endupdate();
        if (!staged.decimalindex)
            staged.decimalindex = 0;
    }

private:
    void gridline(int row, const char* s, const char* t) {
        if (row < FIXEDROWS) {
            fixedline(row, s, t);
            return;
        }
        if (row >= freshrows) {
            freshline(row, s, t);
            return;
        }
        grid.reserverow(row, static_cast<size_t>(t - s));
        int col = 1;
        for (const char* p = s; p < t; ++col) {
            const auto* q = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(t - p)));
            if (!q)
                q = t;
            if (q > p && !(col == 3 && row == 1)) {
                if (validutf8 && *p != '"') {
                    grid.setcellutf8(col, row, p, static_cast<size_t>(q - p));
                    if (row == 1 && col >= FIXEDCOLS)
                        grid.settypepicture(col, typepictureof(p, static_cast<size_t>(q - p)));
                    notedata(col, row);
                } else {
                    const QString text = unquote(decode(p, q));
                    grid.setcell(col, row, text);
                    if (row == 1 && col >= FIXEDCOLS)
                        grid.settypepicture(col, typepictureof(text));
                    if (!text.isEmpty())
                        notedata(col, row);
                }
            }
            p = q + 1;
        }
        if (row < FIXEDROWS)
            chartnamesknown = false;
    }

    // The line of types (row 1) or of column names (row 2), whose reset cells run across the grid:
    // the row is built whole, each cell the line leaves empty (and cell (3, 1), which is never
    // read) keeping the grid's, so that a long cell is stored as its bytes, never as a text of
    // twice their size in a row of one text per cell.
    void fixedline(int row, const char* s, const char* t) {
        cells.clear();
        const int ncols = grid.colcount();
        // Room for the line's cells and the reset grid's short ones at once, not grown by doubling.
        cells.reserve(static_cast<size_t>(t - s) + 8 * static_cast<size_t>(ncols));
        const auto keep = [&](int col) {
            const char* text = nullptr;
            size_t size = 0;
            if (grid.cellutf8(col, row, text, size))
                cells.add(text, size);
            else
                cells.add(grid.cell(col, row));
        };
        keep(0);
        int col = 1;
        for (const char* p = s; p < t; ++col) {
            const auto* q = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(t - p)));
            if (!q)
                q = t;
            if (q == p || (col == 3 && row == 1)) {
                keep(col);
            } else if (validutf8 && *p != '"') {
                cells.add(p, static_cast<size_t>(q - p));
                if (row == 1 && col >= FIXEDCOLS)
                    grid.settypepicture(col, typepictureof(p, static_cast<size_t>(q - p)));
            } else {
                const QString text = unquote(decode(p, q));
                cells.add(text);
                if (row == 1 && col >= FIXEDCOLS)
                    grid.settypepicture(col, typepictureof(text));
            }
            p = q + 1;
        }
        for (; col < ncols; ++col)
            keep(col);
        // A block of the row's own size: the slab's first piece, as large as the file, is made only
        // for the rows the reset grid did not have.
        Tcellslab own;
        grid.setrowutf8(row, cells.bytes(), cells.ends(), cells.cellcount(), own);
        chartnamesknown = false;
    }

    // A grid line for a row that the reset grid did not have, all of whose cells are empty: the
    // row is built whole, with the reset grid's attributes where the line leaves them empty, and
    // stored in one piece.
    // The hot loop of a large file: each cell is found, copied and noted without a call.
    void freshline(int row, const char* s, const char* t) {
        cells.clear();
        // Room for the line's cells and the attributes at once (the ends have theirs from read).
        cells.reserve(static_cast<size_t>(t - s) + 64);
        // Column 0: the row number, as in the rows of the reset grid.
        cells.addattribute(0, row);
        int col = 1;
        forcells(s, t, contentend, [&](const char* p, const char* q) {
            const auto n = static_cast<size_t>(q - p);
            if (n != 0 && validutf8 && *p != '"') {
                // Most cells are short (a number): copied as one block of 16 bytes.
                if (n <= 16 && contentend - p >= 16)
                    cells.addshortreserved(p, n);
                else
                    cells.addreserved(p, n);
                if (col >= FIXEDCOLS && !hasdata[static_cast<size_t>(col)]) [[unlikely]]
                    notedata(col, row);
            } else if (const QString text = n != 0 ? unquote(decode(p, q)) : QString(); !text.isEmpty()) {
                cells.add(text);
                notedata(col, row);
            } else if (!addattribute(col, row)) {
                cells.addreserved(p, 0);
            }
            ++col;
        });
        // The attribute cells after the line's last cell.
        while (addattribute(static_cast<int>(cells.cellcount()), row))
            continue;
        grid.setrowutf8(row, cells.bytes(), cells.ends(), cells.cellcount(), *slab);
    }

    // A row the reader adds gets colour "Black", symbol "Dot" and its number as name where the
    // file leaves them empty, as the rows of the reset grid have them; true when col is one of
    // those cells.
    bool addattribute(int col, int row) {
        if (row < FIXEDROWS || col < 1 || col >= FIXEDCOLS)
            return false;
        cells.addattribute(col, row);
        return true;
    }

    // A non-empty cell was stored: a data column that had none so far changes the chart's columns.
    void notedata(int col, int row) {
        if (row < FIXEDROWS || col < FIXEDCOLS)
            return;
        const auto c = static_cast<size_t>(col);
        if (c >= hasdata.size())
            hasdata.resize(std::max<size_t>(c + 1, static_cast<size_t>(grid.colcount())), 0);
        if (hasdata[c])
            return;
        hasdata[c] = 1;
        datacols.push_back(col);
        chartnamesknown = false;
    }

    // The chart's column names for the grid as read so far (chartcolumnnames of the grid), worked
    // out again only when a row changed them: each grid cell is written once, so a column that
    // has data keeps them, and the names and types of rows 1 and 2 change only while those are
    // read. A file of many chart lines thus costs no scan of the grid per line.
    const QStringList& chartnames() {
        if (!chartnamesknown) {
            std::sort(datacols.begin(), datacols.end());
            chartnamescache = chartcolumnnames(grid, datacols);
            chartnamesknown = true;
        }
        return chartnamescache;
    }

    void tagline(const QString& line) {
        if (line.startsWith(QLatin1String("<image")))
            imageline(line);
        else if (line.startsWith(QLatin1String("<decimals>")))
            staged.decimalindex = static_cast<int32_t>(
                std::clamp(fileinteger(line.mid(10).trimmed()) + int64_t{1}, int64_t{0}, int64_t{5}));
        else if (line.startsWith(QLatin1String("<colwidths")))
            colwidthsline(line);
        else if (line.startsWith(QLatin1String("<stratchart")))
            chartline(line);
        else if (line.startsWith(QLatin1String("<stratpanel")))
            panelline(line);
        else if (line.startsWith(QLatin1String("<polygon")))
            polygonline(line);
    }

    void imageline(const QString& line) {
        if (line.size() < 8)
            return;
        const char16_t digit = line[7].unicode();
        if (digit < u'1' || digit > u'8')
            return;
        const size_t k = digit - u'0';
        // Only the last line for an image counts: the pictures are loaded once the file is read.
        imagenames[k] = line.mid(9);
    }

    // Each picture is decoded once, however many symbols name it, and the pictures hold at most
    // MAXIMAGEPIXELS pixels together; one that would go beyond is not loaded, and a warning says
    // so.
    void loadimages() {
        int64_t left = MAXIMAGEPIXELS;
        QStringList toolarge;
        for (size_t k = 1; k < imagenames.size(); ++k) {
            if (!imagenames[k])
                continue;
            const QString& name = *imagenames[k];
            std::optional<size_t> same;
            for (size_t j = 1; j < k && !same; ++j)
                if (imagenames[j] == name)
                    same = j;
            QImage image;
            if (same) {
                image = staged.symbitmaps[*same];
            } else {
                bool toolargeone = false;
                image = loadsymbolimage(name, left, toolargeone);
                if (toolargeone)
                    toolarge.append(name);
            }
            staged.symbitmapnames[k] = image.isNull() ? QString() : name;
            staged.symbitmaps[k] = std::move(image);
        }
        if (!toolarge.isEmpty())
            staged.warning = QStringLiteral("The symbol pictures hold at most %1 pixels in all; not loaded: %2")
                                 .arg(MAXIMAGEPIXELS)
                                 .arg(toolarge.join(QStringLiteral(", ")));
    }

    void colwidthsline(const QString& line) {
        // Widths of columns beyond the grid are not read.
        const std::vector<QString> tokens =
            tagtokens(line, 11, static_cast<size_t>(std::max(grid.colcount() - FIXEDCOLS, 0)));
        for (size_t i = 0; i < tokens.size(); ++i) {
            const int32_t w = boundedinteger(tokens[i], 0, MAXCOLWIDTH, QStringLiteral("column width"));
            const size_t col = FIXEDCOLS + i;
            if (col >= static_cast<size_t>(grid.colcount()))
                continue;
            if (staged.colwidths.size() <= col)
                staged.colwidths.resize(col + 1, -1);
            staged.colwidths[col] = w;
        }
    }

    void chartline(const QString& line) {
        // Each chart line starts from the current chart's settings, without its panels and data
        // (copied once, however many chart lines a damaged file repeats).
        if (!chartbase)
            chartbase = staged.currentchart ? staged.currentchart->settings() : Tstratchartmodel();
        staged.chart = *chartbase;
        Tstratchartmodel& c = *staged.chart;
        const std::vector<QString> tokens = tagtokens(line, 12, 7);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const QString& t = tokens[i];
            switch (i) {
            case 0:
                c.chartheight = boundedinteger(t, 1, MAXCHARTHEIGHT, QStringLiteral("chart height"));
                c.heightEdit = t;
                break;
            case 1:
                c.bottomlevel = tokennumber(t);
                c.bottomlevelEdit = t;
                break;
            case 2:
                c.toplevel = tokennumber(t);
                c.toplevelEdit = t;
                break;
            case 3:
                c.depthCheck = t != QLatin1String("0");
                break;
            case 4:
                c.fontname = t;
                break;
            case 5: {
                const double size = tokennumber(t);
                if (!(size > 0 && size <= MAXFONTSIZE))
                    throw Tfileerror(QStringLiteral("Invalid font size in file: %1").arg(shorttoken(t)));
                c.setfontsize(size);
                break;
            }
            case 6:
                c.leveltick = std::clamp(fileinteger(t), 1, 25);
                break;
            default:
                break;
            }
        }
        // The whole cell area becomes the selection, and its columns the chart's columns.
        grid.selection = Tselection();
        grid.selection.left = 1;
        grid.selection.top = 1;
        grid.selection.right = grid.colcount() - 1;
        grid.selection.bottom = grid.rowcount() - 1;
        grid.focuscol = 1;
        grid.focusrow = 1;
        staged.selectall = true;
        c.columnnames = chartnames();
    }

    void panelline(const QString& line) {
        // A panel without a chart line before it has no columns to refer to: it is passed over.
        if (!staged.chart)
            return;
        Tstratchartmodel& c = *staged.chart;
        if (static_cast<int>(c.graphs.size()) >= MAXPANELS)
            throw Tfileerror(QStringLiteral("Too many chart panels in file"));
        c.addgraph();
        Tspanel& p = c.graphs.back();
        const int items = static_cast<int>(p.columnitems.size());
        const std::vector<QString> tokens = tagtokens(line, 12, 9);
        for (size_t i = 0; i < tokens.size(); ++i) {
            const QString& t = tokens[i];
            switch (i) {
            case 0:
                // An empty width box leaves the width as it is.
                if (!t.isEmpty())
                    c.setgraphwidth(p, boundedinteger(t, 0, MAXPANELWIDTH, QStringLiteral("panel width")));
                p.widthEdit = t;
                break;
            case 1:
                p.titleEdit = t;
                break;
            case 2:
                p.depthCombo = comboindex(t, items);
                break;
            case 3:
                // Choosing the first data column puts the last one on the same entry.
                p.dataCombo = comboindex(t, items);
                p.data2combo = p.dataCombo;
                break;
            case 4:
                p.data2combo = comboindex(t, items);
                break;
            case 5:
                p.typecombo = comboindex(t, static_cast<int>(stratcharttypes().size()));
                break;
            case 6:
                p.levelsCheck = t != QLatin1String("0");
                break;
            case 7:
                p.levelsrCheck = t != QLatin1String("0");
                break;
            case 8:
                p.xstartEdit = t;
                break;
            default:
                break;
            }
        }
    }

    void polygonline(const QString& line) {
        if (!polygonsread) {
            staged.landmarkpolygons.emplace();
            polygonsread = true;
        }
        Tlandmarkpolygon polygon;
        fortagtokens(line, 10, [&](const QString& t) {
            polygon.push_back(landintR{fileinteger(t)});
            return true;
        });
        staged.landmarkpolygons->push_back(std::move(polygon));
    }

    Tstageddocument& staged;
    Tdocument& grid;
    bool validutf8 = false;
    bool polygonsread = false;
    const char* contentend = nullptr;
    // Rows from here on were empty when the file was read; they are built whole, their blocks in
    // the slab.
    int freshrows = 0;
    Trowbuilder cells;
    std::unique_ptr<Tcellslab> slab;
    // The data columns (from FIXEDCOLS) with a non-empty cell in the rows read so far, in the
    // order found, and the chart's column names made from them.
    std::vector<char> hasdata;
    std::vector<int> datacols;
    bool chartnamesknown = false;
    QStringList chartnamescache;
    std::optional<Tstratchartmodel> chartbase;
    std::array<std::optional<QString>, 9> imagenames;
};

// ---- older native reader -----------------------------------------------------------------------

struct Toldsymbol {
    const char* symbol;
    const char* colour;
};

const Toldsymbol oldsymbols[16] = {{"Dot", "Black"},
                                   {"Plus", "Red"},
                                   {"Square", "Blue"},
                                   {"X", "Green"},
                                   {"Triangle", "Aqua"},
                                   {"O", "Purple"},
                                   {"Diamond", "Lime"},
                                   {"Dash", "Olive"},
                                   {"Bar", "Maroon"},
                                   {"Fill square", "Fuchsia"},
                                   {"Star", "Navy"},
                                   {"Oval", "Teal"},
                                   {"Fill triang", "Yellow"},
                                   {"Inv. triang", "Gray"},
                                   {"Fill inv. tri", "SkyBlue"},
                                   {"Fill diamond", "Silver"}};

// The fields of one line of the older format, as (begin, end) index pairs.
std::vector<std::pair<qsizetype, qsizetype>> oldfields(const QString& line) {
    std::vector<std::pair<qsizetype, qsizetype>> fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t'))
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        const bool quoted = line[i] == u'"';
        while (i < n && line[i] != u'\t' && (quoted || line[i] != u' '))
            ++i;
        fields.emplace_back(start, i);
    }
    return fields;
}

bool isdigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The text without its first skip characters, and of the rest at most keep characters; a character
// of two UTF-16 units is never cut in half.
QString charactersof(const QString& text, qsizetype skip, qsizetype keep) {
    const qsizetype from = afterchars(text, 0, skip);
    return text.mid(from, afterchars(text, from, keep) - from);
}

} // namespace

bool istavofile(const QByteArray& content) { return firstcharacter(content) == u':'; }

bool isoldtavofile(const QByteArray& content) { return firstcharacter(content) == u'.'; }

int readtavofile(Tstageddocument& staged, const QString& /*FileName*/, const QByteArray& content) {
    Tnativereader(staged).read(content);
    return 0;
}

int readoldtavofile(Tstageddocument& staged, const QString& /*FileName*/, const QByteArray& raw) {
    const QByteArray content = utf8content(raw);
    checktext(content);
    std::vector<QString> lines;
    forlines(content.constData(), content.constData() + content.size(),
             [&](const char* s, const char* t) { lines.push_back(decode(s, t)); });
    Tdocument& grid = staged.grid;
    int64_t maxfields = 0;
    for (const QString& line : lines)
        maxfields = std::max<int64_t>(maxfields, static_cast<int64_t>(oldfields(line).size()));
    checkgridsize(static_cast<int64_t>(lines.size()) + 2, maxfields + 3);
    grid.setcolcount(static_cast<int>(std::max<int64_t>(grid.colcount(), maxfields + 3)));
    grid.setrowcount(static_cast<int>(lines.size()) + 2);
    grid.beginupdate();
    for (size_t i = 1; i <= lines.size(); ++i) {
        const QString& line = lines[i - 1];
        const int row = static_cast<int>(i) + 1;
        const auto fields = oldfields(line);
        for (size_t j = 0; j < fields.size(); ++j) {
            if (i == 1 && j == 0)
                continue; // the "." that marks the format
            const int col = static_cast<int>(j) + 3;
            QString f = line.mid(fields[j].first, fields[j].second - fields[j].first);
            if (f.startsWith(u'.')) {
                grid.setcell(col, row, QString());
                continue;
            }
            if (i == 1 && f.startsWith(u'_')) {
                static const char* types[] = {"-", "Ordinal", "Nominal", "Binary", "String"};
                const QChar code = f.size() > 1 ? f[1] : QChar();
                if (code >= u'0' && code <= u'4') {
                    const QString type = QLatin1String(types[code.unicode() - u'0']);
                    grid.setcell(col, 1, type);
                    grid.settypepicture(col, typepictureof(type));
                }
                f = charactersof(f, 3, 256);
            } else if (i > 1 && j == 0 && f.startsWith(u'_')) {
                int code = -1;
                if (f.size() > 2 && isdigit(f[2])) {
                    if (isdigit(f[1]))
                        code = (f[1].unicode() - u'0') * 10 + (f[2].unicode() - u'0');
                    f = charactersof(f, 4, 256);
                } else {
                    if (f.size() > 1 && isdigit(f[1]))
                        code = f[1].unicode() - u'0';
                    f = charactersof(f, 3, 256);
                }
                if (code >= 0 && code < 16) {
                    grid.setcell(2, row, QLatin1String(oldsymbols[code].symbol));
                    grid.setcell(1, row, QLatin1String(oldsymbols[code].colour));
                }
            }
            qsizetype end = f.size();
            while (end > 0 && (f[end - 1] == u'\t' || f[end - 1] == u' '))
                --end;
            f.truncate(end);
            grid.setcell(col, row, unquote(f));
        }
    }
    grid.endupdate();
    return 0;
}

// ---- writer ------------------------------------------------------------------------------------

namespace {

// A cell text as written: tabs and line breaks, which would break the file's rows, and NUL
// characters, for which the reader would take the file for binary data, become blanks.
void appendcell(QByteArray& buf, const QString& text) {
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    bool ascii = true;
    for (qsizetype i = 0; i < n && ascii; ++i)
        ascii = p[i].unicode() < 0x80;
    if (ascii) {
        const qsizetype at = buf.size();
        buf.resize(at + n);
        char* out = buf.data() + at;
        for (qsizetype i = 0; i < n; ++i) {
            const char c = static_cast<char>(p[i].unicode());
            out[i] = c == '\t' || c == '\r' || c == '\n' || c == '\0' ? ' ' : c;
        }
        return;
    }
    QByteArray u = text.toUtf8();
    for (char& c : u)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    buf += u;
}

// A cell's UTF-8 bytes as written (as appendcell).
void appendcellutf8(QByteArray& buf, const char* text, size_t size) {
    const qsizetype at = buf.size();
    buf.resize(at + static_cast<qsizetype>(size));
    char* out = buf.data() + at;
    for (size_t i = 0; i < size; ++i) {
        const char c = text[i];
        out[i] = c == '\t' || c == '\r' || c == '\n' || c == '\0' ? ' ' : c;
    }
}

// Whether a cell text reads back as itself, not unquoted: it does not begin with a double quote, or
// every double quote after the first is one of a doubled pair (unquote finds no closing quote).
template <typename C> bool readsasitself(const C* text, size_t size) {
    if (size == 0 || text[0] != C('"'))
        return true;
    for (size_t i = 1; i < size; ++i)
        if (text[i] == C('"') && (i + 1 == size || text[++i] != C('"')))
            return false;
    return true;
}

// A cell text in double quotes, each double quote inside doubled; the reader takes it back as is.
void appendquoted(QByteArray& buf, const QString& text) {
    QString q = text;
    q.replace(u'"', QStringLiteral("\"\""));
    buf += '"';
    appendcell(buf, q);
    buf += '"';
}

// A text for a double-quoted token: it cannot hold a double quote or a line break.
QByteArray quotedtoken(const QString& text) {
    QByteArray u = text.toUtf8();
    for (char& c : u) {
        if (c == '"')
            c = '\'';
        else if (c == '\t' || c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return '"' + u + '"';
}

// A text for a plain token: it cannot hold blanks, line breaks or NUL characters. An empty text is
// written as an empty quoted token, which keeps the place of the tokens after it.
QByteArray plaintoken(const QString& text) {
    QByteArray u = text.toUtf8();
    u.removeIf([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; });
    return u.isEmpty() ? QByteArrayLiteral("\"\"") : u;
}

// The panel width as written: the width box's text when the reader takes it as a width,
// otherwise (an empty box, or a text that is no width) the width the panel is drawn with, within
// the reader's bound.
QByteArray panelwidth(const Tspanel& p) {
    const QByteArray text = plaintoken(p.widthEdit);
    const qsizetype sign = text.startsWith('+') || text.startsWith('-') ? 1 : 0;
    const bool digits =
        text.size() > sign && std::all_of(text.begin() + sign, text.end(), [](char c) { return c >= '0' && c <= '9'; });
    bool ok = false;
    const int width = digits ? text.toInt(&ok) : -1;
    return ok && width >= 0 && width <= MAXPANELWIDTH ? text
                                                      : QByteArray::number(std::clamp(p.graphwidth, 0, MAXPANELWIDTH));
}

// The rows and columns written: the used area of the data. A document without data cells writes
// its attribute cells up to the last row and column whose attributes differ from those of a reset
// grid, and at least the first line, whose ":" marks the file: it opens again as an empty data
// area with its names.
void writtenarea(const Tdocument& doc, int& R, int& C) {
    doc.boundgrid(R, C);
    if (R != 0)
        return;
    const auto differs = [&doc](int c, int r) { return doc.cell(c, r) != Tdocument::resetcell(c, r); };
    R = 1;
    C = std::min(FIXEDCOLS, doc.colcount()) - 1;
    for (int r = 2; r < doc.rowcount(); ++r)
        if (differs(1, r) || differs(2, r) || differs(3, r))
            R = r;
    for (int c = FIXEDCOLS; c < doc.colcount(); ++c)
        if (differs(c, 1) || differs(c, 2)) {
            C = c;
            R = std::max(R, 2);
        }
}

QByteArray boolean(bool b) { return b ? QByteArrayLiteral("-1") : QByteArrayLiteral("0"); }

QByteArray number(int64_t v) { return QByteArray::number(static_cast<qlonglong>(v)); }

} // namespace

bool writetavo(QIODevice& out, const Tdocument& doc, const Tnativeextras& x) {
    int R = 0, C = 0;
    writtenarea(doc, R, C);
    QByteArray buf;
    buf.reserve(1 << 20);
    bool ok = true;
    // A short write is followed by another, so that a full disk ends in the system's own error.
    auto flush = [&] {
        for (qsizetype done = 0; ok && done < buf.size();) {
            const qint64 n = out.write(buf.constData() + done, buf.size() - done);
            if (n <= 0)
                ok = false;
            else
                done += n;
        }
        buf.clear();
    };
    if (R != 0) {
        size_t size = 0;
        for (int r = 1; r <= R && ok; ++r) {
            for (int c = 1; c <= C; ++c) {
                // A cell that the reader would unquote is written quoted, and so is one in column 1
                // that begins with "<", else the line would read as a tag line.
                if (r == 1 && c == 1)
                    buf += ':';
                else if (const char* text; c != 1 && doc.cellutf8(c, r, text, size) && readsasitself(text, size))
                    appendcellutf8(buf, text, size);
                else if (const QString cell = doc.cell(c, r);
                         !readsasitself(reinterpret_cast<const char16_t*>(cell.constData()),
                                        static_cast<size_t>(cell.size())) ||
                         (c == 1 && cell.startsWith(u'<')))
                    appendquoted(buf, cell);
                else
                    appendcell(buf, cell);
                buf += '\t';
            }
            buf += '\n';
            if (buf.size() >= (1 << 20))
                flush();
        }
    }
    for (int k = 1; k <= 8; ++k) {
        const QString& name = x.symbitmapnames[static_cast<size_t>(k)];
        if (name.isEmpty())
            continue;
        buf += "<image " + number(k) + '>';
        appendcell(buf, name);
        buf += '\n';
    }
    if (x.decimalindex != 0)
        buf += "<decimals>" + number(x.decimalindex - 1) + '\n';
    if (x.chart && !x.chart->graphs.empty()) {
        const Tstratchartmodel& c = *x.chart;
        // Sizes beyond what the reader takes are written at its bound, so that the file opens again.
        buf += "<stratchart " + number(std::clamp(c.chartheight, 1, MAXCHARTHEIGHT)) + ' ' +
               floattostr(c.bottomlevel).toUtf8() + ' ' + floattostr(c.toplevel).toUtf8() + ' ' +
               boolean(c.depthCheck) + ' ' + quotedtoken(c.fontname) + ' ' + floattostr(c.fontsizepicked).toUtf8() +
               ' ' + number(c.leveltick) + " >\n";
        // The column indexes as the reader will count them: among the columns of the whole grid.
        const std::vector<int> filecolumns = chartcolumns(doc);
        const auto column = [&](int index) { return number(c.fileindex(index, doc, filecolumns)); };
        for (const Tspanel& p : c.graphs)
            buf += "<stratpanel " + panelwidth(p) + ' ' + quotedtoken(p.titleEdit) + ' ' + column(p.depthCombo) + ' ' +
                   column(p.dataCombo) + ' ' + column(p.data2combo) + ' ' + number(p.typecombo) + ' ' +
                   boolean(p.levelsCheck) + ' ' + boolean(p.levelsrCheck) + ' ' + plaintoken(p.xstartEdit) + "  >\n";
    }
    if (x.landmarkpolygons) {
        for (const Tlandmarkpolygon& polygon : *x.landmarkpolygons) {
            buf += "<polygon ";
            for (const landintR& l : polygon)
                buf += number(l.landmark) + ' ';
            buf += ">\n";
        }
    }
    auto width = [&](int c) {
        const size_t i = static_cast<size_t>(c);
        // A column fitted to a long text can be wider than the reader takes.
        return i < x.colwidths.size() ? std::clamp(x.colwidths[i], 0, MAXCOLWIDTH) : 80;
    };
    bool wide = false;
    for (int c = FIXEDCOLS; c <= C && !wide; ++c)
        wide = width(c) != 80;
    if (wide) {
        buf += "<colwidths ";
        for (int c = FIXEDCOLS; c <= C; ++c)
            buf += number(width(c)) + ' ';
        buf += ">\n";
    }
    flush();
    return ok;
}
