/*
 * Imports the first worksheet of an Excel workbook into the grid and exports the grid as a
 * workbook. For an import, receivesheet forks a child in which sendsheet runs freexl and sends a
 * header and the non-empty cells through a pipe. The parent drains the pipe, waits for the child,
 * and checks the bytes while unpacking them. readxls turns a bad status into a Tfileerror and
 * touches the grid only after the status and size checks have passed. The export lets the workbook
 * writer ask for one cell at a time.
 */
#include "app/formats/xlsfile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>

#include <freexl.h>

#include "app/document.h"
#include "platform/numberformat.h"
#include "platform/xlswriter.h"

namespace {

struct Tfreexlclose {
    void operator()(const void* handle) const { freexl_close(handle); }
};
using Tfreexlhandle = std::unique_ptr<const void, Tfreexlclose>;

// Does not return, so readxls can end its switch with it and go on only when the status is xlsok.
[[noreturn]] void notworkbook(const QString& FileName, int code) {
    const QString name = QFile(FileName).fileName();
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        throw Tfileerror(QStringLiteral("Not enough memory to open the file"));
    default:
        throw Tfileerror(QStringLiteral("The file %1 is not a readable Excel workbook (error %2)").arg(name).arg(code));
    }
}

// Runs in the reading process. Integers pass through double, which holds each 32-bit value
// exactly; a null text or a type not listed gives an empty string.
QString cellvalue(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return formatg(static_cast<double>(v.value.int_value), 15);
    case FREEXL_CELL_DOUBLE:
        return formatg(v.value.double_value, 15);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return {};
    }
}

} // namespace

