/*
 * Holds the values scripts compute with: strings and arrays on the heap with a reference count,
 * their conversions, and the parsing and printing of numbers. Heap data are charged to one
 * process-wide counter before they are allocated and given back by the destructors, so a charge
 * must match what the destructor will compute from the size. A shared string or array is copied
 * before it is changed. Failures are thrown as Tscripterror, many with an exception class a script
 * can name.
 */
#include "script/engine/scriptvalue.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Shared by all threads. Relaxed order is enough because the counters guard no other data.
std::atomic<long long> memoryinuse{0};
std::atomic<long long> memorylimit{512LL << 20};

constexpr int maxnesting = 64;

// Adds first and checks afterwards, so two threads cannot both pass on the same remaining room.
// With a limit of 1000 and 900 in use, a charge of 200 gives 1100, is taken back to 900 and
// throws. After a throw the caller has nothing to return.
void charge(long long bytes) {
    const long long now = memoryinuse.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now > memorylimit.load(std::memory_order_relaxed)) {
        memoryinuse.fetch_sub(bytes, std::memory_order_relaxed);
        throw Tscripterror(Teclass{"EOutOfMemory"},
                           "Out of memory: the script's data exceed " +
                               std::to_string(memorylimit.load(std::memory_order_relaxed) >> 20) + " MB");
    }
}
void uncharge(long long bytes) { memoryinuse.fetch_sub(bytes, std::memory_order_relaxed); }

// Counts the length, not the capacity, so that creation, append and destruction add up: 5
// characters cost 37, appending 3 charges 3 more, and the destructor returns 40.
long long stringcost(const std::string& s) { return static_cast<long long>(s.size()) + 32; }
long long arraycost(const Tvararray& a) { return static_cast<long long>(a.data.size() * sizeof(Tvariant)) + 64; }

// Reduces the type codes to the five that store and makevararray tell apart. Currency and dates
// become doubles, and an unknown code throws.
int normalisetype(int vartype) {
    switch (vartype) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return varInteger;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        return varDouble;
    case varOleStr:
    case varString:
    case varUString:
        return varString;
    case varBoolean:
        return varBoolean;
    case varVariant:
        return varVariant;
    default:
        throw Tscripterror("Invalid variant array element type " + std::to_string(vartype));
    }
}

// Strips control characters as well as blanks. The unsigned cast keeps bytes from 0x80 up, which
// could otherwise compare as negative and be cut off.
std::string trimmed(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && static_cast<unsigned char>(s[a]) <= ' ')
        ++a;
    while (b > a && static_cast<unsigned char>(s[b - 1]) <= ' ')
        --b;
    return s.substr(a, b - a);
}

[[noreturn]] void toolong() {
    throw Tscripterror(Teclass{"EOutOfMemory"},
                       "String too long (more than " + std::to_string(scriptmaxstringlength >> 20) + " MB)");
}

[[noreturn]] void notanumber(const std::string& s) {
    throw Tscripterror(Teclass{"EConvertError"}, "Could not convert '" + s + "' to a number");
}

} // namespace

// Lowering the limit below the amount in use frees nothing; further charges fail until enough data
// are released.
void setscriptmemorylimit(long long bytes) { memorylimit.store(bytes, std::memory_order_relaxed); }
long long scriptmemorylimit() { return memorylimit.load(std::memory_order_relaxed); }
long long scriptmemoryinuse() { return memoryinuse.load(std::memory_order_relaxed); }

// ---- strings and arrays on the heap ----

Tvarstring::Tvarstring(std::string&& str) {
    // Both checks come before the move. If one throws, the object was never constructed, its
    // destructor does not run, and nothing remains charged.
    if (static_cast<long long>(str.size()) > scriptmaxstringlength)
        toolong();
    charge(stringcost(str));
    s = std::move(str);
}
Tvarstring::~Tvarstring() { uncharge(stringcost(s)); }

void Tvarstring::append(const char* p, size_t n) {
    if (static_cast<long long>(s.size() + n) > scriptmaxstringlength)
        toolong();
    charge(static_cast<long long>(n));
    // The destructor counts only characters that are in s, so when growing fails the charge for
    // the new ones must be returned here.
    try {
        s.append(p, n);
    } catch (...) {
        uncharge(static_cast<long long>(n));
        throw;
    }
}

