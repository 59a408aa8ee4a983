// The text import: a file's lines cut into fields and laid into the grid by the user's choice of
// what the rows and columns hold and how fields are separated. Plain function, no dialog.
#pragma once

#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

class Tdocument;

enum class Tseparator { Tab, Whitespace, Comma };

// Calls f(m, begin, length) for the fields of a line of n characters (UTF-16 units or bytes), m
// from 0, each field without its trailing blanks and tabs. Tab or comma: every separator ends a
// field (",," gives an empty field; a separator at the line's end starts none). Whitespace: fields
// are the runs of characters other than blanks and tabs.
template <typename C, typename F> void forfields(const C* s, qsizetype n, Tseparator separator, F&& f) {
    const auto blank = [](C c) { return c == C(' ') || c == C('\t'); };
    int m = 0;
    if (separator == Tseparator::Whitespace) {
        qsizetype i = 0;
        for (;;) {
            while (i < n && blank(s[i]))
                ++i;
            if (i == n)
                return;
            const qsizetype b = i;
            while (i < n && !blank(s[i]))
                ++i;
            f(m++, s + b, i - b);
        }
    }
    const C sep = separator == Tseparator::Tab ? C('\t') : C(',');
    for (qsizetype b = 0; b < n;) {
        qsizetype e = b;
        while (e < n && s[e] != sep)
            ++e;
        qsizetype t = e;
        while (t > b && blank(s[t - 1]))
            --t;
        f(m++, s + b, t - b);
        b = e + 1;
    }
}

// The fields of a line of text as views.
template <typename F> void forfields(QStringView line, Tseparator separator, F&& f) {
    forfields(line.utf16(), line.size(), separator,
              [&f](int m, const char16_t* b, qsizetype n) { f(m, QStringView(b, n)); });
}

// Fills grid with the lines: a fresh grid of max(lines + start row, 4) rows and at least 30
// columns, widened to hold the longest line; rows named by their number (r - 2), data columns by
// theirs (c - 3) with type "-"; line k goes to row start row + k, its field m to column start
// column + m. Attributes are repaired (fixgrid) and a types row sets the type pictures. A file
// beyond the grid limits ends in a Tfileerror before anything is allocated; grid is then as it was.
void importtext(const Ttextlines& lines, const Timportlayout& layout, Tseparator separator, Tdocument& grid);
