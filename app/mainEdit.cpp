// The Edit commands on the grid and the clipboard: cut, copy, paste and select all.
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>

#include "app/clipboardtext.h"
#include "app/maingrid.h"
#include "app/mainUnit.h"
#include "platform/colors.h"

namespace {

bool haslinebreak(const QString& s) { return s.contains(u'\n') || s.contains(u'\r'); }

bool endsclipboardcell(const QString& text, qsizetype i) {
    return i == text.size() || text[i] == u'\t' || text[i] == u'\r' || text[i] == u'\n';
}

// A cell text as the clipboard carries it: in double quotes, with each double quote inside doubled,
// when it holds a line break or a tab or begins with a double quote; otherwise as it is.
QString clipboardcell(const QString& t) {
    if (!haslinebreak(t) && !t.contains(u'\t') && !t.startsWith(u'"'))
        return t;
    QString q = t;
    q.replace(u'"', QLatin1String("\"\""));
    return u'"' + q + u'"';
}

// The quoted cell that starts with the double quote at text[i], read as clipboardcell writes it:
// the text up to the lone double quote that a tab, a line break or the end follows, each doubled
// double quote inside standing for one. Taken only when it holds a line break, a tab or a double
// quote, which an unquoted cell cannot: the end of the quotes, or -1 when there is no such cell.
qsizetype quotedclipboardcell(const QString& text, qsizetype i, QString& cell) {
    const qsizetype n = text.size();
    bool marked = false; // a line break, a tab or a doubled double quote inside
    for (qsizetype j = i + 1; j < n; ++j) {
        const QChar ch = text[j];
        if (ch == u'\t' || ch == u'\r' || ch == u'\n') {
            marked = true;
        } else if (ch == u'"') {
            if (j + 1 < n && text[j + 1] == u'"') {
                marked = true;
                ++j;
                continue;
            }
            // A lone double quote inside, or nothing that needed the quotes: not written by a copy.
            if (!endsclipboardcell(text, j + 1) || !marked)
                return -1;
            cell = text.mid(i + 1, j - i - 1);
            cell.replace(QLatin1String("\"\""), QLatin1String("\""));
            return j;
        }
    }
    return -1;
}

// The first position from a given one on whose character satisfies a test, for positions asked
// in ascending order: a scan resumes where the last one stopped and is never repeated, so that all
// questions about one text together cost one pass over it.
template <typename Test> class Tforwardsearch {
public:
    Tforwardsearch(const QString& s, Test t) : text(s), test(t) {}
    // The first position p >= from with test(p), or -1 when there is none.
    qsizetype next(qsizetype from) {
        if (found >= from)
            return found;
        for (qsizetype j = std::max(from, scanned); j < text.size(); ++j)
            if (test(j)) {
                found = j;
                scanned = j + 1;
                return j;
            }
        scanned = text.size();
        return -1;
    }

private:
    const QString& text;
    Test test;
    qsizetype found = -1, scanned = 0;
};

} // namespace

