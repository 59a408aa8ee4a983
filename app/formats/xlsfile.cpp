#include "app/formats/xlsfile.h"

#include <algorithm>
#include <memory>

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

[[noreturn]] void notworkbook(const QString& FileName, int code) {
    const QString name = QFile(FileName).fileName();
    switch (code) {
    case FREEXL_INSUFFICIENT_MEMORY:
        throw Tfileerror(QStringLiteral("Not enough memory to open the file"));
    default:
        throw Tfileerror(QStringLiteral("The file %1 is not a readable Excel workbook (error %2)").arg(name).arg(code));
    }
}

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

void readxls(Tdocument& grid, const QString& FileName, const Timportlayout& layout) {
    const int c0 = std::clamp(layout.startcol, 1, FIXEDCOLS);
    const int r0 = std::clamp(layout.startrow, 1, FIXEDROWS);
    const void* raw = nullptr;
    const int opened = freexl_open(QFile::encodeName(FileName).constData(), &raw);
    Tfreexlhandle handle(raw);
    if (opened != FREEXL_OK)
        notworkbook(FileName, opened);
    unsigned int password = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_PASSWORD, &password) == FREEXL_OK && password == FREEXL_BIFF_OBFUSCATED)
        throw Tfileerror(QStringLiteral("The workbook is protected by a password and cannot be read"));
    unsigned int sheets = 0;
    if (freexl_get_info(raw, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
        throw Tfileerror(QStringLiteral("The workbook holds no worksheet"));
    unsigned int sheetrows = 0;
    unsigned short sheetcols = 0;
    int code = freexl_select_active_worksheet(raw, 0);
    if (code == FREEXL_OK)
        code = freexl_worksheet_dimensions(raw, &sheetrows, &sheetcols);
    if (code != FREEXL_OK)
        notworkbook(FileName, code);

    const int oldrows = grid.rowcount(), oldcols = grid.colcount();
    const int64_t rows = std::max<int64_t>(oldrows, int64_t{r0} + sheetrows);
    const int64_t cols = std::max<int64_t>(oldcols, int64_t{c0} + sheetcols);
    checkgridsize(rows, cols);
    grid.beginupdate();
    grid.setcolcount(static_cast<int>(cols));
    grid.setrowcount(static_cast<int>(rows));
    for (int c = oldcols; c < cols; ++c) {
        if (c < FIXEDCOLS)
            continue;
        grid.setcell(c, 1, QStringLiteral("-"));
        grid.setcell(c, 2, QString::number(c - 3));
    }
    for (int r = std::max(oldrows, FIXEDROWS); r < rows; ++r) {
        const QString number = QString::number(r - 2);
        grid.setcell(0, r, number);
        grid.setcell(1, r, QStringLiteral("Black"));
        grid.setcell(2, r, QStringLiteral("Dot"));
        grid.setcell(3, r, number);
    }
    FreeXL_CellValue value;
    for (unsigned int r = 0; r < sheetrows; ++r)
        for (unsigned short c = 0; c < sheetcols; ++c) {
            code = freexl_get_cell_value(raw, r, c, &value);
            if (code != FREEXL_OK) {
                grid.endupdate();
                notworkbook(FileName, code);
            }
            if (value.type != FREEXL_CELL_NULL)
                grid.setcell(c0 + c, r0 + static_cast<int>(r), cellvalue(value));
        }
    grid.endupdate();
    grid.fixgrid();
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c)
        grid.settypepicturefortype(c, grid.cell(c, 1));
}

bool writexls(QIODevice& out, const Tdocument& grid, const Timportlayout& start, QString& error) {
    const int r0 = std::clamp(start.startrow, 0, grid.rowcount());
    const int c0 = std::clamp(start.startcol, 0, grid.colcount());
    QString normalised;
    return writexlsworkbook(
        out, grid.rowcount() - r0, grid.colcount() - c0,
        [&](int row, int col) {
            Txlsvalue v;
            const QString& text = grid.cell(c0 + col, r0 + row);
            v.isnumber = parsedecimal(text, v.number);
            v.text = text;
            return v;
        },
        error);
}