// The copy starts with a reference count of its own instead of taking over that of o. The
// destructor does not run for a half-built copy, hence the explicit uncharge when copying the
// elements fails.
Tvararray::Tvararray(const Tvararray& o)
    : Theapobject(), dims(o.dims), lo{o.lo[0], o.lo[1]}, hi{o.hi[0], o.hi[1]}, elemtype(o.elemtype), nest(o.nest) {
    charge(static_cast<long long>(o.data.size() * sizeof(Tvariant)) + 64);
    try {
        data = o.data;
    } catch (...) {
        uncharge(static_cast<long long>(o.data.size() * sizeof(Tvariant)) + 64);
        throw;
    }
}
Tvararray::~Tvararray() { uncharge(arraycost(*this)); }

Tvariant& Tvararray::at(const long long* idx, int n) {
    return const_cast<Tvariant&>(static_cast<const Tvararray*>(this)->at(idx, n));
}

const Tvariant& Tvararray::at(const long long* idx, int n) const {
    if (n != dims)
        throw Tscripterror("Wrong number of indices: the array has " + std::to_string(dims) + " dimension" +
                           (dims == 1 ? "" : "s"));
    // The last index varies fastest. With bounds 1..2 and 0..3, the indices (2, 1) give 1 after
    // the first round and 1 * 4 + 1 = 5 after the second. In an empty dimension the high bound is
    // below the low one, so every index is rejected.
    long long pos = 0;
    for (int d = 0; d < n; ++d) {
        if (idx[d] < lo[d] || idx[d] > hi[d])
            throw Tscripterror(Teclass{"ERangeError"}, "Array index out of bounds (" + std::to_string(idx[d]) +
                                                           " not in " + std::to_string(lo[d]) + ".." +
                                                           std::to_string(hi[d]) + ")");
        pos = pos * count(d) + (idx[d] - lo[d]);
    }
    return data[static_cast<size_t>(pos)];
}

// Converts v to the element type before slot is assigned, so a failed conversion leaves the old
// element in place. The slot must belong to this array, since nest is updated along with it.
void Tvararray::store(Tvariant& slot, const Tvariant& v, char decimalsep) {
    switch (elemtype) {
    case varInteger:
        slot = Tvariant(v.tointeger(decimalsep));
        break;
    case varDouble:
        slot = Tvariant(v.todouble(decimalsep));
        break;
    case varString:
        slot = v.isstring() ? v : Tvariant(v.tostring(decimalsep));
        break;
    case varBoolean:
        slot = Tvariant(v.toboolean());
        break;
    default:
        if (v.isarray()) {
            // Storing an array of nesting 2 raises this one to at least 3. The value is not
            // lowered when the element is replaced later, so it can exceed the real depth. The
            // limit also bounds the recursion when nested arrays are destroyed.
            const int depth = v.rawarray().nest + 1;
            if (depth > maxnesting)
                throw Tscripterror("Arrays nested too deeply");
            if (depth > nest)
                nest = depth;
        }
        slot = v;
    }
}

// ---- the variant ----

Tvariant::Tvariant(const std::string& s) : Tvariant(std::string(s)) {}
Tvariant::Tvariant(std::string&& s) {
    u.p = new Tvarstring(std::move(s));
    k = Tvarkind::String;
}
Tvariant::Tvariant(const char* s) : Tvariant(std::string(s)) {}
// Takes over the array without charging for it; whoever created it has done so.
Tvariant::Tvariant(Tvararray* a) noexcept : k(Tvarkind::Array) { u.p = a; }

// The kind selects the destructor, which returns the memory charge. Everything but a string is
// deleted as an array, so this must not be called for kinds without a heap object.
void Tvariant::destroy() noexcept {
    if (k == Tvarkind::String)
        delete static_cast<Tvarstring*>(u.p);
    else
        delete static_cast<Tvararray*>(u.p);
}

