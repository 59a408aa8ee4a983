/*
 * Decides which rows and columns of the data area carry no information and deletes them. Each scan
 * feeds its cells one at a time to a Tlinecounts, which keeps running counts instead of the cells,
 * and then asks it whether a ticked rule holds. The answers form a vector of marks indexed by grid
 * position, which the document uses to delete in one pass. Cell texts are read by a quick path for
 * short numbers, with the full reader as fallback.
 */
#include "app/removenodata.h"

#include <cstdint>

#include "platform/numberformat.h"

namespace {

// Reads the common short numbers (an optional minus, at most 15 digits with at most one decimal
// separator) exactly as the full reader does: the digits form an exact integer and one division by
// an exact power of ten rounds once. Gives 1 for such a number, -1 when the full reader must
// decide.
int shortdecimal(const QString& text, QChar separator, double& value) {
    // Decimals never outnumber digits, which stop at 15, so the index stays within these 16
    // entries.
    static constexpr double powers[] = {1,   1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    const bool negative = n > 0 && p[0] == u'-';
    if (negative)
        ++i;
    int64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c >= u'0' && c <= u'9') {
            if (++digits > 15)
                return -1;
            mantissa = mantissa * 10 + (c - u'0');
            // Adds 1 only once the separator has been passed. For "-12.50" with a point as
            // separator, the mantissa is 1250 and decimals is 2, which gives -12.5.
            decimals += point;
        } else if (c == separator.unicode() && !point) {
            point = true;
        } else {
            return -1;
        }
    }
    // An empty text, a lone minus or a lone separator has no digits and is left to the full
    // reader.
    if (digits == 0)
        return -1;
    const double v = static_cast<double>(mantissa) / powers[decimals];
    value = negative ? -v : v;
    return 1;
}

} // namespace

void Tlinecounts::add(const QString& text, bool lettercodes) {
    if (text.isEmpty())
        return;
    ++nonempty;
    // A "?" raises nonempty but not present; that difference is how an all-missing line is told
    // from an empty one.
    if (text.size() == 1 && text[0] == u'?')
        return;
    ++present;
    double v = 0;
    const int quick = shortdecimal(text, decimalseparator(), v);
    bool isnumeric = quick == 1 || (quick < 0 && parsedecimal(text, v));
    // Letters are tried only after both number readers have failed, and only for a single
    // character.
    if (!isnumeric && lettercodes && text.size() == 1) {
        switch (text[0].unicode()) {
        case u'C':
        case u'c':
            v = 1;
            isnumeric = true;
            break;
        case u'A':
        case u'a':
            v = 2;
            isnumeric = true;
            break;
        case u'G':
        case u'g':
            v = 3;
            isnumeric = true;
            break;
        case u'T':
        case u't':
            v = 4;
            isnumeric = true;
            break;
        default:
            break;
        }
    }
    if (!isnumeric) {
        // Text leaves numeric, first and constant alone, so a line of 5, 5 and abc still counts as
        // constant.
        ++nonzero; // a text value
        return;
    }
    if (v != 0)
        ++nonzero;
    // The first numeric cell sets the value that later ones are compared with, so numeric must be
    // raised after this test.
    if (numeric == 0)
        first = v;
    else if (v != first)
        constant = false;
    ++numeric;
}

bool Tlinecounts::uninformative(const Tremovalrules& rules) const {
    if (nonempty == 0)
        return false;
    // A line holding only "?" has nonzero 0, present 0 and constant still true, so it meets the
    // all-zero, all-missing and constant rules alike.
    return (rules.allzero && nonzero == 0) || (rules.allmissing && present == 0) || (rules.singleton && nonzero == 1) ||
           (rules.constant && constant);
}

std::vector<char> uninformativecolumns(const Tdocument& doc, const Tremovalrules& rules) {
    const int ncols = doc.colcount(), nrows = doc.rowcount();
    std::vector<char> marked(static_cast<size_t>(std::max(ncols, 0)), 0);
    if (!rules.any() || ncols <= FIXEDCOLS)
        return marked;
    // Rows outside, columns inside: the cells of a row lie together in memory.
    std::vector<Tlinecounts> counts(static_cast<size_t>(ncols));
    for (int r = FIXEDROWS; r < nrows; ++r)
        for (int c = FIXEDCOLS; c < ncols; ++c)
            counts[static_cast<size_t>(c)].add(doc.cell(c, r), true);
    // Row 1 holds the column types. The row count is tested first so that this row is read only if
    // it exists.
    for (int c = FIXEDCOLS; c < ncols; ++c)
        if (doc.rowcount() <= 1 || doc.cell(c, 1) != QLatin1String("Group"))
            marked[static_cast<size_t>(c)] = counts[static_cast<size_t>(c)].uninformative(rules);
    return marked;
}

std::vector<char> uninformativerows(const Tdocument& doc, const Tremovalrules& rules) {
    const int ncols = doc.colcount(), nrows = doc.rowcount();
    std::vector<char> marked(static_cast<size_t>(std::max(nrows, 0)), 0);
    if (!rules.any())
        return marked;
    for (int r = FIXEDROWS; r < nrows; ++r) {
        Tlinecounts counts;
        for (int c = FIXEDCOLS; c < ncols; ++c)
            counts.add(doc.cell(c, r), false);
        marked[static_cast<size_t>(r)] = counts.uninformative(rules);
    }
    return marked;
}

// The row scan must run after the columns are gone, since its marks depend on what is left: a row
// of 0, 0, 7 becomes all-zero once the column holding the 7 has been deleted.
void removeuninformative(Tdocument& doc, const Tremovalrules& rows, const Tremovalrules& columns) {
    doc.deletemarkedcols(uninformativecolumns(doc, columns));
    doc.deletemarkedrows(uninformativerows(doc, rows));
}
