#include "platform/xlswriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QByteArray>
#include <QHash>
#include <QIODevice>
#include <QtEndian>

namespace {

// ---- little-endian byte building -------------------------------------------------------------

void u8(QByteArray& b, uint8_t v) { b.append(static_cast<char>(v)); }
void u16(QByteArray& b, uint16_t v) {
    const uint16_t le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 2);
}
void u32(QByteArray& b, uint32_t v) {
    const uint32_t le = qToLittleEndian(v);
    b.append(reinterpret_cast<const char*>(&le), 4);
}
void f64(QByteArray& b, double v) {
    uint64_t bits = 0;
    std::memcpy(&bits, &v, 8);
    const uint64_t le = qToLittleEndian(bits);
    b.append(reinterpret_cast<const char*>(&le), 8);
}
void put16(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian(v, b.data() + at); }
void put32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian(v, b.data() + at); }
void utf16(QByteArray& b, QStringView s) {
    for (const QChar c : s)
        u16(b, c.unicode());
}

// ---- BIFF8 records -------------------------------------------------------------------------------

constexpr qsizetype maxrecorddata = 8224;
constexpr uint16_t cellxf = 15; // the one cell format: General, default font

enum : uint16_t {
    rBOF = 0x0809,
    rEOF = 0x000A,
    rCODEPAGE = 0x0042,
    rWINDOWPROTECT = 0x0019,
    rPROTECT = 0x0012,
    rPASSWORD = 0x0013,
    rWINDOW1 = 0x003D,
    rBACKUP = 0x0040,
    rHIDEOBJ = 0x008D,
    rDATEMODE = 0x0022,
    rPRECISION = 0x000E,
    rBOOKBOOL = 0x00DA,
    rFONT = 0x0031,
    rXF = 0x00E0,
    rSTYLE = 0x0293,
    rBOUNDSHEET = 0x0085,
    rCOUNTRY = 0x008C,
    rSST = 0x00FC,
    rCONTINUE = 0x003C,
    rEXTSST = 0x00FF,
    rINDEX = 0x020B,
    rCALCMODE = 0x000D,
    rCALCCOUNT = 0x000C,
    rREFMODE = 0x000F,
    rITERATION = 0x0011,
    rDELTA = 0x0010,
    rSAVERECALC = 0x005F,
    rPRINTHEADERS = 0x002A,
    rPRINTGRIDLINES = 0x002B,
    rGRIDSET = 0x0082,
    rGUTS = 0x0080,
    rDEFAULTROWHEIGHT = 0x0225,
    rWSBOOL = 0x0081,
    rDEFCOLWIDTH = 0x0055,
    rDIMENSIONS = 0x0200,
    rROW = 0x0208,
    rNUMBER = 0x0203,
    rLABELSST = 0x00FD,
    rDBCELL = 0x00D7,
    rWINDOW2 = 0x023E,
};

// Starts a record and returns its position; endrecord writes its length.
qsizetype beginrecord(QByteArray& b, uint16_t type) {
    const qsizetype at = b.size();
    u16(b, type);
    u16(b, 0);
    return at;
}
void endrecord(QByteArray& b, qsizetype at) { put16(b, at + 2, static_cast<uint16_t>(b.size() - at - 4)); }

void record(QByteArray& b, uint16_t type, std::initializer_list<uint16_t> words) {
    const qsizetype at = beginrecord(b, type);
    for (uint16_t w : words)
        u16(b, w);
    endrecord(b, at);
}

void bof(QByteArray& b, uint16_t kind) {
    const qsizetype at = beginrecord(b, rBOF);
    u16(b, 0x0600);     // BIFF8
    u16(b, kind);       // 0x0005 workbook globals, 0x0010 worksheet
    u16(b, 0x0DBB);     // build
    u16(b, 0x07CC);     // year
    u32(b, 0x000000C1); // history flags
    u32(b, 0x00000106); // lowest version that may read the file
    endrecord(b, at);
}

void font(QByteArray& b, uint16_t weight) {
    const qsizetype at = beginrecord(b, rFONT);
    u16(b, 200);    // height: 10 points in twentieths
    u16(b, 0);      // attributes
    u16(b, 0x7FFF); // colour: window text
    u16(b, weight); // 400 normal, 700 bold
    u16(b, 0);      // escapement
    u8(b, 0);       // underline
    u8(b, 0);       // family
    u8(b, 0);       // character set
    u8(b, 0);
    const QString name = QStringLiteral("Arial");
    u8(b, static_cast<uint8_t>(name.size()));
    u8(b, 1); // UTF-16 characters
    utf16(b, name);
    endrecord(b, at);
}