// Must be called on an array before its elements are changed, so that other holders keep the old
// contents. The copy is made before the count is lowered: if it throws, this variant still refers
// to the shared array. As the count was above 1, lowering it never leaves the old array without a
// holder.
Tvararray& Tvariant::uniquearray() {
    auto* a = static_cast<Tvararray*>(u.p);
    if (a->refs > 1) {
        auto* copy = new Tvararray(*a);
        --a->refs;
        u.p = copy;
        return *copy;
    }
    return *a;
}

Tvarstring& Tvariant::uniquestring() {
    auto* s = static_cast<Tvarstring*>(u.p);
    if (s->refs > 1) {
        // The same order as for arrays: a failed copy leaves the shared string and its count
        // untouched.
        auto* copy = new Tvarstring(std::string(s->s));
        --s->refs;
        u.p = copy;
        return *copy;
    }
    return *s;
}

const char* Tvariant::kindname() const {
    switch (k) {
    case Tvarkind::Empty:
        return "Empty";
    case Tvarkind::Integer:
        return "Integer";
    case Tvarkind::Double:
        return "Double";
    case Tvarkind::Boolean:
        return "Boolean";
    case Tvarkind::String:
        return "String";
    case Tvarkind::Array:
        return "Array";
    }
    return "?";
}

double Tvariant::todouble(char decimalsep) const {
    switch (k) {
    case Tvarkind::Empty:
        return 0.0;
    case Tvarkind::Integer:
        return static_cast<double>(u.i);
    case Tvarkind::Double:
        return u.d;
    case Tvarkind::Boolean:
        return u.b ? 1.0 : 0.0;
    case Tvarkind::String: {
        // The integer parser goes first because it also takes hexadecimal text: '$1F' gives 31,
        // which the float parser would refuse. Decimal integers too large for 64 bits fall through
        // to the float parser.
        long long i;
        if (scriptstrtoint(rawstr(), i))
            return static_cast<double>(i);
        double d;
        if (scriptstrtofloat(rawstr(), decimalsep, d))
            return d;
        notanumber(rawstr());
    }
    case Tvarkind::Array:
        break;
    }
    throw Tscripterror(Teclass{"EVariantError"}, "Array used as a number");
}

long long Tvariant::tointeger(char decimalsep) const {
    switch (k) {
    case Tvarkind::Integer:
        return u.i;
    case Tvarkind::Double:
        return scriptround(u.d);
    case Tvarkind::String: {
        // Text that is an integer is read directly, since a detour through double would lose
        // digits beyond 2^53. Other numeric text is rounded like a double, so '2.5' gives 2.
        long long i;
        if (scriptstrtoint(rawstr(), i))
            return i;
        return scriptround(todouble(decimalsep));
    }
    default:
        return static_cast<long long>(todouble(decimalsep));
    }
}

bool Tvariant::toboolean() const {
    switch (k) {
    case Tvarkind::Empty:
        return false;
    case Tvarkind::Integer:
        return u.i != 0;
    case Tvarkind::Double:
        return u.d != 0.0;
    case Tvarkind::Boolean:
        return u.b;
    case Tvarkind::String: {
        // The words are accepted in any case and with blanks around them. Other text must be a
        // number, so an empty string throws instead of counting as False.
        const std::string t = trimmed(rawstr());
        if (t.size() == 4 && strncasecmp(t.c_str(), "true", 4) == 0)
            return true;
        if (t.size() == 5 && strncasecmp(t.c_str(), "false", 5) == 0)
            return false;
        return todouble() != 0.0;
    }
    case Tvarkind::Array:
        break;
    }
    throw Tscripterror(Teclass{"EVariantError"}, "Array used as a Boolean");
}

std::string Tvariant::tostring(char decimalsep) const {
    switch (k) {
    case Tvarkind::Empty:
        return std::string();
    case Tvarkind::Integer:
        return std::to_string(u.i);
    case Tvarkind::Double:
        return scriptfloattostr(u.d, decimalsep);
    case Tvarkind::Boolean:
        return u.b ? "True" : "False";
    case Tvarkind::String:
        return rawstr();
    case Tvarkind::Array:
        break;
    }
    throw Tscripterror(Teclass{"EVariantError"}, "Array used as a string");
}

