// The function library of the script engine: the constants, class names and functions that user
// scripts see beyond the language itself. Plain C++ with Qt Core, no widgets: everything the
// functions reach of the windows (output page, graph, table, main grid, questions) goes through a
// Tscripthost, which the script window implements and tests fake.
//
// Scripts may come from other people, so every function checks its arguments: a misused argument
// (an array where a number is read, an index beyond an array or the grid, sizes that do not fit)
// is a run-time error at the calling line, never a crash. Only "savegraphic" writes files: graphic
// files by their extension, and a file that this run did not write is replaced only when the user
// agrees.
#pragma once

#include <cstdint>
#include <functional>
#include <set>

#include <QString>
#include <QStringList>

#include "numlib/records.h"
#include "numlib/types.h"
#include "script/engine/scripter.h"

// What the library reaches of the program's windows.
class Tscripthost {
public:
    virtual ~Tscripthost() = default;

    // The output window's text page: appends the lines of the block (separated by line feeds).
    virtual void appendtext(const QString& block) = 0;
    virtual void cleartext() = 0;
    // The output window's graph; arrays are 1-based (element 0 unused), colours ARGB.
    virtual void cleargraphic() = 0;
    virtual void redrawgraphic() = 0;
    virtual void setaxes(double xmin, double xmax, double ymin, double ymax) = 0;
    // Writes the graph to the file: format "svg", "pdf" or a bitmap format ("png", "jpg", ...).
    // Throws std::runtime_error with the reason when the file cannot be written.
    virtual void savegraphic(const QString& filename, const QString& format) = 0;
    virtual void drawline(uint32_t colour, double x1, double y1, double x2, double y2) = 0;
    virtual void drawpoints(const TarrayD& x, const TarrayD& y, uint32_t colour) = 0;
    virtual void drawsymbols(const TarrayD& x, const TarrayD& y, uint32_t colour, const QString& symbol) = 0;
    virtual void drawconvexhull(const TarrayD& x, const TarrayD& y, uint32_t colour) = 0;
    virtual void drawtext(const QString& text, uint32_t colour, double x, double y) = 0;
    virtual void drawmatrix(const TarrayDD& matrix, int rows, int columns, bool interpolate) = 0;
    virtual void drawhistogram(const TarrayD& sample, int bins, uint32_t colour, bool kerneldensity) = 0;
    virtual void drawbars(const TarrayD& sample, uint32_t colour) = 0;
    virtual void drawboxplot(const TarrayD& sample, bool outliers, double position) = 0;
    virtual void drawrose(const TarrayD& sample, int bins, bool equalarea, bool kerneldensity) = 0;
    virtual void drawellipse(uint32_t colour, double x, double y, double a, double b, double angle) = 0;
    virtual void drawrectangle(uint32_t colour, double x1, double y1, double x2, double y2) = 0;
    // The output window's table.
    virtual void tablesize(int rows, int columns) = 0;
    virtual void tableout(int row, int column, const QString& text) = 0;
    virtual int tablerowcount() const = 0;
    virtual int tablecolumncount() const = 0;

    // The main window: the selection (false after the main window's own message) and the grid's
    // cells by grid column and row (data from column 4, row 3).
    virtual bool getarray(TmyarrayP& arr) = 0;
    virtual int gridrowcount() const = 0;
    virtual int gridcolcount() const = 0;
    virtual QString gridcell(int col, int row) const = 0;
    virtual void setgridcell(int col, int row, const QString& text) = 0;
    // Reads a cell text as the main window does: 0 a number, 1 missing ("?" or empty), 2 no number.
    virtual int readcelltext(const QString& text, double& value) const = 0;

    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString& question) = 0;
};

// Largest table (cells) and number of histogram or rose bins a script may ask for.
inline constexpr long long scriptmaxtablecells = 1'000'000;
inline constexpr int scriptmaxbins = 100'000;

// The colour of a colour code: 0 black, 1 red, 2 blue, 3 green, 4 purple, 5 yellow, 6 gray,
// 7 brown; any other code black.
uint32_t inttocolor(int code);

class Tscriptlibrary {
public:
    explicit Tscriptlibrary(Tscripthost& host) : host(host) {}

    // Registration, in the script window's order: the class names with "mrOk" and "mrCancel"
    // first, then (after the window set the engine's events and options) the colour constants,
    // "pi" and the 58 functions.
    void registerclasses(TatScripter& scripter);
    void registerfunctions(TatScripter& scripter);