// A cell format record: style formats (parent 0xFFF) or the one cell format below the Normal style.
void xf(QByteArray& b, uint16_t fontindex, bool style, uint8_t used) {
    const qsizetype at = beginrecord(b, rXF);
    u16(b, fontindex);
    u16(b, 0);                       // number format: General
    u16(b, style ? 0xFFF5 : 0x0001); // style XF with parent 0xFFF / locked cell XF with parent 0
    u8(b, 0x20);                     // aligned at the bottom
    u8(b, 0);                        // rotation
    u8(b, 0);                        // indent, shrink, reading order
    u8(b, used);                     // which attribute groups this format sets
    u32(b, 0);                       // borders
    u32(b, 0);                       // border colours, fill pattern
    u16(b, 0x20C0);                  // pattern colours: system window colours
    endrecord(b, at);
}

// The shared string table with its CONTINUE records: a string's length and flags never split, its
// characters split at a character and go on after a new flags byte. Returns the EXTSST buckets.
struct Tsstbucket {
    uint32_t streampos;
    uint16_t recordoffset;
};
std::vector<Tsstbucket> sst(QByteArray& b, const std::vector<QString>& strings, uint32_t references,
                            uint16_t perbucket) {
    std::vector<Tsstbucket> buckets;
    qsizetype rec = beginrecord(b, rSST);
    u32(b, references);
    u32(b, static_cast<uint32_t>(strings.size()));
    const auto room = [&] { return maxrecorddata - (b.size() - rec - 4); };
    const auto newcontinue = [&] {
        endrecord(b, rec);
        rec = beginrecord(b, rCONTINUE);
    };
    for (size_t i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        if (room() < 3 + (s.isEmpty() ? 0 : 2))
            newcontinue();
        if (i % perbucket == 0)
            buckets.push_back({static_cast<uint32_t>(b.size()), static_cast<uint16_t>(b.size() - rec)});
        u16(b, static_cast<uint16_t>(s.size()));
        u8(b, 1);
        qsizetype done = 0;
        while (done < s.size()) {
            qsizetype fits = room() / 2;
            if (fits == 0) {
                newcontinue();
                u8(b, 1);
                continue;
            }
            fits = std::min(fits, s.size() - done);
            utf16(b, QStringView(s).mid(done, fits));
            done += fits;
        }
    }
    endrecord(b, rec);
    return buckets;
}

struct Tsheetcell {
    int col;
    bool isnumber;
    double number;
    uint32_t sstindex;
};

// ---- OLE2 compound file --------------------------------------------------------------------------

constexpr uint32_t sectorsize = 512;
constexpr uint32_t FREESECT = 0xFFFFFFFF, ENDOFCHAIN = 0xFFFFFFFE, FATSECT = 0xFFFFFFFD, DIFSECT = 0xFFFFFFFC;
constexpr uint32_t NOSTREAM = 0xFFFFFFFF;

void direntry(QByteArray& b, const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    const qsizetype at = b.size();
    utf16(b, name);
    b.append(QByteArray(64 - name.size() * 2, '\0'));
    u16(b, static_cast<uint16_t>(name.isEmpty() ? 0 : (name.size() + 1) * 2));
    u8(b, type);
    u8(b, 1); // black
    u32(b, NOSTREAM);
    u32(b, NOSTREAM);
    u32(b, child);
    b.append(QByteArray(16 + 4 + 8 + 8, '\0')); // class id, state bits, creation and change times
    u32(b, start);
    u32(b, size);
    u32(b, 0);
    Q_ASSERT(b.size() - at == 128);
}

