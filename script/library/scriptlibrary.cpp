/*
 * Binds script names such as drawline, inv or spreadsheet_set to handlers that do the drawing,
 * array, statistics, spreadsheet and matrix work behind them. registerfunctions wraps the handlers
 * so that the running virtual machine is known to the thread; long loops in the helpers poll it
 * through slpoll and can be ended in the middle. A handler reads its arguments from the machine,
 * usually copies arrays into vectors and matrices counted from 1 with slot 0 unused, then calls
 * the numerical library or the host and returns a new script value. beginrun and endrun enclose a
 * run: they install and restore the numerical library's stop test and reset the cached spreadsheet
 * selection.
 */
#include "script/library/scriptlibrary.h"

#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>
#include <utility>

#include <QFileInfo>

#include "graphics/graphsymbols.h"
#include "numlib/distributions.h"
#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "numlib/stats.h"
#include "numlib/svd.h"

namespace {

// ---- polling the run ----

// The call of a library function in progress on this thread (set around every handler), so that
// the long loops of the helpers below can poll its run without being handed the call.
thread_local TatVirtualMachine* slcall = nullptr;

// Sets slcall for the duration of one handler and puts the former value back afterwards, so a
// library call made inside another one hands polling back to the outer machine. The destructor
// also does this when the handler throws, which keeps slcall from pointing at a machine whose call
// is over.
class Tslcallscope {
public:
    explicit Tslcallscope(TatVirtualMachine& vm) : previous(std::exchange(slcall, &vm)) {}
    ~Tslcallscope() { slcall = previous; }
    // A copy would restore the pointer a second time, possibly after a later scope has set it.
    Tslcallscope(const Tslcallscope&) = delete;
    Tslcallscope& operator=(const Tslcallscope&) = delete;

private:
    TatVirtualMachine* previous;
};

// Polls the run of the call in progress (ends it when it is to stop); cheap: reads the clock.
void slpoll() {
    // slcall is null outside a handler; the helpers then run through without polling.
    if (slcall)
        slcall->Poll();
}

// Counts elements of a long loop and polls every `every` of them.
class Tslcount {
public:
    // The interval counts elements, not calls, so a loop over rows passes the row length. With the
    // default 65536 and rows of 1001 elements, 65 rows leave 471 and the 66th triggers the poll.
    explicit Tslcount(long long every = 65536) : every(every), left(every) {}
    void operator()(long long elements = 1) {
        left -= elements;
        if (left > 0)
            return;
        // The count restarts in full and the overshoot is dropped: one call with 200 000 elements
        // polls once, not three times. The reset comes before the poll because the poll may leave
        // by an exception.
        left = every;
        slpoll();
    }

private:
    const long long every;
    long long left;
};

// ---- reading script values ----

const Tvararray& slarray(const Tvariant& v) {
    // rawarray reinterprets the pointer without looking at the kind, so this test has to come
    // first. The reference returned points into the variant's own heap object and is good only
    // while that variant keeps the array.
    if (!v.isarray())
        throw Tscripterror("Not an array");
    return v.rawarray();
}

// This is an upper bound, not a count: an array with bounds 0..5 gives 5. It can be 0 or negative
// for an array without elements from 1 on, which is why most callers clamp it with max before
// using it as a size.
long long slhigh(const Tvariant& v, int dim) { return VarArrayHighBound(v, dim); }

// Index 1 must lie in the bounds of a dimension that runs to a positive upper bound; checked
// before anything of that size is allocated.
void slcheckfrom1(const Tvararray& a, int d) {
    // Bounds 0..10 or -2..3 pass, and the elements below 1 are simply not read by the loops that
    // start at 1. Bounds 5..10 raise "1 not in 5..10". With an upper bound below 1 there is
    // nothing to read, so that passes too.
    if (a.hi[d] >= 1 && a.lo[d] > 1)
        throw Tscripterror(Teclass{"ERangeError"}, "Array index out of bounds (1 not in " + std::to_string(a.lo[d]) +
                                                       ".." + std::to_string(a.hi[d]) + ")");
}

double slnumber(const Tvariant& e, char sep) { return e.isdouble() ? e.rawdouble() : e.todouble(sep); }

// Goes through at, so a wrong number of indices or an index out of bounds becomes a script error;
// the faster loops index data directly and must have checked both beforehand.
double slelem(const Tvararray& a, long long i, char sep) { return slnumber(a.at(&i, 1), sep); }

double slelem(const Tvararray& a, long long i, long long j, char sep) {
    const long long idx[2] = {i, j};
    return slnumber(a.at(idx, 2), sep);
}

// f(i, a[i]) for i = 1 .. upper bound of a one-dimensional array (the elements as numbers); the
// errors of a[i] when the array has two dimensions or does not hold index 1.
template <typename F> void slforeach(const Tvararray& a, char sep, F f) {
    // This comes before the test of the dimensions, so a two-dimensional array whose first upper
    // bound is below 1 counts as empty instead of raising an error.
    if (a.hi[0] < 1)
        return;
    // The read is made for its error alone: at refuses one index on an array of two dimensions,
    // and the loop below is not reached.
    if (a.dims != 1)
        (void)slelem(a, 1, sep); // "Wrong number of indices"
    slcheckfrom1(a, 0);
    Tslcount count;
    for (long long i = 1; i <= a.hi[0]; ++i) {
        count();
        // No bounds check is needed here, since there is one dimension, its low bound is at most 1
        // and i stops at the upper bound. The offset is i minus the low bound: with bounds -2..3,
        // element 1 is data[3].
        f(i, slnumber(a.data[static_cast<size_t>(i - a.lo[0])], sep));
    }
}

// v[1..n] of a one-dimensional array (n = upper bound) as a 1-based vector.
TarrayD slvector(const Tvariant& v, char sep) {
    const Tvararray& a = slarray(v);
    // The size is n + 1, so callers get the number of points back as size() - 1. An array without
    // elements from 1 on gives a vector of size 1, that is zero points.
    TarrayD x(static_cast<size_t>(std::max(0LL, a.hi[0])) + 1, 0.0);
    slforeach(a, sep, [&x](long long i, double e) { x[static_cast<size_t>(i)] = e; });
    return x;
}

// y[1..n] for the points of x: y may be longer, not shorter.
TarrayD slvectorto(const Tvariant& v, long long n, char sep) {
    // The length comes from the partner array, not from this one. Elements beyond n are ignored,
    // while a shorter array fails at its first absent index because slelem checks the bounds.
    const Tvararray& a = slarray(v);
    slcheckfrom1(a, 0);
    TarrayD y(static_cast<size_t>(n) + 1, 0.0);
    Tslcount count;
    for (long long i = 1; i <= n; ++i) {
        count();
        y[static_cast<size_t>(i)] = slelem(a, i, sep);
    }
    return y;
}

// A sample: element i of a one-dimensional array, element [i, 1] of a two-dimensional one.
TarrayD slsample(const Tvariant& v, char sep) {
    // For a two-dimensional array the first column is the sample and further columns are ignored.
    // An array whose columns do not include 1 fails in slelem at the first row.
    const Tvararray& a = slarray(v);
    if (a.dims == 1)
        return slvector(v, sep);
    const long long n = std::max(0LL, a.hi[0]);
    slcheckfrom1(a, 0);
    TarrayD x(static_cast<size_t>(n) + 1, 0.0);
    Tslcount count;
    for (long long i = 1; i <= n; ++i) {
        count();
        x[static_cast<size_t>(i)] = slelem(a, i, 1, sep);
    }
    return x;
}

// a[1..m, 1..n] of a two-dimensional array as a 1-based matrix.
TarrayDD slmatrix(const Tvariant& v, long long m, long long n, char sep) {
    const Tvararray& a = slarray(v);
    // Must precede the reading of hi[1] and the strides below, which mean something only for two
    // dimensions.
    if (a.dims != 2)
        throw Tscripterror("Wrong number of indices: the array has 1 dimension");
    // Negative sizes become 0, so the size_t conversions below cannot turn them into huge
    // allocations.
    m = std::max(0LL, m);
    n = std::max(0LL, n);
    slcheckfrom1(a, 0);
    slcheckfrom1(a, 1);
    // Picks an index pair that at must refuse, so the script sees the usual bounds error. Asking
    // for 5 x 4 of an array 1..3 by 1..4 reads [4, 4], and row 4 is the first one outside. The
    // check also licenses the unchecked indexing further down.
    if (m > a.hi[0] || n > a.hi[1]) // reports the first index beyond the bounds
        (void)slelem(a, std::min(m, std::max(1LL, a.hi[0] + 1)), std::min(n, std::max(1LL, a.hi[1] + 1)), sep);
    TarrayDD x(static_cast<size_t>(m) + 1);
    // The stride is the full width of a stored row, including columns below index 1 that are not
    // copied.
    const long long stride = a.count(1);
    Tslcount count;
    for (long long i = 1; i <= m; ++i) {
        // The extra 1 makes rows count even when there are no columns, so a tall empty matrix is
        // still polled. Rows are allocated one at a time for the same reason: the run can be ended
        // between them.
        count(n + 1);
        x[static_cast<size_t>(i)].assign(static_cast<size_t>(n) + 1, 0.0);
        // Offset of column 0 of row i, to which j is added. With bounds 0..2 by 0..3 the stride is
        // 4, row 1 has base 4 and element [1, 1] is data[5]. With bounds from 1 the first base is
        // -1, so the conversion to size_t must wait until j has been added.
        const long long base = (i - a.lo[0]) * stride - a.lo[1];
        TarrayD& xi = x[static_cast<size_t>(i)];
        for (long long j = 1; j <= n; ++j)
            xi[static_cast<size_t>(j)] = slnumber(a.data[static_cast<size_t>(base + j)], sep);
    }
    return x;
}

// ---- making script values ----

Tvariant slnewvector(long long n, int vartype = varDouble) {
    // The low bound is 1, so element i sits at data[i - 1] in the loops that fill the result.
    // Elements not filled later keep the zero of the type, which several handlers rely on for
    // short input.
    const long long lo[1] = {1}, hi[1] = {n};
    return makevararray(1, lo, hi, vartype, slpoll);
}

Tvariant slnewmatrix(long long m, long long n) {
    // Stored row by row, so with n columns element [i, j] sits at data[(i - 1) * n + j - 1].
    const long long lo[2] = {1, 1}, hi[2] = {m, n};
    return makevararray(2, lo, hi, varDouble, slpoll);
}

// x must have at least n + 1 entries; x[0] is dropped. This is the way back from the 1-based
// vectors to a script array with bounds 1..n.
Tvariant slfromvector(const TarrayD& x, long long n) {
    Tvariant v = slnewvector(n);
    // The array was just made and has one owner, so uniquearray hands it out without copying.
    // Filling the slots directly skips the conversion in store, which is correct because the
    // values already have the element type of the array.
    Tvararray& a = v.uniquearray();
    Tslcount count;
    for (long long i = 1; i <= n; ++i) {
        count();
        a.data[static_cast<size_t>(i - 1)] = Tvariant(x[static_cast<size_t>(i)]);
    }
    return v;
}

// The matrix x[1..m][1..n], or with extra = a vector, that vector as column n + 1.
Tvariant slfrommatrix(const TarrayDD& x, long long m, long long n, const TarrayD* extra = nullptr) {
    // The additional column widens every stored row, so it has to be part of the stride. For 3 x 2
    // with an extra vector, cols is 3, row 2 starts at data[3] and its extra value goes to
    // data[5].
    const long long cols = n + (extra ? 1 : 0);
    Tvariant v = slnewmatrix(m, cols);
    Tvararray& a = v.uniquearray();
    Tslcount count;
    for (long long i = 1; i <= m; ++i) {
        count(cols);
        Tvariant* row = a.data.data() + (i - 1) * cols;
        for (long long j = 1; j <= n; ++j)
            row[j - 1] = Tvariant(x[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        if (extra)
            row[n] = Tvariant((*extra)[static_cast<size_t>(i)]);
    }
    return v;
}

// The matrix routines do not test for missing values, so one would run into the result unnoticed.
// The scan goes row by row and stops at the first one found; function is the script name put in
// front of the message.
void slnomissing(const TarrayDD& x, long long m, long long n, const char* function) {
    Tslcount count;
    // Polling is done between rows, with n elements counted for each.
    for (long long i = 1; i <= m; ++i, count(n))
        for (long long j = 1; j <= n; ++j)
            if (ismissing(x[static_cast<size_t>(i)][static_cast<size_t>(j)]))
                throw Tscripterror(std::string(function) + ": the array holds a missing value at [" +
                                   std::to_string(i) + ", " + std::to_string(j) + "]");
}

// Messages of the numerical library while a routine runs: the first is kept (and not shown), so
// that a failure becomes the script's run-time error with that text.
class Tslmessages {
public:
    // The handler captures this, so the object must stay where it is until the destructor has put
    // the former handler back; copying is therefore disabled. Keep the scope tight around the
    // numerical call, since later messages would be swallowed as well.
    Tslmessages() {
        previous = setnlmessagehandler([this](const std::string& s) {
            // Later messages are dropped because the first one is closest to the cause.
            if (text.empty())
                text = s;
        });
    }
    // Also runs when failed or a poll throws, so the handler that refers to this object does not
    // outlive it.
    ~Tslmessages() { setnlmessagehandler(previous); }
    Tslmessages(const Tslmessages&) = delete;
    Tslmessages& operator=(const Tslmessages&) = delete;
    // Does not return. The exception takes its own copy of the text, which matters because this
    // object is destroyed while the exception travels up.
    void failed(const std::string& fallback) const { throw Tscripterror(text.empty() ? fallback : text); }

private:
    TnlMessageHandler previous;
    std::string text;
};

// fromStdString reads the bytes as UTF-8.
QString slqstring(const std::string& s) { return QString::fromStdString(s); }

// Checks a count read from a script: first..last, else a run-time error naming it.
int slcount(int v, int first, long long last, const char* what) {
    // The upper limit is a long long, so v is widened for the comparison and the value returned is
    // unchanged. Both ends are allowed: with 1 to 100, the values 1 and 100 pass and 0 raises the
    // error.
    if (v < first || v > last)
        throw Tscripterror(std::string(what) + " must be " + std::to_string(first) + " to " + std::to_string(last) +
                           ", not " + std::to_string(v));
    return v;
}

// The graphic file formats by extension (compared without regard to case).
QString slgraphicformat(const QString& filename) {
    // suffix takes what follows the last dot, so "plot.v2.PNG" gives "png". A name without a dot
    // or with another extension ends in the empty result, which the caller tests with isEmpty.
    const QString suffix = QFileInfo(filename).suffix().toLower();
    static const QStringList bitmaps = {"jpg", "jpeg", "tif", "tiff", "gif", "png", "bmp"};
    if (suffix == QLatin1String("svg") || suffix == QLatin1String("pdf") || bitmaps.contains(suffix))
        return suffix;
    return {};
}

} // namespace

// Colours are opaque ARGB values picked by the number a script passes. The order must match the
// colour names in registerfunctions, where "green" is the constant 3 and colours[3] is 0xFF008000.
// A number outside 0..7 draws in black instead of raising an error.
uint32_t inttocolor(int code) {
    static const uint32_t colours[8] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF008000,
                                        0xFF800080, 0xFFFFFF00, 0xFF808080, 0xFFA52A2A};
    return code >= 0 && code < 8 ? colours[code] : 0xFF000000;
}

// ---- registration ----

void Tscriptlibrary::registerclasses(TatScripter& s) {
    s.DefineClassByRTTI("TscriptForm");
    s.DefineClassByRTTI("TButton");
    s.DefineClassByRTTI("TEdit");
    s.DefineClassByRTTI("TLabel");
    s.DefineClassByRTTI("TCheckBox");
    s.AddConstant("mrOk", Tvariant(1));
    s.AddConstant("mrCancel", Tvariant(2));
}

void Tscriptlibrary::registerfunctions(TatScripter& s) {
    // beginrun copies this pointer into its stop test, so registration has to come before the
    // first run.
    scripter = &s;
    // The position in this list becomes the value of the script constant, and inttocolor uses it
    // as an index; change both lists together.
    static const char* colournames[8] = {"black", "red", "blue", "green", "purple", "yellow", "gray", "brown"};
    for (int i = 0; i < 8; ++i)
        s.AddConstant(colournames[i], Tvariant(i));
    s.AddConstant("pi", Tvariant(3.141592653589793));
    // One row of the table: the script name, the number of arguments, the result type and the
    // handler. The handlers address their arguments by position from 0, so argcount must be one
    // more than the highest position a handler reads. tkNone marks a procedure without a result.
    struct Tentry {
        const char* name;
        int argcount;
        TatTypeKind kind;
        void (Tscriptlibrary::*proc)(TatVirtualMachine&);
    };
    static const Tentry entries[] = {
        {"textout", 1, tkNone, &Tscriptlibrary::textoutProc},
        {"cleartext", 0, tkNone, &Tscriptlibrary::cleartextProc},
        {"sleep", 1, tkNone, &Tscriptlibrary::sleepProc},
        {"cleargraphic", 0, tkNone, &Tscriptlibrary::cleargraphicProc},
        {"redraw", 0, tkNone, &Tscriptlibrary::redrawProc},
        {"savegraphic", 1, tkNone, &Tscriptlibrary::savegraphicProc},
        {"setaxes", 4, tkNone, &Tscriptlibrary::setaxesProc},
        {"drawline", 5, tkNone, &Tscriptlibrary::drawlineProc},
        {"drawpolyline", 3, tkNone, &Tscriptlibrary::drawpolylineProc},
        {"drawtext", 4, tkNone, &Tscriptlibrary::drawtextProc},
        {"drawpoints", 3, tkNone, &Tscriptlibrary::drawpointsProc},
        {"drawconvexhull", 3, tkNone, &Tscriptlibrary::drawconvexhullProc},
        {"drawsymbols", 4, tkNone, &Tscriptlibrary::drawsymbolsProc},
        {"drawmatrix", 2, tkNone, &Tscriptlibrary::drawmatrixProc},
        {"drawhistogram", 4, tkNone, &Tscriptlibrary::drawhistogramProc},
        {"drawbars", 2, tkNone, &Tscriptlibrary::drawbarsProc},
        {"drawboxplot", 3, tkNone, &Tscriptlibrary::drawboxplotProc},
        {"drawrose", 4, tkNone, &Tscriptlibrary::drawroseProc},
        {"drawellipse", 6, tkNone, &Tscriptlibrary::drawellipseProc},
        {"drawrectangle", 5, tkNone, &Tscriptlibrary::drawrectangleProc},
        {"tablesize", 2, tkNone, &Tscriptlibrary::tablesizeProc},
        {"tableout", 3, tkNone, &Tscriptlibrary::tableoutProc},
        {"vector", 1, tkVariant, &Tscriptlibrary::vectorProc},
        {"array", 2, tkVariant, &Tscriptlibrary::arrayProc},
        {"nrows", 1, tkInteger, &Tscriptlibrary::nrowsProc},
        {"ncols", 1, tkInteger, &Tscriptlibrary::ncolsProc},
        {"row", 2, tkVariant, &Tscriptlibrary::rowProc},
        {"column", 2, tkVariant, &Tscriptlibrary::columnProc},
        {"mean", 1, tkFloat, &Tscriptlibrary::meanProc},
        {"skew", 1, tkFloat, &Tscriptlibrary::skewProc},
        {"kurtosis", 1, tkFloat, &Tscriptlibrary::kurtosisProc},
        {"spreadsheet_array", 0, tkVariant, &Tscriptlibrary::spreadsheetarrayProc},
        {"spreadsheet_groups", 1, tkVariant, &Tscriptlibrary::spreadsheetgroupsProc},
        {"spreadsheet_symbols", 0, tkVariant, &Tscriptlibrary::spreadsheetsymbolsProc},
        {"spreadsheet_rowlabels", 0, tkVariant, &Tscriptlibrary::spreadsheetrowlabelsProc},
        {"spreadsheet_columnlabels", 0, tkVariant, &Tscriptlibrary::spreadsheetcolumnlabelsProc},
        {"spreadsheet_column", 1, tkVariant, &Tscriptlibrary::spreadsheetcolumnProc},
        {"spreadsheet_set", 3, tkNone, &Tscriptlibrary::spreadsheetsetProc},
        {"arrabs", 1, tkVariant, &Tscriptlibrary::arrabsProc},
        {"arrcos", 1, tkVariant, &Tscriptlibrary::arrcosProc},
        {"arrsin", 1, tkVariant, &Tscriptlibrary::arrsinProc},
        {"arrtan", 1, tkVariant, &Tscriptlibrary::arrtanProc},
        {"arrsqrt", 1, tkVariant, &Tscriptlibrary::arrsqrtProc},
        {"arrln", 1, tkVariant, &Tscriptlibrary::arrlnProc},
        {"arrexp", 1, tkVariant, &Tscriptlibrary::arrexpProc},
        {"inv", 1, tkVariant, &Tscriptlibrary::invProc},
        {"arrmult", 2, tkVariant, &Tscriptlibrary::arrmultProc},
        {"svd", 1, tkVariant, &Tscriptlibrary::svdProc},
        {"eig", 1, tkVariant, &Tscriptlibrary::eigProc},
        {"cov", 1, tkVariant, &Tscriptlibrary::covProc},
        {"tan", 1, tkFloat, &Tscriptlibrary::tanProc},
        {"arctan2", 2, tkFloat, &Tscriptlibrary::arctan2Proc},
        {"fresnel", 1, tkVariant, &Tscriptlibrary::fresnelProc},
        {"normal", 2, tkFloat, &Tscriptlibrary::gaussProc},
        {"gamma", 1, tkFloat, &Tscriptlibrary::gammaProc},
        {"invnorm", 1, tkFloat, &Tscriptlibrary::invnormProc},
        {"invchi2", 2, tkFloat, &Tscriptlibrary::invchi2Proc},
        {"linfit", 2, tkVariant, &Tscriptlibrary::linfitProc},
    };
    // Adding or removing a row breaks the build until this number is changed with it.
    static_assert(sizeof(entries) / sizeof(entries[0]) == 58);
    // The handler pointer is copied into the closure and this is captured as a pointer, so the
    // library object must stay alive as long as the scripter can call these functions.
    for (const Tentry& e : entries)
        s.DefineMethod(e.name, e.argcount, e.kind, [this, proc = e.proc](TatVirtualMachine& vm) {
            // Makes vm the machine that slpoll reaches for the whole handler, whether it returns
            // or throws.
            Tslcallscope call(vm);
            (this->*proc)(vm);
        });
}

void Tscriptlibrary::beginrun() {
    // The permission to overwrite a file lasts for one run, so the next run asks again.
    writtenfiles.clear();
    cellswritten = false;
    // The selection is not read here but at the first spreadsheet function that needs it, in
    // fillcache.
    selectedarr.reset();
    // A local copy lets the stop test hold the scripter itself and not the library object. The
    // test answers true, meaning stop, when the scripter is running and its Poll returns false.
    TatScripter* s = scripter;
    // only while the script runs: the redraw after the run is made whole, also after a stop
    previousstop = setnlstophandler([s] { return s && s->Running() && !s->Poll(); });
}

void Tscriptlibrary::endrun() {
    // Undoes the exchange made in beginrun, so the two must be called in pairs; a second beginrun
    // without this would lose the original handler. Emptying previousstop afterwards leaves no
    // stale handler behind in the moved-from object.
    setnlstophandler(std::move(previousstop));
    previousstop = nullptr;
    freearray(selectedarr);
}

bool Tscriptlibrary::fillcache() {
    // The first successful read is kept, and later calls in the same run use it without asking the
    // host. A failed read is not remembered: the reset drops anything it left, and the next call
    // tries again.
    if (!selectedarr && !host.getarray(selectedarr))
        selectedarr.reset();
    return selectedarr != nullptr;
}

// ---- output ----

void Tscriptlibrary::textoutProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    const char sep = vm.Scripter().DecimalSeparator;
    // one block of lines, handed over at once
    std::string block;
    // Adds one value to the block. Doubles use the engine's general number format with the
    // script's decimal mark, and other kinds use tostring, which raises an error for an array
    // nested inside the array.
    auto append = [&block, sep](const Tvariant& e) {
        if (e.isdouble())
            block += scriptfloattostr(e.rawdouble(), sep);
        else
            block += e.tostring(sep);
        // Tested after adding, so the block may exceed the limit by one value before the error is
        // raised. Since the block goes to the host at the end, no part of it is shown in that
        // case.
        if (static_cast<long long>(block.size()) > scriptmaxstringlength)
            throw Tscripterror("textout: more than " + std::to_string(scriptmaxstringlength >> 20) +
                               " MB of text at once");
    };
    if (!v.isarray()) {
        append(v);
    } else if (v.rawarray().hi[0] < 1) {
        return; // no elements: no lines
    } else if (v.rawarray().dims == 1) {
        const Tvararray& a = v.rawarray();
        slcheckfrom1(a, 0);
        // Formatting a value takes longer than copying a number, hence a shorter interval than the
        // default.
        Tslcount poll(4096);
        for (long long i = 1; i <= a.hi[0]; ++i) {
            poll();
            // Line breaks go between elements, not after the last: three elements make two breaks.
            if (i > 1)
                block += '\n';
            append(a.at(&i, 1));
        }
    } else {
        const Tvararray& a = v.rawarray();
        slcheckfrom1(a, 0);
        Tslcount poll(4096);
        for (long long i = 1; i <= a.hi[0]; ++i) {
            if (i > 1)
                block += '\n';
            // A tab follows each value, the last one of a row too, so the row 1, 2 becomes "1",
            // tab, "2", tab. A row without columns gives an empty line.
            for (long long j = 1; j <= a.hi[1]; ++j) {
                poll();
                const long long idx[2] = {i, j};
                append(a.at(idx, 2));
                block += '\t';
            }
        }
    }
    host.appendtext(QString::fromStdString(block));
}

