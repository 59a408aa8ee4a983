// The text import: a file's lines cut into fields and laid into the grid by the user's choice of
// what the rows and columns hold and how fields are separated. Plain function, no dialog.
#pragma once

#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

class Tdocument;

enum class Tseparator { Tab, Whitespace, Comma };

// Calls f(m, field) for the fields of a line, m from 0, each field without its trailing blanks and
// tabs. Tab or comma: every separator ends a field (",," gives an empty field; a separator at the
// line's end starts none). Whitespace: fields are the runs of characters other than blanks and tabs.
template <typename F> void forfields(QStringView line, Tseparator separator, F&& f) {
    const qsizetype n = line.size();
    const char16_t* s = line.utf16();
    const auto trimmed = [s](qsizetype b, qsizetype e) {
        while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
            --e;
        return QStringView(s + b, e - b);
    };
    int m = 0;
    if (separator == Tseparator::Whitespace) {
        qsizetype i = 0;
        for (;;) {
            while (i < n && (s[i] == u' ' || s[i] == u'\t'))
                ++i;
            if (i == n)
                return;
            const qsizetype b = i;
            while (i < n && s[i] != u' ' && s[i] != u'\t')
                ++i;
            f(m++, QStringView(s + b, i - b));
        }
    }
    const char16_t sep = separator == Tseparator::Tab ? u'\t' : u',';
    for (qsizetype b = 0; b < n;) {
        qsizetype e = b;
        while (e < n && s[e] != sep)
            ++e;
        f(m++, trimmed(b, e));
        b = e + 1;
    }
}

// Fills grid with the lines: a fresh grid of max(lines + start row, 4) rows and at least 30
// columns, widened to hold the longest line; rows named by their number (r - 2), data columns by
// theirs (c - 3) with type "-"; line k goes to row start row + k, its field m to column start
// column + m. Attributes are repaired (fixgrid) and a types row sets the type pictures. A file
// beyond the grid limits ends in a Tfileerror before anything is allocated; grid is then as it was.
void importtext(const Ttextlines& lines, const Timportlayout& layout, Tseparator separator, Tdocument& grid);