// Writes stream as the compound file's only stream "Workbook" (at least 4096 bytes, so it lives in
// regular sectors and no mini stream is needed).
bool writecompound(QIODevice& out, QByteArray& stream) {
    if (stream.size() < 4096)
        stream.append(QByteArray(4096 - stream.size(), '\0'));
    const uint32_t datasectors = static_cast<uint32_t>((stream.size() + sectorsize - 1) / sectorsize);
    stream.append(QByteArray(datasectors * sectorsize - stream.size(), '\0'));
    const uint32_t dirsector = datasectors;
    // FAT sectors (128 entries each) cover every sector, themselves and the DIFAT sectors included;
    // the header lists 109 FAT sectors, each DIFAT sector 127 more.
    uint32_t fatsectors = 0, difatsectors = 0;
    for (;;) {
        const uint32_t total = datasectors + 1 + fatsectors + difatsectors;
        const uint32_t needfat = (total + 127) / 128;
        const uint32_t needdifat = needfat > 109 ? (needfat - 109 + 126) / 127 : 0;
        if (needfat == fatsectors && needdifat == difatsectors)
            break;
        fatsectors = needfat;
        difatsectors = needdifat;
    }
    const uint32_t firstfat = dirsector + 1;
    const uint32_t firstdifat = firstfat + fatsectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    u16(header, 0x003E);
    u16(header, 0x0003);
    u16(header, 0xFFFE);
    u16(header, 9); // 512-byte sectors
    u16(header, 6); // 64-byte mini sectors
    header.append(QByteArray(6, '\0'));
    u32(header, 0); // directory sectors (always 0 in version 3)
    u32(header, fatsectors);
    u32(header, dirsector);
    u32(header, 0);
    u32(header, 4096); // mini stream cutoff
    u32(header, ENDOFCHAIN);
    u32(header, 0);
    u32(header, difatsectors ? firstdifat : ENDOFCHAIN);
    u32(header, difatsectors);
    for (uint32_t i = 0; i < 109; ++i)
        u32(header, i < fatsectors ? firstfat + i : FREESECT);

    QByteArray directory;
    direntry(directory, QStringLiteral("Root Entry"), 5, 1, ENDOFCHAIN, 0);
    direntry(directory, QStringLiteral("Workbook"), 2, NOSTREAM, 0, static_cast<uint32_t>(stream.size()));
    direntry(directory, QString(), 0, NOSTREAM, 0, 0);
    direntry(directory, QString(), 0, NOSTREAM, 0, 0);

    QByteArray fat;
    fat.reserve(fatsectors * sectorsize);
    for (uint32_t i = 0; i < datasectors; ++i)
        u32(fat, i + 1 < datasectors ? i + 1 : ENDOFCHAIN);
    u32(fat, ENDOFCHAIN); // directory
    for (uint32_t i = 0; i < fatsectors; ++i)
        u32(fat, FATSECT);
    for (uint32_t i = 0; i < difatsectors; ++i)
        u32(fat, DIFSECT);
    while (fat.size() < static_cast<qsizetype>(fatsectors * sectorsize))
        u32(fat, FREESECT);

    QByteArray difat;
    for (uint32_t d = 0; d < difatsectors; ++d) {
        for (uint32_t i = 0; i < 127; ++i) {
            const uint32_t k = 109 + d * 127 + i;
            u32(difat, k < fatsectors ? firstfat + k : FREESECT);
        }
        u32(difat, d + 1 < difatsectors ? firstdifat + d + 1 : ENDOFCHAIN);
    }
    return out.write(header) == header.size() && out.write(stream) == stream.size() &&
           out.write(directory) == directory.size() && out.write(fat) == fat.size() && out.write(difat) == difat.size();
}

} // namespace