void Tscriptlibrary::cleartextProc(TatVirtualMachine&) { host.cleartext(); }

void Tscriptlibrary::sleepProc(TatVirtualMachine& vm) {
    // In slices, so that the step hook keeps the program responsive and can stop the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(vm.GetInputArgAsInteger(0));
    for (;;) {
        // The time left is measured against a fixed end, so slices that take longer than asked do
        // not add up. A time of zero or less ends the loop at once without a step check.
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            break;
        // The last slice is cut to what remains: 50 ms is slept as about 20, 20 and 10. The
        // explicit type of min is needed because the two durations may have different units.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
        vm.CheckStep();
    }
}

void Tscriptlibrary::cleargraphicProc(TatVirtualMachine&) { host.cleargraphic(); }

void Tscriptlibrary::redrawProc(TatVirtualMachine&) { host.redrawgraphic(); }

void Tscriptlibrary::savegraphicProc(TatVirtualMachine& vm) {
    const QString name = slqstring(vm.GetInputArgAsString(0));
    // An empty format stands for a missing or unknown extension and is refused before the disk is
    // looked at.
    const QString format = slgraphicformat(name);
    if (name.trimmed().isEmpty() || format.isEmpty())
        throw Tscripterror("Cannot save the graphic as \"" + name.toStdString() +
                           "\": the file name must end in .svg, .pdf, .jpg, .jpeg, .tif, .tiff, .gif, .png or .bmp");
    const QFileInfo info(name);
    // The absolute path is the key in writtenfiles, so a file is recognised whether the script
    // names it relative to the folder or in full.
    const QString path = info.absoluteFilePath();
    // A file this run has already written is replaced without a question, so a script that saves
    // the same picture in a loop asks at most once for it. Declining the question is an error that
    // ends the statement, not a silent skip.
    if (info.exists() && !writtenfiles.count(path)) {
        if (info.isDir())
            throw Tscripterror("Cannot save the graphic: \"" + path.toStdString() + "\" is a folder");
        if (!host.confirm(path + QStringLiteral(" already exists. Do you want to replace it?")))
            throw Tscripterror("The graphic was not saved: \"" + path.toStdString() + "\" already exists");
    }
    host.savegraphic(name, format);
    // Reached when the host has returned normally; if saving throws, the file is not marked and a
    // new attempt asks again.
    writtenfiles.insert(path);
}