// Splits clipboard text into rows of cells: tabs between cells, CR LF (or LF, or CR) after each
// row. A cell that starts with a double quote is read back as clipboardcell wrote it; text from
// elsewhere that it did not write keeps the older reading, where a quoted cell holding a line break
// runs to the first closing quote followed by a tab, a line break or the end ("" inside stands for
// one quote). The older reading's searches for that closing quote and for a line break resume
// where the previous cell's ended, so that text full of unclosed quotes costs one pass too.
std::vector<QStringList> splitclipboard(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool cellstart = true;
    const qsizetype n = text.size();
    Tforwardsearch closingquote(text,
                                [&text](qsizetype j) { return text[j] == u'"' && endsclipboardcell(text, j + 1); });
    Tforwardsearch linebreak(text, [&text](qsizetype j) { return text[j] == u'\n' || text[j] == u'\r'; });
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = text[i];
        if (cellstart && ch == u'"') {
            if (const qsizetype close = quotedclipboardcell(text, i, cell); close > 0) {
                i = close;
                cellstart = false;
                continue;
            }
            // The older reading, taken when a line break comes before the closing quote.
            const qsizetype close = closingquote.next(i + 1);
            const qsizetype brk = close > 0 ? linebreak.next(i + 1) : -1;
            if (brk >= 0 && brk < close) {
                cell = text.mid(i + 1, close - i - 1);
                if (cell.contains(QLatin1String("\"\"")))
                    cell.replace(QLatin1String("\"\""), QLatin1String("\""));
                i = close;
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

QString TmainForm::selectiontext() const {
    const Tselection& s = doc->selection;
    // Only selected cells are taken: with no cell selected (the "Select" click mode before any
    // click, or the last marked column unmarked) the remembered range holds nothing.
    if (!cellsselected())
        return QString();
    const int left = std::max(s.left, 1), top = std::max(s.top, 1);
    const int right = std::min(s.right, doc->colcount() - 1), bottom = std::min(s.bottom, doc->rowcount() - 1);
    QString out;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                out += u'\t';
            out += clipboardcell(doc->cell(c, r));
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

void TmainForm::copyButtonClick() {
    const QString text = selectiontext();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TmainForm::cutButtonClick() {
    const QString text = selectiontext();
    if (text.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(text);
    const Tselection& s = doc->selection;
    const int left = std::max(s.left, 1), top = std::max(s.top, 1);
    const int right = std::min(s.right, doc->colcount() - 1), bottom = std::min(s.bottom, doc->rowcount() - 1);
    doc->beginupdate();
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            doc->setcell(c, r, QString());
    doc->endupdate();
    doc->dirtyflag = true;
    // Recorded like a paste, so that Undo brings back exactly the cut cells.
    doc->undosave(false);
}

void TmainForm::pasteButtonClick() {
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty())
        pastetext(text);
}

void TmainForm::pastetext(const QString& text) {
    const std::vector<QStringList> rows = splitclipboard(text);
    if (rows.empty())
        return;
    int fc, fr;
    maingrid()->focusedcell(fc, fr);
    fc = std::max(fc, 1);
    fr = std::max(fr, 1);
    qsizetype width = 0;
    for (const QStringList& row : rows)
        width = std::max(width, row.size());
    // The grid grows when the block does not fit.
    const int needrows = fr + static_cast<int>(rows.size());
    const int needcols = fc + static_cast<int>(width);
    if (needrows > doc->rowcount())
        doc->setrowcount(needrows);
    if (needcols > doc->colcount())
        doc->setcolcount(needcols);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int r = fr + static_cast<int>(i);
        for (qsizetype j = 0; j < rows[i].size(); ++j) {
            const int c = fc + static_cast<int>(j);
            MainGridClipboardBeforePasteCell(c, r);
            doc->setcell(c, r, rows[i][j]);
            MainGridClipboardAfterPasteCell(c, r, rows[i][j]);
        }
    }
    MainGridClipboardPaste();
}

void TmainForm::MainGridClipboardBeforePasteCell(int col, int row) {
    (void)col;
    (void)row;
    maingrid()->endediting();
    if (!pasting) {
        doc->beginupdate();
        pasting = true;
    }
}

void TmainForm::MainGridClipboardAfterPasteCell(int col, int row, const QString& value) {
    // The pasted row and column get their missing attributes.
    if (row >= FIXEDROWS) {
        if (doc->cell(1, row).isEmpty())
            doc->setcell(1, row, QStringLiteral("Black"));
        if (doc->cell(2, row).isEmpty())
            doc->setcell(2, row, QStringLiteral("Dot"));
        if (doc->cell(3, row).isEmpty())
            doc->setcell(3, row, QString::number(row - 2));
    }
    if (col >= FIXEDCOLS) {
        if (doc->cell(col, 1).isEmpty())
            doc->setcell(col, 1, QStringLiteral("-"));
        if (doc->cell(col, 2).isEmpty())
            doc->setcell(col, 2, QString::number(col));
    }
    if (row == 1 && col >= FIXEDCOLS)
        doc->settypepicture(col, typepicturename(value));
    if (col == 1 && row >= FIXEDROWS) {
        uint32_t argb = clBlack;
        if (!parsecolor(doc->cell(1, row), argb)) {
            doc->setcell(1, row, QStringLiteral("Black"));
            argb = clBlack;
        }
        doc->setrowswatch(row, argb);
    }
}

void TmainForm::MainGridClipboardPaste() {
    doc->undosave(false);
    doc->endupdate();
    pasting = false;
    doc->dirtyflag = true;
}

void TmainForm::selectallButtonClick() {
    TmainGrid* g = maingrid();
    g->setfocusedcell(1, 1);
    g->setselectionmode(TselectionMode::CellRange);
    g->selectrange(1, 1, doc->colcount() - 1, doc->rowcount() - 1);
    g->scrolltofirst(1, 1);
}