bool writexlsworkbook(QIODevice& out, int rows, int cols, const Txlscells& cell, QString& error) {
    if (rows < 0 || cols < 0 || rows > XLSMAXROWS || cols > XLSMAXCOLS) {
        error = QStringLiteral("An Excel workbook holds at most %1 rows and %2 columns; the grid has %3 rows and %4 "
                               "columns to write")
                    .arg(XLSMAXROWS)
                    .arg(XLSMAXCOLS)
                    .arg(rows)
                    .arg(cols);
        return false;
    }
    // The sheet's cell table, built before the globals (which hold the shared strings) and placed
    // after them; stream positions inside it are relative until the globals' size is known.
    std::vector<QString> strings;
    QHash<QString, uint32_t> stringindex;
    uint32_t references = 0;
    QByteArray sheet;
    int firstrow = -1, lastrow = -1, firstcol = cols, lastcol = -1;
    std::vector<std::vector<Tsheetcell>> block;
    std::vector<int> blockrows;
    std::vector<qsizetype> dbcells; // relative positions

    bof(sheet, 0x0010);
    const qsizetype index = beginrecord(sheet, rINDEX); // filled in at the end
    record(sheet, rCALCMODE, {1});
    record(sheet, rCALCCOUNT, {100});
    record(sheet, rREFMODE, {1});
    record(sheet, rITERATION, {0});
    {
        const qsizetype at = beginrecord(sheet, rDELTA);
        f64(sheet, 0.001);
        endrecord(sheet, at);
    }
    record(sheet, rSAVERECALC, {1});
    record(sheet, rPRINTHEADERS, {0});
    record(sheet, rPRINTGRIDLINES, {0});
    record(sheet, rGRIDSET, {1});
    record(sheet, rGUTS, {0, 0, 0, 0});
    record(sheet, rDEFAULTROWHEIGHT, {0, 255});
    record(sheet, rWSBOOL, {0x04C1});
    const qsizetype defcolwidth = sheet.size();
    record(sheet, rDEFCOLWIDTH, {8});
    const qsizetype dimensions = beginrecord(sheet, rDIMENSIONS);
    sheet.append(QByteArray(14, '\0'));
    endrecord(sheet, dimensions);

    // Cells by blocks of 32 rows from the first row that holds any: the ROW records of the block,
    // its cells, and a DBCELL that points back to them.
    const auto flush = [&] {
        if (blockrows.empty())
            return;
        const qsizetype firstrowrecord = sheet.size();
        for (size_t i = 0; i < blockrows.size(); ++i) {
            const std::vector<Tsheetcell>& cells = block[i];
            const qsizetype at = beginrecord(sheet, rROW);
            u16(sheet, static_cast<uint16_t>(blockrows[i]));
            u16(sheet, static_cast<uint16_t>(cells.empty() ? 0 : cells.front().col));
            u16(sheet, static_cast<uint16_t>(cells.empty() ? 0 : cells.back().col + 1));
            u16(sheet, 255); // height in twips, default
            u16(sheet, 0);
            u16(sheet, 0);
            u32(sheet, 0x00000100u | (uint32_t{cellxf} << 16));
            endrecord(sheet, at);
        }
        std::vector<qsizetype> rowstarts;
        for (size_t i = 0; i < blockrows.size(); ++i) {
            rowstarts.push_back(sheet.size());
            const uint16_t r = static_cast<uint16_t>(blockrows[i]);
            for (const Tsheetcell& c : block[i]) {
                const qsizetype at = beginrecord(sheet, c.isnumber ? rNUMBER : rLABELSST);
                u16(sheet, r);
                u16(sheet, static_cast<uint16_t>(c.col));
                u16(sheet, cellxf);
                if (c.isnumber)
                    f64(sheet, c.number);
                else
                    u32(sheet, c.sstindex);
                endrecord(sheet, at);
            }
        }
        const qsizetype db = beginrecord(sheet, rDBCELL);
        dbcells.push_back(db);
        u32(sheet, static_cast<uint32_t>(db - firstrowrecord));
        qsizetype from = firstrowrecord + 20; // the second ROW record's position
        for (qsizetype start : rowstarts) {
            u16(sheet, static_cast<uint16_t>(start - from));
            from = start;
        }
        endrecord(sheet, db);
        blockrows.clear();
        block.clear();
    };

    // Rows between the first and the last that hold cells get a ROW record each (empty ones too),
    // so every block of the sheet's row range has one.
    int blockstart = -1;
    const auto addrow = [&](int r, std::vector<Tsheetcell>&& cells) {
        if (blockstart < 0)
            blockstart = r;
        while (r - blockstart >= 32) {
            flush();
            blockstart += 32;
        }
        blockrows.push_back(r);
        block.push_back(std::move(cells));
    };
    std::vector<Tsheetcell> rowcells;
    int pendingfrom = -1; // first of the empty rows since the last row with cells
    for (int r = 0; r < rows; ++r) {
        rowcells.clear();
        for (int c = 0; c < cols; ++c) {
            const Txlsvalue v = cell(r, c);
            if (v.isnumber) {
                rowcells.push_back({c, true, v.number, 0});
                continue;
            }
            if (v.text.isEmpty())
                continue;
            if (v.text.size() > XLSMAXTEXT) {
                error =
                    QStringLiteral("The cell in row %1, column %2 holds %3 characters; an Excel cell holds at most %4")
                        .arg(r + 1)
                        .arg(c + 1)
                        .arg(v.text.size())
                        .arg(XLSMAXTEXT);
                return false;
            }
            ++references;
            const QString text = v.text.toString();
            auto it = stringindex.find(text);
            if (it == stringindex.end()) {
                it = stringindex.insert(text, static_cast<uint32_t>(strings.size()));
                strings.push_back(text);
            }
            rowcells.push_back({c, false, 0, it.value()});
        }
        if (rowcells.empty()) {
            if (firstrow >= 0 && pendingfrom < 0)
                pendingfrom = r;
            continue;
        }
        if (firstrow < 0)
            firstrow = r;
        if (pendingfrom >= 0)
            for (int e = pendingfrom; e < r; ++e)
                addrow(e, {});
        pendingfrom = -1;
        lastrow = r;
        firstcol = std::min(firstcol, rowcells.front().col);
        lastcol = std::max(lastcol, rowcells.back().col);
        addrow(r, std::vector<Tsheetcell>(rowcells));
    }
    flush();
    record(sheet, rWINDOW2, {0x06B6, 0, 0, 64, 0, 0, 0, 0, 0});
    record(sheet, rEOF, {});

    const bool empty = lastrow < 0;
    put32(sheet, dimensions + 4, empty ? 0 : static_cast<uint32_t>(firstrow));
    put32(sheet, dimensions + 8, empty ? 0 : static_cast<uint32_t>(lastrow + 1));
    put16(sheet, dimensions + 12, empty ? 0 : static_cast<uint16_t>(firstcol));
    put16(sheet, dimensions + 14, empty ? 0 : static_cast<uint16_t>(lastcol + 1));

    // ---- workbook globals ----
    QByteArray book;
    bof(book, 0x0005);
    record(book, rCODEPAGE, {1200});
    record(book, rWINDOWPROTECT, {0});
    record(book, rPROTECT, {0});
    record(book, rPASSWORD, {0});
    record(book, rWINDOW1, {0x0168, 0x001E, 0x4A38, 0x2B5C, 0x0038, 0, 0, 1, 0x0258});
    record(book, rBACKUP, {0});
    record(book, rHIDEOBJ, {0});
    record(book, rDATEMODE, {0});
    record(book, rPRECISION, {1});
    record(book, rBOOKBOOL, {0});
    // Fonts 0 to 3 and 5 (BIFF has no font index 4).
    for (uint16_t weight : {400, 700, 400, 700, 400})
        font(book, weight);
    xf(book, 0, true, 0x00);
    for (int i = 1; i < 15; ++i)
        xf(book, i <= 2 ? 1 : (i <= 4 ? 2 : 0), true, 0xF4);
    xf(book, 0, false, 0x00);
    {
        const qsizetype at = beginrecord(book, rSTYLE);
        u16(book, 0x8000); // built-in style of XF 0
        u8(book, 0);       // Normal
        u8(book, 0xFF);
        endrecord(book, at);
    }
    const qsizetype boundsheet = beginrecord(book, rBOUNDSHEET);
    u32(book, 0); // position of the sheet's BOF, filled in below
    u8(book, 0);  // visible
    u8(book, 0);  // worksheet
    const QString sheetname = QStringLiteral("Sheet1");
    u8(book, static_cast<uint8_t>(sheetname.size()));
    u8(book, 0); // one byte per character
    book.append(sheetname.toLatin1());
    endrecord(book, boundsheet);
    record(book, rCOUNTRY, {1, 1});
    const uint16_t perbucket = static_cast<uint16_t>(std::max<size_t>(8, (strings.size() + 127) / 128));
    const std::vector<Tsstbucket> buckets = sst(book, strings, references, perbucket);
    {
        const qsizetype at = beginrecord(book, rEXTSST);
        u16(book, perbucket);
        for (const Tsstbucket& k : buckets) {
            u32(book, k.streampos);
            u16(book, k.recordoffset);
            u16(book, 0);
        }
        endrecord(book, at);
    }
    record(book, rEOF, {});

    // ---- positions, now that the globals' size is known ----
    const uint32_t sheetstart = static_cast<uint32_t>(book.size());
    put32(book, boundsheet + 4, sheetstart);
    QByteArray indexdata;
    u32(indexdata, 0);
    u32(indexdata, empty ? 0 : static_cast<uint32_t>(firstrow));
    u32(indexdata, empty ? 0 : static_cast<uint32_t>(lastrow + 1));
    u32(indexdata, sheetstart + static_cast<uint32_t>(defcolwidth));
    indexdata.append(QByteArray(static_cast<qsizetype>(dbcells.size()) * 4, '\0'));
    // The INDEX record grows by its entries, which moves everything after it: add that shift.
    const uint32_t shift = static_cast<uint32_t>(indexdata.size());
    for (qsizetype i = 0; i < static_cast<qsizetype>(dbcells.size()); ++i)
        put32(indexdata, 16 + i * 4, sheetstart + shift + static_cast<uint32_t>(dbcells[static_cast<size_t>(i)]));
    put32(indexdata, 12, sheetstart + shift + static_cast<uint32_t>(defcolwidth));
    sheet.insert(index + 4, indexdata);
    put16(sheet, index + 2, static_cast<uint16_t>(indexdata.size()));

    book.append(sheet);
    sheet.clear();
    return writecompound(out, book);
}
