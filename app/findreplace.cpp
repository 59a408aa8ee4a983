/*
 * Finds, replaces and fills cell texts. The search text is prepared once in a matcher, which both
 * the search and the replacement put to cell after cell. The search walks a rectangle as a closed
 * ring until it is back at its start; Replace and Fill share one writer that visits the selected
 * cells and asks a callback for the new text. Case folding turns one character into one character,
 * so a position found in folded text is valid in the original.
 */
#include "app/findreplace.h"

#include <algorithm>
#include <functional>

QString asciiupper(const QString& s) {
    QString u = s;
    for (qsizetype i = 0; i < u.size(); ++i) {
        const char16_t c = u[i].unicode();
        if (c >= u'a' && c <= u'z')
            u[i] = QChar(static_cast<char16_t>(c - 32));
    }
    return u;
}

namespace {

// The same mapping as in asciiupper. The two must agree, since one folds the search text and this
// one the cell text.
inline char16_t upperascii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Whether the upper-cased f (uf) occurs in s at position at, ignoring the case of ASCII letters.
inline bool foldedat(const QChar* s, qsizetype at, const QString& uf) {
    const QChar* p = uf.constData();
    for (qsizetype k = 0; k < uf.size(); ++k)
        if (upperascii(s[at + k].unicode()) != p[k].unicode())
            return false;
    return true;
}

// The first position from `from` where uf occurs in s ignoring ASCII letter case, or -1.
qsizetype foldedindex(const QString& s, const QString& uf, qsizetype from) {
    // Also protects the read of uf[0] below.
    if (uf.isEmpty())
        return -1;
    const QChar* d = s.constData();
    const char16_t first = uf[0].unicode();
    // The bound keeps foldedat inside s: for 5 characters and a search text of 2, the last
    // position tried is 3. Comparing the first character here spares most calls.
    for (qsizetype at = from; at + uf.size() <= s.size(); ++at)
        if (upperascii(d[at].unicode()) == first && foldedat(d, at, uf))
            return at;
    return -1;
}

// The search text prepared once for many cells.
struct Tmatcher {
    Tmatcher(const QString& text, const Tfindoptions& o) : f(text), uf(asciiupper(text)), options(o) {
        // Holds for "empty" in any letter case, even when the search is case sensitive.
        emptytoken = uf == QLatin1String("EMPTY");
    }
    bool same(const QString& s) const {
        // Equal length is what allows foldedat to compare from position 0.
        if (s.size() != f.size())
            return false;
        return s == f || (!options.casesensitive && foldedat(s.constData(), 0, uf));
    }
    bool contains(const QString& s) const {
        if (s.size() < f.size())
            return false;
        return options.casesensitive ? s.contains(f) : foldedindex(s, uf, 0) >= 0;
    }
    bool matches(const QString& s) const {
        if (f.isEmpty())
            return false;
        // An addition to the normal comparison: a cell that contains the word "empty" is still
        // found below.
        if (s.isEmpty() && emptytoken)
            return true;
        return options.wholeword ? same(s) : contains(s);
    }
    QString f, uf;
    Tfindoptions options;
    bool emptytoken = false;
};

} // namespace

// Prepares the search text anew at each call; a loop over many cells should keep one Tmatcher, as
// findcell does.
bool findmatches(const QString& s, const QString& f, const Tfindoptions& options) {
    return Tmatcher(f, options).matches(s);
}

// Needs an area that is not empty. With rows 3 to 5, a step down from column 4, row 5 leads to
// column 5, row 3, and a step back returns from there.
void Tsearcharea::step(int& col, int& row, bool backward) const {
    if (!backward) {
        if (++row > lastrow) {
            row = firstrow;
            if (++col > lastcol)
                col = firstcol;
        }
    } else {
        if (--row < firstrow) {
            row = lastrow;
            if (--col < firstcol)
                col = lastcol;
        }
    }
}

Tsearcharea searcharea(const Tdocument& doc) {
    Tsearcharea a;
    a.firstcol = doc.rowattributesshown() ? 1 : FIXEDCOLS;
    a.firstrow = doc.columnattributesshown() ? 1 : FIXEDROWS;
    a.lastcol = doc.colcount() - 1;
    a.lastrow = doc.rowcount() - 1;
    return a;
}