void Tscriptlibrary::setaxesProc(TatVirtualMachine& vm) {
    host.setaxes(vm.GetInputArgAsFloat(0), vm.GetInputArgAsFloat(1), vm.GetInputArgAsFloat(2),
                 vm.GetInputArgAsFloat(3));
}

void Tscriptlibrary::drawlineProc(TatVirtualMachine& vm) {
    const double x1 = vm.GetInputArgAsFloat(0), y1 = vm.GetInputArgAsFloat(1);
    const double x2 = vm.GetInputArgAsFloat(2), y2 = vm.GetInputArgAsFloat(3);
    // Scripts give the colour last, the host takes it first; the other shape functions change the
    // order in the same way.
    host.drawline(inttocolor(vm.GetInputArgAsInteger(4)), x1, y1, x2, y2);
}

void Tscriptlibrary::drawpolylineProc(TatVirtualMachine& vm) {
    const char sep = vm.Scripter().DecimalSeparator;
    const TarrayD x = slvector(vm.GetInputArg(0), sep);
    // Slot 0 is not a point. This count also sets how many y values are required, so y may be
    // longer than x but not shorter.
    const long long n = static_cast<long long>(x.size()) - 1;
    const TarrayD y = slvectorto(vm.GetInputArg(1), n, sep);
    const uint32_t colour = inttocolor(vm.GetInputArgAsInteger(2));
    Tslcount poll(4096);
    // n points give n - 1 segments: four points draw three lines, and one point or none draws
    // nothing.
    for (long long i = 1; i < n; ++i) {
        poll();
        const auto k = static_cast<size_t>(i);
        host.drawline(colour, x[k], y[k], x[k + 1], y[k + 1]);
    }
}

