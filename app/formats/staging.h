// What a file reader fills: a staging document and the things that a file's tag lines carry. The
// main window takes all of it over only when the reader succeeded, so a failed read changes
// nothing of the open document.
#pragma once

#include <array>
#include <exception>
#include <optional>
#include <vector>

#include <QImage>
#include <QString>

#include "app/document.h"
#include "app/landint.h"
#include "app/stratchartmodel.h"

// Where an imported file's first field and first line go: start column 4 (only data), 3 (row
// names), 2 (symbols) or 1 (colours); start row 3 (only data), 2 (column names) or 1 (types).
// Also the cell from which Save as Excel writes the grid.
struct Timportlayout {
    int startcol = 3;
    int startrow = 2;
};

// The taxon dictionary of a BG datum file: codes and full names, entries in file order.
struct Tdictionary {
    static constexpr int32_t maxentries = 3000;
    std::vector<QString> codes, names;
};

struct Tstageddocument {
    // The current chart, whose settings a chart line starts from (nullptr: none).
    const Tstratchartmodel* currentchart = nullptr;

    // The grid, reset with initializeGrid before the reader runs.
    Tdocument grid;
    // Symbol images 1..8 that the file names (a name cleared when its picture could not be read).
    std::array<std::optional<QString>, 9> symbitmapnames;
    std::array<QImage, 9> symbitmaps;
    // Index of the decimals selector: 0 "-", k + 1 for k decimals.
    std::optional<int32_t> decimalindex;
    std::optional<Tlandmarkpolygons> landmarkpolygons;
    std::optional<Tstratchartmodel> chart;
    // Widths of grid columns by index (from column 4 on); columns not listed keep the default.
    std::vector<int32_t> colwidths;
    // The whole cell area was selected (a chart line was read).
    bool selectall = false;
    // The start cell of an Excel import, kept for Save as Excel.
    std::optional<Timportlayout> excelstart;
    // A message shown after the document was taken over (the data stay loaded).
    QString notice;
    // A warning and an information shown after it.
    QString warning, information;
    // The dictionary that the main window takes over (a BG datum file was read).
    std::optional<Tdictionary> dictionary;
};

// An error that stops a read; its text is shown and the open document stays as it was.
class Tfileerror : public std::exception {
public:
    explicit Tfileerror(QString text) : message(std::move(text)), utf8(message.toUtf8()) {}
    const char* what() const noexcept override { return utf8.constData(); }
    QString message;

private:
    QByteArray utf8;
};

// Limits of what a file may ask for before anything is allocated.
inline constexpr int64_t MAXFILEBYTES = 512LL * 1024 * 1024;
inline constexpr int32_t MAXGRIDROWS = 10'000'000;
inline constexpr int32_t MAXGRIDCOLS = 100'000;
inline constexpr int64_t MAXGRIDCELLS = 50'000'000;
inline constexpr int32_t MAXCOLWIDTH = 10'000;
inline constexpr int32_t MAXCHARTHEIGHT = 20'000;
inline constexpr int32_t MAXPANELWIDTH = 20'000;
inline constexpr int32_t MAXPANELS = 200;
inline constexpr double MAXFONTSIZE = 1000;
inline constexpr int64_t MAXIMAGEBYTES = 64LL * 1024 * 1024;
// The pixels that the eight symbol pictures of a native file may hold together (64 MB decoded).
inline constexpr int64_t MAXIMAGEPIXELS = 16'000'000;

// The grid limits that checkgridsize applies: MAXGRIDROWS, MAXGRIDCOLS and MAXGRIDCELLS, which
// tests lower to try the limits on small files.
struct Tgridlimits {
    int64_t rows = MAXGRIDROWS, cols = MAXGRIDCOLS, cells = MAXGRIDCELLS;
};
Tgridlimits& gridlimits();

// A Tfileerror when data that reach up to row rows - 1 and column cols - 1 exceed the limits: the
// grid's rows and columns, and the data cells (rows from 3, columns from 4) of that block. Readers
// pass what the data need, never the larger size of the reset grid (102 rows, 30 columns), so a
// file is refused only when its data are too large.
void checkgridsize(int64_t rows, int64_t cols);
// Checks rows x cols as checkgridsize does and gives the staged grid exactly that size.
void setstagedgridsize(Tdocument& grid, int64_t rows, int64_t cols);
// Checks what the data need (rows x cols) as checkgridsize does and makes the staged grid at least
// that large; a grid that is larger already (the reset grid) keeps its size.
void growstagedgrid(Tdocument& grid, int64_t rows, int64_t cols);

// Where count characters from index at end in text (at its end at the most): a character of two
// UTF-16 units counts as one and is never cut in half.
qsizetype afterchars(QStringView text, qsizetype at, qsizetype count);

// A token as a message quotes it: its first 40 characters, followed by "…" when it is longer.
QString shorttoken(QStringView token);

// A whole number in 32 bits (optional sign, decimal digits); any other text is a Tfileerror.
int32_t fileinteger(const QString& t);

// A grid update that ends when the guard goes, also when the reader filling the grid throws.
class Tgridupdate {
public:
    explicit Tgridupdate(Tdocument& g) : grid(g) { grid.beginupdate(); }
    ~Tgridupdate() { grid.endupdate(); }
    Tgridupdate(const Tgridupdate&) = delete;
    Tgridupdate& operator=(const Tgridupdate&) = delete;

private:
    Tdocument& grid;
};

// A staged grid that grows while a reader places cells: what the data need is checked against the
// limits first, and the grid's storage grows by doubling, so a file widening it one column at a time
// does not copy every row each time. finish() gives the grid its exact size.
class Tgrowinggrid {
public:
    explicit Tgrowinggrid(Tdocument& grid);
    int rowcount() const { return rows; }
    int colcount() const { return cols; }
    // The data need rows 0 .. n - 1 or columns 0 .. n - 1: the need is checked against the limits
    // (with the other extent the data need so far, not the reset grid's) and the grid made at least
    // that large; true when it grew. New rows and columns are empty (fixgrid gives them their
    // defaults). A reader asks for every row and column it fills.
    bool ensurerows(int64_t n);
    bool ensurecols(int64_t n);
    void finish();
    Tdocument& grid;

private:
    int rows, cols;
    int64_t needrows = FIXEDROWS, needcols = FIXEDCOLS;
};