bool findcell(const Tdocument& doc, const Tsearcharea& area, const QString& f, const Tfindoptions& options, int& col,
              int& row, bool backward) {
    if (area.empty() || f.isEmpty())
        return false;
    int c = col, r = row;
    if (!area.contains(c, r)) {
        c = area.firstcol;
        r = area.firstrow;
    }
    const Tmatcher m(f, options);
    const int startc = c, startr = r;
    // Tests the start cell first, so a caller who wants the next match has to step on before
    // calling. The loop ends because step passes through the whole area before it returns to the
    // start.
    do {
        if (m.matches(doc.cell(c, r))) {
            col = c;
            row = r;
            return true;
        }
        area.step(c, r, backward);
    } while (c != startc || r != startr);
    return false;
}

Tselectedcells::Tselectedcells(const Tdocument& doc, const Tselection& selection, bool dataonly) : sel(selection) {
    // dataonly matters for whole rows and columns; a plain range may cover attribute cells in
    // either case.
    const bool whole = sel.mode == TselectionMode::Rows || sel.mode == TselectionMode::Columns;
    const int mincol = whole && dataonly ? FIXEDCOLS : 1;
    const int minrow = whole && dataonly ? FIXEDROWS : 1;
    left = std::max(sel.left, mincol);
    top = std::max(sel.top, minrow);
    // Cuts the selection to the document. If nothing remains, right is below left or bottom below
    // top, and the loops do not run.
    right = std::min(sel.right, doc.colcount() - 1);
    bottom = std::min(sel.bottom, doc.rowcount() - 1);
    if (sel.mode == TselectionMode::Columns) {
        // The marked columns, wherever they lie.
        left = mincol;
        // The range now spans all columns and column() picks the marked ones: with 5 and 9 marked,
        // 6 to 8 are passed over.
        right = doc.colcount() - 1;
    }
}

bool Tselectedcells::column(int col) const {
    if (sel.mode == TselectionMode::Columns)
        return sel.markedcols.count(col) > 0;
    return true;
}

namespace {

// Replaces every occurrence of f in s by t (ASCII letters compared without case unless case
// sensitive), left to right without overlaps.
QString replaceall(const QString& s, const Tmatcher& m, const QString& t) {
    if (m.options.casesensitive) {
        QString out = s;
        return out.replace(m.f, t);
    }
    QString out;
    qsizetype from = 0;
    for (qsizetype at = foldedindex(s, m.uf, 0); at >= 0; at = foldedindex(s, m.uf, from)) {
        out += QStringView(s).mid(from, at - from);
        out += t;
        // Continues behind the match in s, so inserted text is not searched again: "a" by "aa"
        // turns "Aba" into "aabaa".
        from = at + m.f.size();
    }
    out += QStringView(s).mid(from);
    return out;
}

} // namespace

namespace {

// Writes the selected cells column by column, each from the top, in one grid update: newtext gives
// a cell's new text, or false to leave it. Gives the number of cells written.
int writeselected(Tdocument& doc, const Tselectedcells& cells,
                  const std::function<bool(const QString& text, QString& out)>& newtext) {
    int written = 0;
    doc.beginupdate();
    for (int c = cells.left; c <= cells.right; ++c) {
        if (!cells.column(c))
            continue;
        for (int r = cells.top; r <= cells.bottom; ++r) {
            QString out;
            if (!newtext(doc.cell(c, r), out))
                continue;
            doc.writecell(c, r, out);
            ++written;
        }
    }
    doc.endupdate();
    return written;
}

} // namespace

int replacecells(Tdocument& doc, const Tselection& selection, const QString& f, const QString& t,
                 const Tfindoptions& options) {
    if (f.isEmpty())
        return 0;
    const Tmatcher m(f, options);
    return writeselected(doc, Tselectedcells(doc, selection, false), [&](const QString& s, QString& out) {
        // Comes first because an empty cell can neither equal nor contain a search text that is
        // not empty.
        if (m.emptytoken && s.isEmpty()) {
            out = t;
            return true;
        }
        if (options.wholeword) {
            out = t;
            return m.same(s);
        }
        if (!m.contains(s))
            return false;
        out = replaceall(s, m, t);
        // A replacement that changes nothing is neither written nor counted, such as "A" by "a" in
        // "bar".
        return out != s;
    });
}

int fillcells(Tdocument& doc, const Tselection& selection, const QString& value) {
    // Passes true where Replace passes false: on whole rows or columns, Fill spares the attribute
    // cells while Replace reaches them.
    return writeselected(doc, Tselectedcells(doc, selection, true), [&](const QString&, QString& out) {
        out = value;
        return true;
    });
}