void Tscriptlibrary::drawtextProc(TatVirtualMachine& vm) {
    const double x = vm.GetInputArgAsFloat(0), y = vm.GetInputArgAsFloat(1);
    host.drawtext(slqstring(vm.GetInputArgAsString(2)), inttocolor(vm.GetInputArgAsInteger(3)), x, y);
}

namespace {
// The points of drawpoints and drawsymbols: arrays, or one point of two numbers.
void slpoints(TatVirtualMachine& vm, TarrayD& x, TarrayD& y) {
    const char sep = vm.Scripter().DecimalSeparator;
    const Tvariant& vx = vm.GetInputArg(0);
    if (vx.isarray()) {
        x = slvector(vx, sep);
        y = slvectorto(vm.GetInputArg(1), static_cast<long long>(x.size()) - 1, sep);
    } else {
        // Slot 0 is filler, so a single point has the same layout as an array with one element and
        // the host needs no separate case.
        x = {0.0, vx.todouble(sep)};
        y = {0.0, vm.GetInputArg(1).todouble(sep)};
    }
}
} // namespace

void Tscriptlibrary::drawpointsProc(TatVirtualMachine& vm) {
    TarrayD x, y;
    slpoints(vm, x, y);
    // Both vectors go to the host with the unused slot 0 in front, and they have equal length.
    host.drawpoints(x, y, inttocolor(vm.GetInputArgAsInteger(2)));
}

