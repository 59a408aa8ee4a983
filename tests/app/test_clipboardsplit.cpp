// Splitting clipboard text into rows and cells: the one-pass reading against the rules it keeps.
#include <gtest/gtest.h>

#include <random>

#include "app/clipboardtext.h"

namespace {

bool endscell(const QString& text, qsizetype i) {
    return i == text.size() || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n';
}

// The rules written out plainly, each cell searching the rest of the text afresh: a quoted cell as
// a copy writes it (holding a tab, a line break or a doubled quote, closed by a lone quote that
// ends the cell), else the older reading (up to the first quote that ends a cell, taken when a
// line break comes before it), else the text as it stands.
std::vector<QStringList> plainsplit(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellstart = true;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (cellstart && ch == u'"') {
            bool marked = false, taken = false;
            for (qsizetype j = i + 1; j < n; ++j) {
                if (text[j] == u'\t' || text[j] == u'\r' || text[j] == u'\n') {
                    marked = true;
                } else if (text[j] == u'"') {
                    if (j + 1 < n && text[j + 1] == u'"') {
                        marked = true;
                        ++j;
                        continue;
                    }
                    if (endscell(text, j + 1) && marked) {
                        cell = text.mid(i + 1, j - i - 1).replace(QLatin1String("\"\""), QLatin1String("\""));
                        i = j;
                        taken = true;
                    }
                    break;
                }
            }
            if (taken) {
                cellstart = false;
                continue;
            }
            for (qsizetype j = i + 1; j < n; ++j) {
                if (text[j] != u'"' || !endscell(text, j + 1))
                    continue;
                const QString inner = text.mid(i + 1, j - i - 1);
                if (inner.contains(u'\n') || inner.contains(u'\r')) {
                    cell = QString(inner).replace(QLatin1String("\"\""), QLatin1String("\""));
                    i = j;
                    taken = true;
                }
                break;
            }
            if (taken) {
                cellstart = false;
                continue;
            }
        }
        cellstart = false;
        if (ch == u'\t') {
            row.append(cell);
            cell.clear();
            cellstart = true;
        } else if (ch == u'\r' || ch == u'\n') {
            if (ch == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            row.append(cell);
            cell.clear();
            rows.push_back(row);
            row.clear();
            cellstart = true;
        } else {
            cell.append(ch);
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.push_back(row);
    }
    return rows;
}

TEST(ClipboardSplit, ReadsEveryTextAsTheRulesSay) {
    // Texts made of the characters that matter, many quotes among them: every cell start that is a
    // quote tries both readings, and a later cell may start inside a text that an earlier one left.
    std::mt19937 rng(99);
    const char16_t alphabet[] = {u'"', u'"', u'"', u'a', u'\t', u'\n', u'\r', u' '};
    std::uniform_int_distribution<int> pick(0, 7), length(0, 24);
    for (int k = 0; k < 20000; ++k) {
        QString text;
        for (int n = length(rng); n > 0; --n)
            text += QChar(alphabet[pick(rng)]);
        ASSERT_EQ(splitclipboard(text), plainsplit(text)) << text.toStdString();
    }
}

TEST(ClipboardSplit, LinesWithUnclosedQuotesKeepTheirQuotes) {
    // Each line's quote is never closed: no reading takes it, and the cells keep the text as it is.
    QString text;
    for (int k = 0; k < 40000; ++k)
        text += QStringLiteral("\"5 ft\t2\r\n");
    const std::vector<QStringList> rows = splitclipboard(text);
    ASSERT_EQ(rows.size(), 40000u);
    for (const QStringList& row : rows)
        ASSERT_EQ(row, QStringList({"\"5 ft", "2"}));
    // A closing quote at the very end makes the older reading take the first cell up to it.
    const std::vector<QStringList> closed = splitclipboard(text + QStringLiteral("x\""));
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].size(), 1);
    EXPECT_TRUE(closed[0][0].startsWith(QStringLiteral("5 ft\t2\r\n\"5 ft")));
    EXPECT_TRUE(closed[0][0].endsWith(QStringLiteral("\t2\r\nx")));
}

} // namespace