namespace {

// What the reading process hands back: a status, then the sheet's size and its cells.
// xlslost: the reading process ended without handing back a whole answer (it crashed on the file).
enum Txlsstatus : int32_t { xlsok = 0, xlsfailed = 1, xlspassword = 2, xlsnosheet = 3, xlslost = 4 };

struct Txlscell {
    uint32_t row;
    uint16_t col;
    QByteArray text; // UTF-8
};

struct Txlssheet {
    // code carries freexl's error number when status is xlsfailed and is otherwise 0.
    int32_t status = xlsfailed, code = 0;
    uint32_t rows = 0;
    uint16_t cols = 0;
    std::vector<Txlscell> cells;
};

// write may take only part of the data, so the loop goes on from the first unsent byte. An
// interrupted call is repeated; a result of 0 counts as failure, which keeps the loop from
// spinning.
bool writeall(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// In the reading process: the first worksheet through freexl, written to fd as the status, the
// code, the size and then each cell (row, column, length, UTF-8 bytes).
bool sendsheet(const QByteArray& name, int fd) {
    // The cells are collected here and sent after the header, because the status is known only
    // when the last cell has been read.
    QByteArray out;
    // Values go out as raw bytes in the machine's own order, since both ends are the same program.
    // Their order and widths must match what receivesheet unpacks.
    const auto put = [&out](const auto& v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); };
    const auto finish = [&](int32_t status, int32_t code, uint32_t rows, uint16_t cols) {
        QByteArray head;
        head.append(reinterpret_cast<const char*>(&status), sizeof status);
        head.append(reinterpret_cast<const char*>(&code), sizeof code);
        head.append(reinterpret_cast<const char*>(&rows), sizeof rows);
        head.append(reinterpret_cast<const char*>(&cols), sizeof cols);
        return writeall(fd, head.constData(), static_cast<size_t>(head.size())) &&
               writeall(fd, out.constData(), static_cast<size_t>(out.size()));
    };
    const void* raw = nullptr;
    const int opened = freexl_open(name.constData(), &raw);
    // Owns the handle before the result of opening is checked, so each return below closes it; a
    // null handle is never passed to freexl_close.
    Tfreexlhandle handle(raw);
    if (opened != FREEXL_OK)
        return finish(xlsfailed, opened, 0, 0);
    unsigned int password = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        return finish(xlspassword, 0, 0, 0);
    unsigned int sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        return finish(xlsnosheet, 0, 0, 0);
    unsigned int sheetrows = 0;
    unsigned short sheetcols = 0;
    int code = freexl_select_active_worksheet(raw, 0);
    if (code == FREEXL_OK)
        code = freexl_worksheet_dimensions(raw, &sheetrows, &sheetcols);
    if (code != FREEXL_OK)
        return finish(xlsfailed, code, 0, 0);
    FreeXL_CellValue value;
    for (unsigned int r = 0; r < sheetrows; ++r)
        for (unsigned short c = 0; c < sheetcols; ++c) {
            code = freexl_get_cell_value(raw, r, c, &value);
            if (code != FREEXL_OK) {
                // Drops the cells gathered so far, so that a failed answer is a header alone.
                out.clear();
                return finish(xlsfailed, code, 0, 0);
            }
            // Left out of the answer, which is why the grid keeps its own text in such places.
            if (value.type == FREEXL_CELL_NULL)
                continue;
            const QByteArray text = cellvalue(value).toUtf8();
            // Row 5, column 2 with the text "12" takes 4 + 2 + 4 + 2 = 12 bytes.
            const uint32_t row = r, length = static_cast<uint32_t>(text.size());
            const uint16_t col = c;
            put(row);
            put(col);
            put(length);
            out += text;
        }
    return finish(xlsok, 0, sheetrows, sheetcols);
}

// Reads the first worksheet in a process of its own: a damaged file cannot harm this one through
// the library (the reading process ends, and the file counts as unreadable).
Txlssheet receivesheet(const QString& FileName) {
    Txlssheet sheet;
    const QByteArray name = QFile::encodeName(FileName);
    int fds[2];
    // O_CLOEXEC closes both ends in any program this process executes; a write end left open there
    // would keep the reading loop below from seeing the end of the data.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Tfileerror(
            QStringLiteral("Cannot read %1: %2").arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Tfileerror(
            QStringLiteral("Cannot read %1: %2").arg(FileName, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        if (xlsreadinghook)
            xlsreadinghook();
        // _exit ends the child without running the exit handlers or flushing the stdio buffers it
        // inherited from the parent. The exit code tells the parent whether the whole answer was
        // written.
        const bool sent = sendsheet(name, fds[1]);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    // The parent's copy of the write end had to be closed first: read returns 0 only when no
    // process holds that end open.
    std::vector<char> in;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        in.insert(in.end(), buffer, buffer + n);
    }
    ::close(fds[0]);
    // Waiting comes after the pipe is drained. A child with more data than the pipe holds blocks
    // in write, and a parent already waiting for it would wait forever.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal has not exited in this sense, so its bytes are discarded even if
    // a full header arrived.
    const bool ended = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The size of the header: status, code, rows and columns.
    constexpr qsizetype head = 4 + 4 + 4 + 2;
    const auto size = static_cast<qsizetype>(in.size());
    if (!ended || size < head) {
        sheet.status = xlslost;
        return sheet;
    }
    qsizetype at = 0;
    // Copies with memcpy because the packed values need not be aligned. It returns false, moving
    // nothing, when too few bytes remain; the four header reads cannot fail after the size check
    // above.
    const auto get = [&](auto& v) {
        if (size - at < static_cast<qsizetype>(sizeof v))
            return false;
        std::memcpy(&v, in.data() + at, sizeof v);
        at += static_cast<qsizetype>(sizeof v);
        return true;
    };
    get(sheet.status);
    get(sheet.code);
    get(sheet.rows);
    get(sheet.cols);
    while (at < size) {
        Txlscell cell;
        uint32_t length = 0;
        // The length is compared with the bytes left rather than added to at, and row and column
        // must lie inside the announced size, because readxls sizes the grid from that alone. One
        // bad cell makes the whole answer count as lost.
        if (!get(cell.row) || !get(cell.col) || !get(length) || size - at < static_cast<qsizetype>(length) ||
            cell.row >= sheet.rows || cell.col >= sheet.cols) {
            sheet.status = xlslost;
            sheet.code = 0;
            sheet.cells.clear();
            return sheet;
        }
        cell.text = QByteArray(in.data() + at, static_cast<qsizetype>(length));
        at += length;
        sheet.cells.push_back(std::move(cell));
    }
    return sheet;
}

} // namespace

// Null means no hook. It is called after the fork, so ordinary memory it changes stays changed
// only in the reading process.
void (*xlsreadinghook)() = nullptr;

void readxls(Tdocument& grid, const QString& FileName, const Timportlayout& layout) {
    // A start cell of 0 moves to 1, and one beyond the fixed part moves back to the first data row
    // or column.
    const int c0 = std::clamp(layout.startcol, 1, FIXEDCOLS);
    const int r0 = std::clamp(layout.startrow, 1, FIXEDROWS);
    const Txlssheet sheet = receivesheet(FileName);
    switch (sheet.status) {
    case xlsok:
        break;
    case xlspassword:
        throw Tfileerror(QStringLiteral("The workbook is protected by a password and cannot be read"));
    case xlsnosheet:
        throw Tfileerror(QStringLiteral("The workbook holds no worksheet"));
    case xlslost:
        throw Tfileerror(QStringLiteral("The file %1 could not be read. The workbook may be damaged")
                             .arg(QFile(FileName).fileName()));
    default:
        notworkbook(FileName, sheet.code);
    }
    const unsigned int sheetrows = sheet.rows;
    const unsigned short sheetcols = sheet.cols;

    const int oldrows = grid.rowcount(), oldcols = grid.colcount();
    // The grid never shrinks: with r0 = 3, a sheet of 10 rows needs 13, and a grid of 20 rows
    // keeps its 20.
    const int64_t rows = std::max<int64_t>(oldrows, int64_t{r0} + sheetrows);
    const int64_t cols = std::max<int64_t>(oldcols, int64_t{c0} + sheetcols);
    // The limits count what the sheet needs, not the grid's present size.
    checkgridsize(int64_t{r0} + sheetrows, int64_t{c0} + sheetcols);
    grid.beginupdate();
    grid.setcolcount(static_cast<int>(cols));
    grid.setrowcount(static_cast<int>(rows));
    for (int c = oldcols; c < cols; ++c) {
        // Only data columns get the default type and a number as name; column 4 is named "1".
        if (c < FIXEDCOLS)
            continue;
        grid.setcell(c, 1, QStringLiteral("-"));
        grid.setcell(c, 2, QString::number(c - 3));
    }
    // New data rows get their number, colour, symbol and name; row 3 is numbered "1".
    for (int r = std::max(oldrows, FIXEDROWS); r < rows; ++r) {
        const QString number = QString::number(r - 2);
        grid.setcell(0, r, number);
        grid.setcell(1, r, QStringLiteral("Black"));
        grid.setcell(2, r, QStringLiteral("Dot"));
        grid.setcell(3, r, number);
    }
    // Comes after the defaults, so that a sheet starting in the fixed rows or columns replaces
    // them with its own values.
    for (const Txlscell& cell : sheet.cells)
        grid.setcell(c0 + cell.col, r0 + static_cast<int>(cell.row), QString::fromUtf8(cell.text));
    grid.endupdate();
    grid.fixgrid();
    // Covers old columns as well as new ones, since the import may have overwritten the types in
    // row 1.
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c)
        grid.settypepicturefortype(c, grid.cell(c, 1));
}

bool writexls(QIODevice& out, const Tdocument& grid, const Timportlayout& start, QString& error) {
    // The upper bound is the row count itself, so a start beyond the grid gives a height of 0
    // rather than a negative one.
    const int r0 = std::clamp(start.startrow, 0, grid.rowcount());
    const int c0 = std::clamp(start.startcol, 0, grid.colcount());
    // The text of the last cell asked for (the writer's view of it stays valid until the next).
    QString text;
    return writexlsworkbook(
        out, grid.rowcount() - r0, grid.colcount() - c0,
        [&](int row, int col) {
            Txlsvalue v;
            text = grid.cell(c0 + col, r0 + row);
            v.isnumber = parsedecimal(text, v.number);
            v.text = text;
            return v;
        },
        error);
}
