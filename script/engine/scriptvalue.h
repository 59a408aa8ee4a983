// Script values: the variant that scripts and host functions exchange (empty, integer, float,
// Boolean, string or a variant array of one or two dimensions), its conversions and the number
// formatting of the script engine. Plain C++, no Qt.
//
// Values have value semantics: copying a variant that holds a string or an array shares the data
// until one of the copies is changed (copy on write), so an array assigned to another variable or
// handed to a host function is a copy as far as anybody can tell. Reference counts are not atomic:
// a value belongs to the thread that runs the script.
#pragma once

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Element types of variant arrays, as VarArrayCreate takes them.
enum : int {
    varEmpty = 0,
    varSmallint = 2,
    varInteger = 3,
    varSingle = 4,
    varDouble = 5,
    varCurrency = 6,
    varDate = 7,
    varOleStr = 8,
    varBoolean = 11,
    varVariant = 12,
    varShortInt = 16,
    varByte = 17,
    varWord = 18,
    varLongWord = 19,
    varInt64 = 20,
    varString = 0x100,
    varUString = 0x102
};

// The exception class of a run-time error, as "on E: EConvertError do" in a script sees it.
struct Teclass {
    const char* name;
};

// A script error: compile errors, run-time errors and errors that host functions raise. A row of 0
// means "not known yet": the engine fills in the position of the statement or call that failed.
class Tscripterror : public std::runtime_error {
public:
    explicit Tscripterror(const std::string& message, int row = 0, int col = 0)
        : std::runtime_error(message), row(row), col(col) {}
    Tscripterror(Teclass c, const std::string& message) : std::runtime_error(message), row(0), col(0), eclass(c.name) {}
    int row, col;
    const char* eclass = "Exception"; // a name of scriptexceptionclasses()
};

enum class Tvarkind : std::uint8_t { Empty, Integer, Double, Boolean, String, Array };

struct Theapobject {
    int refs = 1;
};
struct Tvarstring;
struct Tvararray;

class Tvariant {
public:
    Tvariant() noexcept { u.i = 0; }
    Tvariant(int v) noexcept : k(Tvarkind::Integer) { u.i = v; }
    Tvariant(long v) noexcept : k(Tvarkind::Integer) { u.i = v; }
    Tvariant(long long v) noexcept : k(Tvarkind::Integer) { u.i = v; }
    Tvariant(unsigned v) noexcept : k(Tvarkind::Integer) { u.i = v; }
    Tvariant(unsigned long v) noexcept : k(Tvarkind::Integer) { u.i = static_cast<long long>(v); }
    Tvariant(unsigned long long v) noexcept : k(Tvarkind::Integer) { u.i = static_cast<long long>(v); }
    Tvariant(double v) noexcept : k(Tvarkind::Double) { u.d = v; }
    Tvariant(bool v) noexcept : k(Tvarkind::Boolean) { u.i = 0, u.b = v; }
    Tvariant(const std::string& s);
    Tvariant(std::string&& s);
    Tvariant(const char* s);
    Tvariant(const Tvariant& o) noexcept : k(o.k), u(o.u) {
        if (heap())
            ++u.p->refs;
    }
    Tvariant(Tvariant&& o) noexcept : k(o.k), u(o.u) { o.k = Tvarkind::Empty; }
    Tvariant& operator=(const Tvariant& o) noexcept {
        if (o.heap())
            ++o.u.p->refs;
        if (heap())
            release();
        k = o.k;
        u = o.u;
        return *this;
    }
    Tvariant& operator=(Tvariant&& o) noexcept {
        if (this != &o) {
            if (heap())
                release();
            k = o.k;
            u = o.u;
            o.k = Tvarkind::Empty;
        }
        return *this;
    }
    ~Tvariant() {
        if (heap())
            release();
    }

    Tvarkind kind() const { return k; }
    bool isempty() const { return k == Tvarkind::Empty; }
    bool isinteger() const { return k == Tvarkind::Integer; }
    bool isdouble() const { return k == Tvarkind::Double; }
    bool isnumber() const { return k == Tvarkind::Integer || k == Tvarkind::Double; }
    bool isboolean() const { return k == Tvarkind::Boolean; }
    bool isstring() const { return k == Tvarkind::String; }
    bool isarray() const { return k == Tvarkind::Array; }

    // Raw access; the kind must match.
    long long rawint() const { return u.i; }
    double rawdouble() const { return u.d; }
    bool rawbool() const { return u.b; }
    const std::string& rawstr() const;
    const Tvararray& rawarray() const { return *reinterpret_cast<const Tvararray*>(u.p); }
    // The array, made private to this variant first when it is shared (copy on write).
    Tvararray& uniquearray();
    // The string, made private to this variant first when it is shared; change it only through
    // Tvarstring's members, which keep the memory budget in step.
    Tvarstring& uniquestring();
    // Whether the string or array is shared with another variant (a change would copy it first).
    bool shared() const { return heap() && u.p->refs > 1; }
    // Whether both variants hold the very same string or array (not merely equal ones).
    bool sameheap(const Tvariant& o) const { return heap() && o.k == k && o.u.p == u.p; }
    void setint(long long v) noexcept {
        if (heap())
            release();
        k = Tvarkind::Integer;
        u.i = v;
    }