void Tscriptlibrary::drawconvexhullProc(TatVirtualMachine& vm) {
    const char sep = vm.Scripter().DecimalSeparator;
    const TarrayD x = slvector(vm.GetInputArg(0), sep);
    const TarrayD y = slvectorto(vm.GetInputArg(1), static_cast<long long>(x.size()) - 1, sep);
    host.drawconvexhull(x, y, inttocolor(vm.GetInputArgAsInteger(2)));
}

void Tscriptlibrary::drawsymbolsProc(TatVirtualMachine& vm) {
    TarrayD x, y;
    slpoints(vm, x, y);
    const uint32_t colour = inttocolor(vm.GetInputArgAsInteger(2));
    const QString symbol = symbolname(vm.GetInputArgAsInteger(3));
    if (!symbol.isEmpty()) // a point with no symbol name is not drawn
        host.drawsymbols(x, y, colour, symbol);
}

void Tscriptlibrary::drawmatrixProc(TatVirtualMachine& vm) {
    const Tvariant& m = vm.GetInputArg(0);
    // The bounds are read before the copy because slmatrix takes the wanted size from its caller.
    // Clamping lets a matrix without rows or columns through as an empty one.
    const long long rows = std::max(0LL, slhigh(m, 1)), columns = std::max(0LL, slhigh(m, 2));
    const TarrayDD copy = slmatrix(m, rows, columns, vm.Scripter().DecimalSeparator);
    host.drawmatrix(copy, static_cast<int>(rows), static_cast<int>(columns), vm.GetInputArgAsBoolean(1));
}

void Tscriptlibrary::drawhistogramProc(TatVirtualMachine& vm) {
    const TarrayD sample = slsample(vm.GetInputArg(0), vm.Scripter().DecimalSeparator);
    // Checked before the host sees it, so a count of 0 or above scriptmaxbins becomes a run-time
    // error that names the setting.
    const int bins = slcount(vm.GetInputArgAsInteger(1), 1, scriptmaxbins, "The number of bins");
    host.drawhistogram(sample, bins, inttocolor(vm.GetInputArgAsInteger(2)), vm.GetInputArgAsBoolean(3));
}

void Tscriptlibrary::drawbarsProc(TatVirtualMachine& vm) {
    const TarrayD sample = slsample(vm.GetInputArg(0), vm.Scripter().DecimalSeparator);
    host.drawbars(sample, inttocolor(vm.GetInputArgAsInteger(1)));
}

void Tscriptlibrary::drawboxplotProc(TatVirtualMachine& vm) {
    const TarrayD sample = slsample(vm.GetInputArg(0), vm.Scripter().DecimalSeparator);
    // The host takes the Boolean before the position, while the script gives the position first.
    const int position = vm.GetInputArgAsInteger(1);
    host.drawboxplot(sample, vm.GetInputArgAsBoolean(2), position);
}

void Tscriptlibrary::drawroseProc(TatVirtualMachine& vm) {
    const TarrayD sample = slsample(vm.GetInputArg(0), vm.Scripter().DecimalSeparator);
    const int bins = slcount(vm.GetInputArgAsInteger(1), 1, scriptmaxbins, "The number of bins");
    host.drawrose(sample, bins, vm.GetInputArgAsBoolean(2), vm.GetInputArgAsBoolean(3));
}

void Tscriptlibrary::drawellipseProc(TatVirtualMachine& vm) {
    double v[5];
    // Reads the five numbers before the colour; arguments 0 to 4 keep their order behind the
    // colour in the host call.
    for (int i = 0; i < 5; ++i)
        v[i] = vm.GetInputArgAsFloat(i);
    host.drawellipse(inttocolor(vm.GetInputArgAsInteger(5)), v[0], v[1], v[2], v[3], v[4]);
}

void Tscriptlibrary::drawrectangleProc(TatVirtualMachine& vm) {
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = vm.GetInputArgAsFloat(i);
    host.drawrectangle(inttocolor(vm.GetInputArgAsInteger(4)), v[0], v[1], v[2], v[3]);
}

void Tscriptlibrary::tablesizeProc(TatVirtualMachine& vm) {
    const int rows = vm.GetInputArgAsInteger(0), columns = vm.GetInputArgAsInteger(1);
    // The product is formed in 64 bits: 100 000 x 100 000 would overflow an int and could slip
    // under the limit. A table with 0 rows or columns is allowed.
    if (rows < 0 || columns < 0 || static_cast<long long>(rows) * columns > scriptmaxtablecells)
        throw Tscripterror("Invalid table size " + std::to_string(rows) + " x " + std::to_string(columns) +
                           " (at most " + std::to_string(scriptmaxtablecells) + " cells)");
    host.tablesize(rows, columns);
}

void Tscriptlibrary::tableoutProc(TatVirtualMachine& vm) {
    const int row = vm.GetInputArgAsInteger(0), column = vm.GetInputArgAsInteger(1);
    const QString text = slqstring(vm.GetInputArgAsString(2));
    // Rows and columns count from 0 here, unlike the script arrays, so a table of 3 rows accepts 0
    // to 2. The size is asked from the host at each call, as tablesize may have changed it in
    // between.
    if (row < 0 || column < 0 || row >= host.tablerowcount() || column >= host.tablecolumncount())
        throw Tscripterror("Table cell (" + std::to_string(row) + ", " + std::to_string(column) +
                           ") is outside the table of " + std::to_string(host.tablerowcount()) + " x " +
                           std::to_string(host.tablecolumncount()));
    host.tableout(row, column, text);
}

// ---- arrays and statistics ----

void Tscriptlibrary::vectorProc(TatVirtualMachine& vm) { vm.ReturnOutputArg(slnewvector(vm.GetInputArgAsInteger(0))); }

void Tscriptlibrary::arrayProc(TatVirtualMachine& vm) {
    // Argument 0 is the number of rows, argument 1 the number of columns; every element starts as
    // 0.
    vm.ReturnOutputArg(slnewmatrix(vm.GetInputArgAsInteger(0), vm.GetInputArgAsInteger(1)));
}

// Gives the upper bound, so a dimension declared 0..5 reports 5 although it holds six elements.
// This fits the helpers, which read from 1 to the upper bound.
void Tscriptlibrary::nrowsProc(TatVirtualMachine& vm) { vm.ReturnOutputArg(Tvariant(slhigh(vm.GetInputArg(0), 1))); }

void Tscriptlibrary::ncolsProc(TatVirtualMachine& vm) { vm.ReturnOutputArg(Tvariant(slhigh(vm.GetInputArg(0), 2))); }

void Tscriptlibrary::rowProc(TatVirtualMachine& vm) {
    const Tvariant& m = vm.GetInputArg(0);
    const int i = vm.GetInputArgAsInteger(1);
    const long long n = std::max(0LL, slhigh(m, 2));
    const Tvararray& a = slarray(m);
    // Checks the columns, which are read from 1; the row index is checked by slelem when the row
    // is read.
    slcheckfrom1(a, 1);
    Tvariant r = slnewvector(n);
    // A row beyond the last one is not an error: the result is then a vector of zeros as wide as
    // the matrix. A row below the low bound does reach slelem and fails there if there are columns
    // to read.
    if (i <= a.hi[0]) {
        Tvararray& out = r.uniquearray();
        for (long long j = 1; j <= n; ++j)
            out.data[static_cast<size_t>(j - 1)] = Tvariant(slelem(a, i, j, vm.Scripter().DecimalSeparator));
    }
    vm.ReturnOutputArg(r);
}