Tvariant Tvariant::getelement(int i) const {
    if (!isarray())
        throw Tscripterror("Not an array");
    // An array of two dimensions is refused by at, which compares the number of indices with the
    // dimensions.
    const long long idx[1] = {i};
    return rawarray().at(idx, 1);
}

Tvariant Tvariant::getelement(int i, int j) const {
    if (!isarray())
        throw Tscripterror("Not an array");
    const long long idx[2] = {i, j};
    return rawarray().at(idx, 2);
}

void Tvariant::setelement(int i, const Tvariant& v) {
    if (!isarray())
        throw Tscripterror("Not an array");
    const long long idx[1] = {i};
    // The array is made unique before at is called, because the slot reference has to point into
    // the copy that will be changed.
    Tvararray& a = uniquearray();
    a.store(a.at(idx, 1), v);
}

void Tvariant::setelement(int i, int j, const Tvariant& v) {
    if (!isarray())
        throw Tscripterror("Not an array");
    const long long idx[2] = {i, j};
    Tvararray& a = uniquearray();
    a.store(a.at(idx, 2), v);
}

// ---- arrays from the host side ----

Tvariant makevararray(int dims, const long long* lo, const long long* hi, int vartype) {
    return makevararray(dims, lo, hi, vartype, nullptr);
}

// The optional poll is called before each slice of a fill, so that creating a large array can be
// broken off; it does so by throwing.
Tvariant makevararray(int dims, const long long* lo, const long long* hi, int vartype, void (*poll)()) {
    if (dims < 1 || dims > 2)
        throw Tscripterror("Only arrays of one or two dimensions are supported");
    const int type = normalisetype(vartype);
    long long total = 1;
    for (int d = 0; d < dims; ++d) {
        // A high bound one below the low bound is allowed and gives an empty array: 0..-1 has 0
        // elements, while 0..-2 is an error. Limiting the bounds to 32 bits keeps the subtraction
        // from overflowing.
        if (lo[d] < -2147483647LL || lo[d] > 2147483647LL || hi[d] < -2147483647LL || hi[d] > 2147483647LL ||
            hi[d] - lo[d] + 1 < 0)
            throw Tscripterror("Invalid array bounds " + std::to_string(lo[d]) + ".." + std::to_string(hi[d]));
        const long long n = hi[d] - lo[d] + 1;
        // Dividing the limit instead of multiplying the counts avoids an overflow. The test of n
        // keeps an empty dimension from dividing by zero.
        if (n > 0 && total > scriptmaxarrayelements / n)
            throw Tscripterror("Array too large (more than " + std::to_string(scriptmaxarrayelements) + " elements)");
        total *= n;
    }
    if (total > scriptmaxarrayelements)
        throw Tscripterror("Array too large (more than " + std::to_string(scriptmaxarrayelements) + " elements)");
    // Charged before anything is allocated, so a request beyond the limit fails without touching
    // the memory.
    charge(static_cast<long long>(total * sizeof(Tvariant)) + 64);
    Tvararray* a;
    try {
        a = new Tvararray;
    } catch (...) {
        uncharge(static_cast<long long>(total * sizeof(Tvariant)) + 64);
        throw;
    }
    Tvariant result(a); // owns a from here on; its destructor gives the charge back
    a->dims = dims;
    a->elemtype = type;
    for (int d = 0; d < dims; ++d) {
        a->lo[d] = lo[d];
        a->hi[d] = hi[d];
    }
    // Stays Empty for elements of type Variant.
    Tvariant zero;
    if (type == varInteger)
        zero = Tvariant(0);
    else if (type == varDouble)
        zero = Tvariant(0.0);
    else if (type == varString)
        zero = Tvariant(std::string());
    else if (type == varBoolean)
        zero = Tvariant(false);
    try {
        if (!poll) {
            a->data.assign(static_cast<size_t>(total), zero);
        } else {
            // 600000 elements are filled in slices of 262144, 262144 and 75712. The room is
            // reserved beforehand, so no slice moves the elements already filled.
            constexpr size_t slice = 1 << 18;
            a->data.reserve(static_cast<size_t>(total));
            for (size_t done = 0; done < static_cast<size_t>(total); done += slice) {
                poll();
                a->data.insert(a->data.end(), std::min(slice, static_cast<size_t>(total) - done), zero);
            }
        }
    } catch (...) {
        // The destructor of result returns only what data holds, which may be part of the
        // elements. Clearing them first makes it return just the fixed 64 bytes, and the full cost
        // of the elements is returned here.
        a->data.clear();
        uncharge(static_cast<long long>(total * sizeof(Tvariant))); // the array's destructor returns the rest
        throw;
    }
    return result;
}

