// A script host without windows for the function library's tests and benchmarks: it records what
// the functions draw and write, keeps a small main grid of texts and hands out a fixed selection.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <QStringList>

#include "numlib/types.h"
#include "script/library/scriptlibrary.h"

// Turns the calls of script functions into plain data a test can compare. The drawing overrides go
// through record, which appends one line of text to calls, while text and table output lands in
// containers. Tscriptrun ties a host, the library built on it and the scripter together. Its run
// resets the error and the kept values, brackets Execute with beginrun and endrun, and value reads
// a result back through the script method keep.
class Tfakescripthost : public Tscripthost {
public:
    QStringList text;  // the text page
    QStringList calls; // graph calls, one line each: "line ff000000 0 0 1 1"
    QStringList saved; // "name|format" of every graphic written
    int tablerows = 10, tablecols = 5;
    // Must have tablerows rows of tablecols cells; tablesize changes all three together.
    std::vector<std::vector<QString>> table = std::vector<std::vector<QString>>(10, std::vector<QString>(5));
    std::vector<std::vector<QString>> grid; // [row][col], data from column 4, row 3
    std::unique_ptr<Tmyarray> selection;    // copied out by getarray; none: getarray fails
    int getarraycalls = 0;
    QStringList questions;
    bool answer = true;

    // Eight rows of seven columns, counted from 0, so the data area is rows 3 to 7 and columns 4
    // to 6.
    Tfakescripthost() { grid.assign(8, std::vector<QString>(7)); }

    // Empty parts are kept: "a\nb\n" adds "a", "b" and an empty line.
    void appendtext(const QString& block) override { text += block.split(u'\n'); }
    void cleartext() override { text.clear(); }
    void cleargraphic() override { calls.append(QStringLiteral("clear")); }
    void redrawgraphic() override { calls.append(QStringLiteral("redraw")); }
    void setaxes(double a, double b, double c, double d) override { record("axes", {a, b, c, d}); }
    void savegraphic(const QString& name, const QString& format) override { saved.append(name + u'|' + format); }
    void drawline(uint32_t colour, double x1, double y1, double x2, double y2) override {
        record("line", {x1, y1, x2, y2}, colour);
    }
    void drawpoints(const TarrayD& x, const TarrayD& y, uint32_t colour) override {
        // Data arrays count from 1 and element 0 is skipped, so an x of size 4 gives three dots; y
        // must be at least as long.
        for (size_t i = 1; i < x.size(); ++i)
            record("dot", {x[i], y[i]}, colour);
    }
    void drawsymbols(const TarrayD& x, const TarrayD& y, uint32_t colour, const QString& symbol) override {
        for (size_t i = 1; i < x.size(); ++i)
            record(("symbol " + symbol).toStdString().c_str(), {x[i], y[i]}, colour);
    }
    void drawconvexhull(const TarrayD& x, const TarrayD&, uint32_t colour) override {
        // Only the number of values is recorded, without element 0, not the points themselves.
        record("hull", {static_cast<double>(x.size() - 1)}, colour);
    }
    void drawtext(const QString& t, uint32_t colour, double x, double y) override {
        record(("text " + t).toStdString().c_str(), {x, y}, colour);
    }
    void drawmatrix(const TarrayDD& m, int rows, int columns, bool) override {
        // The corner element is read only when both counts are positive; an empty matrix records 0
        // in its place.
        record("matrix", {double(rows), double(columns), rows > 0 && columns > 0 ? m[1][1] : 0});
    }
    void drawhistogram(const TarrayD& s, int bins, uint32_t colour, bool) override {
        record("histogram", {static_cast<double>(s.size() - 1), double(bins)}, colour);
    }
    void drawbars(const TarrayD& s, uint32_t colour) override {
        record("bars", {static_cast<double>(s.size() - 1)}, colour);
    }
    void drawboxplot(const TarrayD& s, bool, double position) override {
        record("boxplot", {static_cast<double>(s.size() - 1), position});
    }
    void drawrose(const TarrayD& s, int bins, bool, bool) override {
        record("rose", {static_cast<double>(s.size() - 1), double(bins)});
    }
    void drawellipse(uint32_t colour, double x, double y, double a, double b, double angle) override {
        record("ellipse", {x, y, a, b, angle}, colour);
    }
    void drawrectangle(uint32_t colour, double x1, double y1, double x2, double y2) override {
        record("rectangle", {x1, y1, x2, y2}, colour);
    }
    void tablesize(int rows, int columns) override {
        tablerows = rows;
        tablecols = columns;
        // Every cell starts empty again, so earlier table output is dropped even when the size
        // stays the same.
        table.assign(static_cast<size_t>(rows), std::vector<QString>(static_cast<size_t>(columns)));
    }
    void tableout(int row, int column, const QString& t) override {
        // Indices count from 0 and are not checked, so they must lie within the current table.
        table[static_cast<size_t>(row)][static_cast<size_t>(column)] = t;
    }
    int tablerowcount() const override { return tablerows; }
    int tablecolumncount() const override { return tablecols; }