    // A run: beginrun forgets the files written and the cells set by the last run; endrun
    // releases the selection read during the run. In between, the long routines of the numerical
    // library and the graph routines that run on this thread while the script runs end early once
    // the run is to stop (their stop request is the engine's Poll).
    void beginrun();
    void endrun();

    // The main window's selection as read once per run by the spreadsheet functions; nil outside
    // a run.
    TmyarrayP selectedarr;
    // Whether the run set main-grid cells (the window then stores one undo step).
    bool cellswritten = false;

    // The handlers, one per function, in the order of registration.
    void textoutProc(TatVirtualMachine& vm);
    void cleartextProc(TatVirtualMachine& vm);
    void sleepProc(TatVirtualMachine& vm);
    void cleargraphicProc(TatVirtualMachine& vm);
    void redrawProc(TatVirtualMachine& vm);
    void savegraphicProc(TatVirtualMachine& vm);
    void setaxesProc(TatVirtualMachine& vm);
    void drawlineProc(TatVirtualMachine& vm);
    void drawpolylineProc(TatVirtualMachine& vm);
    void drawtextProc(TatVirtualMachine& vm);
    void drawpointsProc(TatVirtualMachine& vm);
    void drawconvexhullProc(TatVirtualMachine& vm);
    void drawsymbolsProc(TatVirtualMachine& vm);
    void drawmatrixProc(TatVirtualMachine& vm);
    void drawhistogramProc(TatVirtualMachine& vm);
    void drawbarsProc(TatVirtualMachine& vm);
    void drawboxplotProc(TatVirtualMachine& vm);
    void drawroseProc(TatVirtualMachine& vm);
    void drawellipseProc(TatVirtualMachine& vm);
    void drawrectangleProc(TatVirtualMachine& vm);
    void tablesizeProc(TatVirtualMachine& vm);
    void tableoutProc(TatVirtualMachine& vm);
    void vectorProc(TatVirtualMachine& vm);
    void arrayProc(TatVirtualMachine& vm);
    void nrowsProc(TatVirtualMachine& vm);
    void ncolsProc(TatVirtualMachine& vm);
    void rowProc(TatVirtualMachine& vm);
    void columnProc(TatVirtualMachine& vm);
    void meanProc(TatVirtualMachine& vm);
    void skewProc(TatVirtualMachine& vm);
    void kurtosisProc(TatVirtualMachine& vm);
    void spreadsheetarrayProc(TatVirtualMachine& vm);
    void spreadsheetgroupsProc(TatVirtualMachine& vm);
    void spreadsheetsymbolsProc(TatVirtualMachine& vm);
    void spreadsheetrowlabelsProc(TatVirtualMachine& vm);
    void spreadsheetcolumnlabelsProc(TatVirtualMachine& vm);
    void spreadsheetcolumnProc(TatVirtualMachine& vm);
    void spreadsheetsetProc(TatVirtualMachine& vm);
    void arrabsProc(TatVirtualMachine& vm);
    void arrcosProc(TatVirtualMachine& vm);
    void arrsinProc(TatVirtualMachine& vm);
    void arrtanProc(TatVirtualMachine& vm);
    void arrsqrtProc(TatVirtualMachine& vm);
    void arrlnProc(TatVirtualMachine& vm);
    void arrexpProc(TatVirtualMachine& vm);
    void invProc(TatVirtualMachine& vm);
    void arrmultProc(TatVirtualMachine& vm);
    void svdProc(TatVirtualMachine& vm);
    void eigProc(TatVirtualMachine& vm);
    void covProc(TatVirtualMachine& vm);
    void tanProc(TatVirtualMachine& vm);
    void arctan2Proc(TatVirtualMachine& vm);
    void fresnelProc(TatVirtualMachine& vm);
    void gaussProc(TatVirtualMachine& vm);
    void gammaProc(TatVirtualMachine& vm);
    void invnormProc(TatVirtualMachine& vm);
    void invchi2Proc(TatVirtualMachine& vm);
    void linfitProc(TatVirtualMachine& vm);

private:
    bool fillcache();
    void elementwise(TatVirtualMachine& vm, double (*f)(double));

    Tscripthost& host;
    TatScripter* scripter = nullptr; // the engine the functions are registered with
    std::function<bool()> previousstop;
    std::set<QString> writtenfiles; // absolute paths written by this run
};