// The bounds come in pairs of low and high: {1, 3, 0, 9} makes 3 rows of 10 elements. For one
// dimension the second pair is filled with zeros and not read.
Tvariant VarArrayCreate(const std::vector<long long>& bounds, int vartype) {
    if (bounds.size() != 2 && bounds.size() != 4)
        throw Tscripterror("Only arrays of one or two dimensions are supported");
    const long long lo[2] = {bounds[0], bounds.size() == 4 ? bounds[2] : 0};
    const long long hi[2] = {bounds[1], bounds.size() == 4 ? bounds[3] : 0};
    return makevararray(static_cast<int>(bounds.size() / 2), lo, hi, vartype);
}

bool VarIsArray(const Tvariant& v) { return v.isarray(); }

int VarArrayDimCount(const Tvariant& v) { return v.isarray() ? v.rawarray().dims : 0; }

// Dimensions are counted from 1, so callers subtract 1 to index lo and hi.
static const Tvararray& checkeddim(const Tvariant& v, int dim) {
    if (!v.isarray())
        throw Tscripterror("Not an array");
    const Tvararray& a = v.rawarray();
    if (dim < 1 || dim > a.dims)
        throw Tscripterror("Invalid array dimension " + std::to_string(dim));
    return a;
}

long long VarArrayLowBound(const Tvariant& v, int dim) { return checkeddim(v, dim).lo[dim - 1]; }
long long VarArrayHighBound(const Tvariant& v, int dim) { return checkeddim(v, dim).hi[dim - 1]; }

// ---- numbers and texts ----

namespace {
// The upper bound is exclusive because 2^63 itself does not fit, and the largest 64-bit integer
// has no exact double. NaN fails both comparisons and is rejected too. Converting such values
// would be undefined behaviour.
bool fitsint64(double v) { return v >= -9223372036854775808.0 && v < 9223372036854775808.0; }
[[noreturn]] void noint(double v) {
    throw Tscripterror(Teclass{"EInvalidOp"},
                       "Invalid floating point operation: " + scriptfloattostr(v) + " is no integer");
}
} // namespace

long long scriptround(double v) {
    const double r = std::nearbyint(v); // halves to even in the default rounding mode
    if (!fitsint64(r))
        noint(v);
    return static_cast<long long>(r);
}

long long scripttrunc(double v) {
    // Cuts towards zero, so -2.7 gives -2. The range is checked on the result, while the message
    // shows the value passed in.
    const double r = std::trunc(v);
    if (!fitsint64(r))
        noint(v);
    return static_cast<long long>(r);
}

// Expects a result already found not to be finite: NaN is reported as an invalid operation,
// anything else as an overflow. It does not return.
void scriptfloaterror(double result) {
    if (std::isnan(result))
        throw Tscripterror(Teclass{"EInvalidOp"}, "Invalid floating point operation");
    throw Tscripterror(Teclass{"EOverflow"}, "Floating point overflow");
}