    bool getarray(TmyarrayP& arr) override {
        // Counted before the test for a selection, so failed calls count too.
        ++getarraycalls;
        if (!selection)
            return false;
        // The caller gets its own copy, so changing it leaves the selection as it was for the next
        // call.
        arr = std::make_unique<Tmyarray>(*selection);
        return true;
    }
    int gridrowcount() const override { return static_cast<int>(grid.size()); }
    int gridcolcount() const override { return grid.empty() ? 0 : static_cast<int>(grid[0].size()); }
    // The arguments come column first, but the storage is indexed by row first.
    QString gridcell(int col, int row) const override { return grid[size_t(row)][size_t(col)]; }
    void setgridcell(int col, int row, const QString& t) override { grid[size_t(row)][size_t(col)] = t; }
    // Returns 0 for a number, 1 for a missing value and 2 for other text: " 3.5 " gives 0 and 3.5,
    // "?" gives 1 and MISSING, "abc" gives 2.
    int readcelltext(const QString& t, double& value) const override {
        const QString s = t.trimmed();
        if (s.isEmpty() || s == QLatin1String("?")) {
            value = MISSING;
            return 1;
        }
        bool ok = false;
        value = s.toDouble(&ok);
        return ok ? 0 : 2;
    }
    bool confirm(const QString& question) override {
        questions.append(question);
        return answer;
    }

private:
    void record(const char* what, std::initializer_list<double> v, uint32_t colour = 0) {
        QString line = QString::fromLatin1(what);
        // A colour of 0 is left out of the line, which is also how calls without a colour are
        // written.
        if (colour)
            line += u' ' + QString::number(colour, 16);
        for (double x : v)
            line += u' ' + QString::number(x, 'g', 15);
        calls.append(line);
    }
};

// The engine with the library registered as the script window does it, and a run as the window
// runs it: the error of the run (message and row) is kept.
struct Tscriptrun {
    // Declared before library, which is constructed from it; members are initialised in this
    // order.
    Tfakescripthost host;
    Tscriptlibrary library{host};
    TatScripter scripter;
    std::string error;
    int errorrow = 0;
    std::vector<Tvariant> kept; // what the script passed to keep()

    Tscriptrun() {
        library.registerclasses(scripter);
        // One handler serves both events, so error and errorrow are filled alike for a script that
        // fails to compile and one that fails while running.
        scripter.OnCompileError =
            scripter.OnRuntimeError = [this](TatScripter&, std::string& m, int row, int, bool& show) {
                error = m;
                errorrow = row;
                show = false;
            };
        library.registerfunctions(scripter);
        scripter.DefineMethod("keep", 1, tkNone, [this](TatVirtualMachine& vm) { kept.push_back(vm.GetInputArg(0)); });
    }
    bool run(const std::vector<std::string>& source) {
        // Cleared first, so a successful run does not show the error or values of the one before.
        error.clear();
        errorrow = 0;
        kept.clear();
        library.beginrun();
        scripter.SourceCode = source;
        // The result is held back so that endrun also follows a run that returned false.
        const bool ok = scripter.Execute();
        library.endrun();
        return ok;
    }
    // Runs one expression and returns its value.
    Tvariant value(const std::string& expression) {
        // "1+2" runs as "keep(1+2);". A run that succeeds without reaching keep also throws, since
        // there is no value to return.
        if (!run({"keep(" + expression + ");"}) || kept.empty())
            throw std::runtime_error("script failed: " + error);
        return kept.back();
    }
};