void Tscriptlibrary::columnProc(TatVirtualMachine& vm) {
    const Tvariant& m = vm.GetInputArg(0);
    const int j = vm.GetInputArgAsInteger(1);
    const long long rows = std::max(0LL, slhigh(m, 1));
    const Tvararray& a = slarray(m);
    slcheckfrom1(a, 0);
    Tvariant r = slnewvector(rows);
    // The same rule as in rowProc: a column past the last gives zeros, one row each, and a column
    // below the low bound raises the bounds error.
    if (j <= slhigh(m, 2)) {
        Tvararray& out = r.uniquearray();
        for (long long i = 1; i <= rows; ++i)
            out.data[static_cast<size_t>(i - 1)] = Tvariant(slelem(a, i, j, vm.Scripter().DecimalSeparator));
    }
    vm.ReturnOutputArg(r);
}

void Tscriptlibrary::meanProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    double sum = 0;
    long long count = 0;
    // Works on the elements directly, without a copy. Missing values count neither in the sum nor
    // in the divisor: 2, missing, 4 gives 6 / 2 = 3.
    slforeach(slarray(v), vm.Scripter().DecimalSeparator, [&sum, &count](long long, double x) {
        if (!ismissing(x)) {
            sum += x;
            ++count;
        }
    });
    // no present value: the missing value
    vm.ReturnOutputArg(Tvariant(count > 0 ? sum / static_cast<double>(count) : MISSING));
}

void Tscriptlibrary::skewProc(TatVirtualMachine& vm) {
    // The vector is passed with slot 0 included, so vecskew has to take the elements from index 1.
    vm.ReturnOutputArg(Tvariant(vecskew(slvector(vm.GetInputArg(0), vm.Scripter().DecimalSeparator))));
}

void Tscriptlibrary::kurtosisProc(TatVirtualMachine& vm) {
    vm.ReturnOutputArg(Tvariant(veckurt(slvector(vm.GetInputArg(0), vm.Scripter().DecimalSeparator))));
}

// ---- spreadsheet ----

void Tscriptlibrary::spreadsheetarrayProc(TatVirtualMachine& vm) {
    // Without a selection the result is the integer 0 instead of an array, so a script can tell
    // the cases apart with VarIsArray. The other functions that use fillcache answer in the same
    // way.
    if (!fillcache()) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    vm.ReturnOutputArg(slfrommatrix(selectedarr->arr, selectedarr->numrows, selectedarr->numcolumns));
}

void Tscriptlibrary::spreadsheetgroupsProc(TatVirtualMachine& vm) {
    const int k = vm.GetInputArgAsInteger(0);
    // fillcache comes first because the number of groups is read from the array it provides.
    // Asking for more groups than there are gives 0.
    if (!fillcache() || selectedarr->numgroups < k) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    const long long n = selectedarr->numrows;
    Tvariant r = slnewvector(n);
    // groupnums is called for 1 to 4 alone. A k below 1 passes the test above and gets a vector of
    // zeros.
    if (k >= 1 && k <= 4) {
        const TarrayI& nums = selectedarr->groupnums(k);
        Tvararray& out = r.uniquearray();
        // nums counts from 1, so i must stay below its size; a list shorter than the rows leaves
        // the remaining elements at 0.
        for (long long i = 1; i <= n && i < static_cast<long long>(nums.size()); ++i)
            out.data[static_cast<size_t>(i - 1)] = Tvariant(static_cast<double>(nums[static_cast<size_t>(i)]));
    }
    vm.ReturnOutputArg(r);
}

void Tscriptlibrary::spreadsheetsymbolsProc(TatVirtualMachine& vm) {
    if (!fillcache()) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    const long long n = selectedarr->numrows;
    Tvariant r = slnewvector(n, varInteger);
    Tvararray& out = r.uniquearray();
    // Unlike the group numbers, rowsymbols counts from 0, hence i may equal the size and i - 1 is
    // the index. Rows without an entry keep 0.
    for (long long i = 1; i <= n && i <= static_cast<long long>(selectedarr->rowsymbols.size()); ++i)
        out.data[static_cast<size_t>(i - 1)] =
            Tvariant(symbolindex(slqstring(selectedarr->rowsymbols[static_cast<size_t>(i - 1)])));
    vm.ReturnOutputArg(r);
}

namespace {
// Turns a list counted from 0 into a string array with bounds 1..n. If the list is shorter than n
// the rest stays empty strings; entries beyond n are left out.
Tvariant slstrings(const TStringList& list, long long n) {
    Tvariant r = slnewvector(n, varString);
    Tvararray& out = r.uniquearray();
    for (long long i = 1; i <= n && i <= static_cast<long long>(list.size()); ++i)
        out.data[static_cast<size_t>(i - 1)] = Tvariant(list[static_cast<size_t>(i - 1)]);
    return r;
}
} // namespace

void Tscriptlibrary::spreadsheetrowlabelsProc(TatVirtualMachine& vm) {
    if (!fillcache()) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    vm.ReturnOutputArg(slstrings(selectedarr->rownames, selectedarr->numrows));
}

void Tscriptlibrary::spreadsheetcolumnlabelsProc(TatVirtualMachine& vm) {
    if (!fillcache()) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    vm.ReturnOutputArg(slstrings(selectedarr->colnames, selectedarr->numcolumns));
}

void Tscriptlibrary::spreadsheetcolumnProc(TatVirtualMachine& vm) {
    const int j = vm.GetInputArgAsInteger(0);
    // Script column 1 is grid column 4. With 10 grid columns the last is 9, so the script may ask
    // for 1 to 6, which is the 10 - 4 in the message.
    const int col = j + 3;
    if (j < 1 || col >= host.gridcolcount())
        throw Tscripterror("Spreadsheet column " + std::to_string(j) + " is outside the grid (columns 1 to " +
                           std::to_string(std::max(0, host.gridcolcount() - 4)) + ")");
    // Trailing empty cells are cut off, so the length of the result depends on the last filled
    // cell of this column. Data start at grid row 3; a column with nothing from there on gives 0
    // instead of an array.
    int last = host.gridrowcount() - 1;
    while (last > 2 && host.gridcell(col, last).isEmpty())
        --last;
    if (last <= 2) {
        vm.ReturnOutputArg(Tvariant(0));
        return;
    }
    // Rows 3 to last are last - 2 cells: with last = 7 the result has five elements.
    Tvariant r = slnewvector(last - 2);
    Tvararray& out = r.uniquearray();
    for (int row = 3; row <= last; ++row) {
        double value = MISSING;
        // The value is set back because the call may have changed it before failing. An unreadable
        // cell inside the column keeps its place as missing, so element i still belongs to grid
        // row i + 2.
        if (host.readcelltext(host.gridcell(col, row), value) != 0)
            value = MISSING;
        out.data[static_cast<size_t>(row - 3)] = Tvariant(value);
    }
    vm.ReturnOutputArg(r);
}

void Tscriptlibrary::spreadsheetsetProc(TatVirtualMachine& vm) {
    const int row = vm.GetInputArgAsInteger(0), column = vm.GetInputArgAsInteger(1);
    const QString text = slqstring(vm.GetInputArgAsString(2));
    // Cell (1, 1) is grid row 3, grid column 4, the first data cell as spreadsheet_column reads
    // it. Row 0 and column 0 are allowed and reach the grid row and column just before the data.
    const int gridrow = row + 2, gridcol = column + 3;
    if (row < 0 || column < 0 || gridrow >= host.gridrowcount() || gridcol >= host.gridcolcount())
        throw Tscripterror("Spreadsheet cell (" + std::to_string(row) + ", " + std::to_string(column) +
                           ") is outside the grid");
    host.setgridcell(gridcol, gridrow, text);
    // Set after the cell was written, so a call refused for its position leaves the flag as it
    // was.
    cellswritten = true;
}