std::string scriptfloattostr(double v, char decimalsep) {
    if (std::isnan(v))
        return "NAN";
    if (std::isinf(v))
        return v > 0 ? "INF" : "-INF";
    // Negative zero also ends here and loses its sign.
    if (v == 0.0)
        return "0";
    char buf[64];
    // 17 significant digits (whatever the process locale), rounded to 15 with halves away from
    // zero: the digits Pascal's FloatToStr shows (2^-22 = 2.384185791015625E-7 gives
    // 2.38418579101563E-7, where rounding the exact value to even would end in 2).
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 16);
    *res.ptr = '\0';
    const char* p = buf;
    std::string out;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    std::string digits;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.')
            digits += *p;
    int e10 = std::atoi(p + 1);
    // The 16th digit alone decides the rounding; the 17th is dropped.
    const bool up = digits[15] >= '5';
    digits.resize(15);
    if (up) {
        // Carries through trailing nines. If all 15 digits are nines, they become a 1 with zeros
        // and the exponent grows: 0.9999999999999999 has fifteen nines followed by 8, and is shown
        // as 1.
        int i = 14;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i >= 0) {
            ++digits[static_cast<size_t>(i)];
        } else {
            digits.insert(digits.begin(), '1');
            digits.pop_back();
            ++e10;
        }
    }
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int exponent = e10 + 1; // value = 0.d1d2d3... × 10^exponent
    // Fixed notation covers exponents from -3 to 15: 0.0001 has -3 and is written out, 0.00001 has
    // -4 and becomes 1E-5. Likewise 1E14 is written with all its digits, and 1E15 is not.
    if (exponent > 15 || exponent < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += decimalsep;
            out.append(digits, 1, std::string::npos);
        }
        out += 'E';
        out += std::to_string(e10);
    } else if (exponent <= 0) {
        out += '0';
        out += decimalsep;
        out.append(static_cast<size_t>(-exponent), '0');
        out += digits;
    } else {
        const size_t ip = static_cast<size_t>(exponent);
        // With digits 12 and exponent 4, two zeros are added to give 1200. With digits 125 and
        // exponent 2, the separator goes after the second digit, giving 12.5.
        if (digits.size() <= ip) {
            out += digits;
            out.append(ip - digits.size(), '0');
        } else {
            out.append(digits, 0, ip);
            out += decimalsep;
            out.append(digits, ip, std::string::npos);
        }
    }
    return out;
}

bool scriptstrtofloat(const std::string& s, char decimalsep, double& out) {
    std::string t = trimmed(s);
    if (t.empty())
        return false;
    // Brings the separator to the point from_chars expects. With a comma as separator, '1,5' is
    // read and '1.5' refused. Filtering the characters also keeps out words such as inf and nan,
    // which from_chars would accept.
    for (char& c : t) {
        if (c == decimalsep)
            c = '.';
        else if (c == '.')
            return false;
        else if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == 'e' || c == 'E'))
            return false;
    }
    size_t start = 0;
    // from_chars takes no leading plus, so it is skipped here. A minus right after it is refused,
    // as '+-5' would otherwise be read as -5.
    if (t[0] == '+')
        start = 1;
    if (start < t.size() && t[start] == '-' && start == 1)
        return false;
    const char* b = t.data() + start;
    const char* e = t.data() + t.size();
    auto res = std::from_chars(b, e, out, std::chars_format::general);
    // The whole text must be used up, so '1-2' fails, and so does a value outside the range of a
    // double.
    return res.ec == std::errc() && res.ptr == e;
}

bool scriptstrtoint(const std::string& s, long long& out) {
    const std::string t = trimmed(s);
    size_t i = 0;
    bool neg = false;
    // The sign stands before the base prefix, so '-$10' gives -16. The digits are parsed as
    // unsigned, which rules out a second sign.
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        neg = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= t.size())
        return false;
    unsigned long long v = 0;
    auto res = std::from_chars(t.data() + i, t.data() + t.size(), v, base);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        return false;
    if (base == 16 && !neg) {
        out = static_cast<long long>(v); // $FFFFFFFFFFFFFFFF is -1, as hexadecimal constants are bit patterns
        return true;
    }
    // The negative range reaches one further, so -9223372036854775808 is accepted while the same
    // digits without the sign are not.
    if (v > (neg ? 9223372036854775808ULL : 9223372036854775807ULL))
        return false;
    // Negated while still unsigned, because the magnitude 2^63 has no positive signed counterpart.
    out = neg ? static_cast<long long>(0ULL - v) : static_cast<long long>(v);
    return true;
}