    // Conversions. Numbers convert to each other (a float to an integer is rounded, halves to
    // even); strings convert to numbers when they read as one (decimalsep is the decimal mark);
    // an empty value is 0, '' or False. An array converts to nothing: "Array used as a number".
    double todouble(char decimalsep = '.') const;
    long long tointeger(char decimalsep = '.') const;
    bool toboolean() const;
    std::string tostring(char decimalsep = '.') const;
    // Name of the kind for messages ("Integer", "Double", "String", ...).
    const char* kindname() const;

    // Elements of an array (indices as the array's bounds say); errors when this is not an array,
    // when the number of indices differs from the number of dimensions, or out of bounds.
    Tvariant getelement(int i) const;
    Tvariant getelement(int i, int j) const;
    void setelement(int i, const Tvariant& v);
    void setelement(int i, int j, const Tvariant& v);

private:
    friend struct Tvararray;
    bool heap() const { return k >= Tvarkind::String; }
    void release() noexcept {
        if (--u.p->refs == 0)
            destroy();
    }
    void destroy() noexcept;
    explicit Tvariant(Tvararray* a) noexcept;

    Tvarkind k = Tvarkind::Empty;
    union {
        long long i;
        double d;
        bool b;
        Theapobject* p;
    } u;

    friend Tvariant VarArrayCreate(const std::vector<long long>& bounds, int vartype);
    friend Tvariant makevararray(int dims, const long long* lo, const long long* hi, int vartype, void (*poll)());
};

struct Tvarstring : Theapobject {
    explicit Tvarstring(std::string&& s);
    ~Tvarstring();
    // Appends in place (amortised constant time per byte); errors beyond the string or memory limit.
    void append(const char* p, size_t n);
    void append(const std::string& t) { append(t.data(), t.size()); }
    std::string s;
};

// A variant array: one or two dimensions with any bounds, elements of one type (varInteger,
// varDouble, varString, varBoolean or varVariant after normalisation); stored row by row.
struct Tvararray : Theapobject {
    int dims = 1;
    long long lo[2] = {0, 0}, hi[2] = {-1, 0};
    int elemtype = varVariant;
    int nest = 1; // arrays inside arrays: depth of the nesting, bounded
    std::vector<Tvariant> data;

    Tvararray() = default;
    Tvararray(const Tvararray& o);
    ~Tvararray();
    long long count(int d) const { return hi[d] - lo[d] + 1; }
    // The element at the given indices (n of them); bounds are checked.
    Tvariant& at(const long long* idx, int n);
    const Tvariant& at(const long long* idx, int n) const;
    // Stores v converted to the element type.
    void store(Tvariant& slot, const Tvariant& v, char decimalsep = '.');
};

inline const std::string& Tvariant::rawstr() const { return static_cast<const Tvarstring*>(u.p)->s; }

// Host-side array functions, named as the script built-ins.
// bounds: low and high bound of each dimension, [lo, hi] or [lo1, hi1, lo2, hi2].
Tvariant VarArrayCreate(const std::vector<long long>& bounds, int vartype);
// A new array with every element the zero of its type. For a host function that makes large
// arrays while a run may be stopped: poll, when given, is called between slices of 262 144
// elements, and may throw to give the array up.
Tvariant makevararray(int dims, const long long* lo, const long long* hi, int vartype);
Tvariant makevararray(int dims, const long long* lo, const long long* hi, int vartype, void (*poll)());
bool VarIsArray(const Tvariant& v);
int VarArrayDimCount(const Tvariant& v); // 0 for a value that is not an array
long long VarArrayLowBound(const Tvariant& v, int dim);
long long VarArrayHighBound(const Tvariant& v, int dim);

// The general number format of the engine: up to 15 significant digits, fixed notation unless
// the decimal exponent is above 15 or below -3 ("1E15", "1.5E-7"), "NAN", "INF", "-INF".
std::string scriptfloattostr(double v, char decimalsep = '.');
// Reads a whole text (blanks around it allowed) as a number with the given decimal mark.
bool scriptstrtofloat(const std::string& s, char decimalsep, double& out);
// Reads a whole text as an integer: decimal digits or $hex, optional sign.
bool scriptstrtoint(const std::string& s, long long& out);
// Rounds a float to an integer, halves to even; error when it does not fit in 64 bits.
long long scriptround(double v);
// Truncates a float to an integer; error when it does not fit in 64 bits.
long long scripttrunc(double v);

// A float result of finite operands that is infinite or undefined is an error: "Floating point
// overflow" or "Invalid floating point operation". Infinities and NaNs that came in (from the
// host) pass on.
[[noreturn]] void scriptfloaterror(double result);
inline double checkedfloat(double result, double x, double y = 0.0) {
    if (!std::isfinite(result) && std::isfinite(x) && std::isfinite(y))
        scriptfloaterror(result);
    return result;
}

// Limits that keep a script from exhausting the process: the largest array (elements) and string
// (bytes), and the memory that all script strings and arrays together may hold.
constexpr long long scriptmaxarrayelements = 16'777'216;
constexpr long long scriptmaxstringlength = 64LL << 20;
void setscriptmemorylimit(long long bytes);
long long scriptmemorylimit();
long long scriptmemoryinuse();