// ---- element-wise functions ----

void Tscriptlibrary::elementwise(TatVirtualMachine& vm, double (*f)(double)) {
    const Tvariant& v = vm.GetInputArg(0);
    const char sep = vm.Scripter().DecimalSeparator;
    // a missing value stays missing; a result without a value is the engine's float error
    auto apply = [f](double x) { return ismissing(x) ? x : checkedfloat(f(x), x); };
    // The result takes the shape of the argument: a number gives a number, an array an array.
    // Results count from 1, so elements of the argument below index 1 are not carried over.
    if (!v.isarray()) {
        vm.ReturnOutputArg(Tvariant(apply(v.todouble(sep))));
    } else if (v.rawarray().dims == 1) {
        TarrayD x = slvector(v, sep);
        Tslcount poll;
        for (size_t i = 1; i < x.size(); ++i) {
            poll();
            // x is a copy, so the script's own array stays as it was. If one element fails, the
            // error ends the call and no partial result is returned.
            x[i] = apply(x[i]);
        }
        vm.ReturnOutputArg(slfromvector(x, static_cast<long long>(x.size()) - 1));
    } else {
        const long long m = std::max(0LL, slhigh(v, 1)), n = std::max(0LL, slhigh(v, 2));
        TarrayDD x = slmatrix(v, m, n, sep);
        Tslcount poll;
        // Polls after each row with its n elements, keeping the inner loop free of the counter.
        for (long long i = 1; i <= m; ++i, poll(n))
            for (long long j = 1; j <= n; ++j)
                x[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                    apply(x[static_cast<size_t>(i)][static_cast<size_t>(j)]);
        vm.ReturnOutputArg(slfrommatrix(x, m, n));
    }
}

void Tscriptlibrary::arrabsProc(TatVirtualMachine& vm) {
    elementwise(vm, [](double x) { return std::fabs(x); });
}
void Tscriptlibrary::arrcosProc(TatVirtualMachine& vm) {
    elementwise(vm, [](double x) { return std::cos(x); });
}
void Tscriptlibrary::arrsinProc(TatVirtualMachine& vm) {
    elementwise(vm, [](double x) { return std::sin(x); });
}
void Tscriptlibrary::arrtanProc(TatVirtualMachine& vm) {
    elementwise(vm, [](double x) { return std::tan(x); });
}
void Tscriptlibrary::arrsqrtProc(TatVirtualMachine& vm) {
    // A negative element gives NaN from a finite argument, which checkedfloat turns into an error.
    elementwise(vm, [](double x) { return std::sqrt(x); });
}
void Tscriptlibrary::arrlnProc(TatVirtualMachine& vm) {
    // The logarithm of 0 is minus infinity and that of a negative number NaN; both raise the float
    // error.
    elementwise(vm, [](double x) { return std::log(x); });
}
void Tscriptlibrary::arrexpProc(TatVirtualMachine& vm) {
    // Overflows for arguments above roughly 709.78, so 1000 raises the error instead of returning
    // infinity.
    elementwise(vm, [](double x) { return std::exp(x); });
}

// ---- linear algebra ----

void Tscriptlibrary::invProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    if (!v.isarray() || v.rawarray().dims != 2)
        return;
    const long long n = std::max(0LL, slhigh(v, 1));
    // n is the clamped number of rows, and the message shows the bounds as rows x columns.
    if (slhigh(v, 2) != n)
        throw Tscripterror("inv: the matrix is not square (" + std::to_string(n) + " x " +
                           std::to_string(slhigh(v, 2)) + ")");
    TarrayDD a = slmatrix(v, n, n, vm.Scripter().DecimalSeparator);
    slnomissing(a, n, n, "inv");
    // gaussj solves for right-hand sides while it inverts. One zero column is handed in to satisfy
    // it, and b is not looked at afterwards; the inverse replaces a.
    TarrayDD b(static_cast<size_t>(n) + 1, TarrayD(2, 0.0));
    int err = 0;
    {
        // Closed before the result is built, so message capture covers the inversion alone. The
        // text it caught is used if err is set.
        Tslmessages messages;
        gaussj(a, static_cast<int>(n), b, 1, err);
        vm.Poll(); // a stopped inversion is given up, not reported
        if (err)
            messages.failed("Error in Gauss - singular matrix");
    }
    vm.ReturnOutputArg(slfrommatrix(a, n, n));
}

void Tscriptlibrary::arrmultProc(TatVirtualMachine& vm) {
    const Tvariant& va = vm.GetInputArg(0);
    const Tvariant& vb = vm.GetInputArg(1);
    if (!va.isarray() || !vb.isarray())
        return;
    // The inner size k must be the number of columns of the first and of rows of the second
    // matrix: 2 x 3 times 3 x 4 gives 2 x 4.
    const long long m = std::max(0LL, slhigh(va, 1)), k = std::max(0LL, slhigh(va, 2));
    const long long n = std::max(0LL, slhigh(vb, 2));
    if (std::max(0LL, slhigh(vb, 1)) != k)
        throw Tscripterror("arrmult: the sizes do not match (" + std::to_string(m) + " x " + std::to_string(k) +
                           " times " + std::to_string(slhigh(vb, 1)) + " x " + std::to_string(n) + ")");
    const char sep = vm.Scripter().DecimalSeparator;
    const TarrayDD a = slmatrix(va, m, k, sep);
    const TarrayDD b = slmatrix(vb, k, n, sep);
    // Checked before multiplying, since one missing value would spread over a whole row or column
    // of the product.
    slnomissing(a, m, k, "arrmult");
    slnomissing(b, k, n, "arrmult");
    TarrayDD c(static_cast<size_t>(m) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    // Polls at each row of the result, because one row costs k * n multiplications.
    Tslcount poll(1);
    for (long long i = 1; i <= m; ++i) {
        poll();
        TarrayD& ci = c[static_cast<size_t>(i)];
        const TarrayD& ai = a[static_cast<size_t>(i)];
        // The middle loop runs over the rows of b, so the innermost one walks along two stored
        // rows. Taking the sum over l innermost would jump to another row vector at each step.
        for (long long l = 1; l <= k; ++l) {
            const double x = ai[static_cast<size_t>(l)];
            const TarrayD& bl = b[static_cast<size_t>(l)];
            for (long long j = 1; j <= n; ++j)
                ci[static_cast<size_t>(j)] += x * bl[static_cast<size_t>(j)];
        }
    }
    vm.ReturnOutputArg(slfrommatrix(c, m, n));
}

void Tscriptlibrary::svdProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    if (!v.isarray())
        return;
    const long long m = std::max(0LL, slhigh(v, 1)), n = std::max(0LL, slhigh(v, 2));
    TarrayDD a = slmatrix(v, m, n, vm.Scripter().DecimalSeparator);
    slnomissing(a, m, n, "svd");
    // the decomposition works on at least n rows (zero rows below a wide matrix)
    if (m < n)
        a.resize(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    // w receives one value per column and vv an n x n matrix, whatever the number of rows.
    TarrayD w(static_cast<size_t>(n) + 1, 0.0);
    TarrayDD vv(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    int err = 0;
    {
        Tslmessages messages;
        svdcmp(a, static_cast<int>(m), static_cast<int>(n), w, vv, err, false);
        // Polled before err is examined, so a run that is being stopped ends as stopped and not
        // with a convergence error.
        vm.Poll();
        if (err)
            messages.failed("SVD did not converge");
    }
    // Sorts the values in w and moves the columns of vv with them, so that column j still belongs
    // to w[j]. The result is vv with w as column n + 1: a 5 x 3 matrix gives 3 x 4.
    eigsrt(w, vv, static_cast<int>(n));
    vm.ReturnOutputArg(slfrommatrix(vv, n, n, &w));
}

void Tscriptlibrary::eigProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    if (!v.isarray())
        return;
    const long long n = std::max(0LL, slhigh(v, 2));
    if (slhigh(v, 1) != n)
        throw Tscripterror("eig: the matrix is not square (" + std::to_string(slhigh(v, 1)) + " x " +
                           std::to_string(n) + ")");
    TarrayDD a = slmatrix(v, n, n, vm.Scripter().DecimalSeparator);
    slnomissing(a, n, n, "eig");
    // Handed over empty for eigen to fill, whereas vv is given its full size beforehand.
    TarrayD d;
    TarrayDD vv(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    {
        Tslmessages messages;
        const bool converged = eigen(a, static_cast<int>(n), d, vv);
        vm.Poll();
        if (!converged)
            messages.failed("Eigenanalysis did not converge");
    }
    // Guarantees the n + 1 entries that the sort and slfrommatrix index, also when n is 0.
    d.resize(static_cast<size_t>(n) + 1, 0.0);
    eigsrt(d, vv, static_cast<int>(n));
    // The same layout as svd: vectors in columns 1 to n and the values in column n + 1.
    vm.ReturnOutputArg(slfrommatrix(vv, n, n, &d));
}

void Tscriptlibrary::covProc(TatVirtualMachine& vm) {
    const Tvariant& v = vm.GetInputArg(0);
    if (!v.isarray())
        return;
    const long long m = std::max(0LL, slhigh(v, 1)), n = std::max(0LL, slhigh(v, 2));
    const TarrayDD a = slmatrix(v, m, n, vm.Scripter().DecimalSeparator);
    TarrayD mean(static_cast<size_t>(n) + 1, 0.0);
    // The mean of a column uses all its present values, including rows that later drop out of a
    // pair because the other column is missing there.
    for (long long p = 1; p <= n; ++p) {
        double sum = 0;
        long long count = 0;
        for (long long r = 1; r <= m; ++r) {
            const double x = a[static_cast<size_t>(r)][static_cast<size_t>(p)];
            if (!ismissing(x)) {
                sum += x;
                ++count;
            }
        }
        // The 0 for a column without values has no effect on the result: no pair with that column
        // is complete, so those entries become missing.
        mean[static_cast<size_t>(p)] = count > 0 ? sum / static_cast<double>(count) : 0.0;
    }
    TarrayDD c(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    // One step is a pair of columns and reads all m rows, so each pair polls.
    Tslcount poll(1);
    // The matrix is symmetric, so p starts at i and the value is written to both places.
    for (long long i = 1; i <= n; ++i)
        for (long long p = i; p <= n; ++p) {
            poll();
            double sum = 0;
            long long count = 0;
            for (long long r = 1; r <= m; ++r) {
                const double xi = a[static_cast<size_t>(r)][static_cast<size_t>(i)];
                const double xp = a[static_cast<size_t>(r)][static_cast<size_t>(p)];
                if (!ismissing(xi) && !ismissing(xp)) {
                    // Sums the products of deviations over rows where both columns are present.
                    // For 1, 2, 3 and 2, 4, 6 the means are 2 and 4, the sum is 2 + 0 + 2 = 4, and
                    // dividing by 3 - 1 gives 2.
                    sum += (xp - mean[static_cast<size_t>(p)]) * (xi - mean[static_cast<size_t>(i)]);
                    ++count;
                }
            }
            // fewer than two complete rows: the missing value
            const double value = count >= 2 ? sum / static_cast<double>(count - 1) : MISSING;
            c[static_cast<size_t>(i)][static_cast<size_t>(p)] = value;
            c[static_cast<size_t>(p)][static_cast<size_t>(i)] = value;
        }
    vm.ReturnOutputArg(slfrommatrix(c, n, n));
}

// ---- scalar functions, random numbers and fits ----

void Tscriptlibrary::tanProc(TatVirtualMachine& vm) {
    const double x = vm.GetInputArgAsFloat(0);
    // A finite x with a result that is not finite is an error; an x that already came in infinite
    // passes on as NaN.
    vm.ReturnOutputArg(Tvariant(checkedfloat(std::tan(x), x)));
}

void Tscriptlibrary::arctan2Proc(TatVirtualMachine& vm) {
    // The first argument is y, the second x: arctan2(1, -1) is about 2.356. Finite arguments give
    // a finite angle, even for 0 and 0, so no check of the result is needed.
    vm.ReturnOutputArg(Tvariant(std::atan2(vm.GetInputArgAsFloat(0), vm.GetInputArgAsFloat(1))));
}

void Tscriptlibrary::fresnelProc(TatVirtualMachine& vm) {
    double s = 0, c = 0;
    frenel(s, c, vm.GetInputArgAsFloat(0));
    // Returns two elements, s and then c; the leading 0.0 fills slot 0, which slfromvector skips.
    vm.ReturnOutputArg(slfromvector({0.0, s, c}, 2));
}

void Tscriptlibrary::gaussProc(TatVirtualMachine& vm) {
    const double mean = vm.GetInputArgAsFloat(0), sd = vm.GetInputArgAsFloat(1);
    // Scales and shifts one draw of gasdev. With an sd of 0 the result is the mean, but a draw is
    // still taken.
    vm.ReturnOutputArg(Tvariant(mean + sd * gasdev()));
}

void Tscriptlibrary::gammaProc(TatVirtualMachine& vm) {
    // large orders take one rejection loop of a handful of draws: any integer order is quick
    vm.ReturnOutputArg(Tvariant(gamdev(vm.GetInputArgAsInteger(0))));
}

void Tscriptlibrary::invnormProc(TatVirtualMachine& vm) {
    const double p = vm.GetInputArgAsFloat(0);
    double z = MISSING; // outside [0, 1) the quantile is not defined
    // z is passed in already set to missing, so it keeps that value if gauinv does not assign it.
    gauinv(z, p);
    vm.ReturnOutputArg(Tvariant(z));
}

void Tscriptlibrary::invchi2Proc(TatVirtualMachine& vm) {
    const double p = vm.GetInputArgAsFloat(0), df = vm.GetInputArgAsFloat(1);
    int err = 0;
    double x;
    {
        Tslmessages messages;
        // getchi2 takes the degrees of freedom before the probability, the reverse of the script's
        // order. The result is used after err has been found zero.
        x = getchi2(err, df, p);
        if (err)
            messages.failed("Error in GETCHI2: Iter > ItMax");
    }
    vm.ReturnOutputArg(Tvariant(x));
}

void Tscriptlibrary::linfitProc(TatVirtualMachine& vm) {
    const Tvariant& vx = vm.GetInputArg(0);
    const Tvariant& vy = vm.GetInputArg(1);
    if (!vx.isarray() || !vy.isarray())
        return;
    const char sep = vm.Scripter().DecimalSeparator;
    const TarrayD x = slvector(vx, sep);
    const long long n = static_cast<long long>(x.size()) - 1;
    // y is read to the length of x: surplus values are ignored and too few raise a bounds error.
    const TarrayD y = slvectorto(vy, n, sep);
    const TarrayD sig(static_cast<size_t>(n) + 1, 0.0);
    double a = 0, b = 0, siga = 0, sigb = 0, chi2 = 0, q = 0;
    bool err = false;
    linfit(x, y, static_cast<int>(n), sig, false, a, b, siga, sigb, chi2, q, false, err);
    // The outputs are replaced together, so a script sees four missing values instead of a partly
    // filled fit. No error is raised.
    if (err) // no complete pair or no spread in x: no line
        a = b = siga = sigb = MISSING;
    // The order for the script is b, a, sigb, siga, which differs from that of the call above.
    // chi2 and q are received but not passed on.
    vm.ReturnOutputArg(slfromvector({0.0, b, a, sigb, siga}, 4));
}
