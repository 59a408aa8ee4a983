// The built-in functions and constants of the script language.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "script/engine/scriptlexer.h"
#include "script/engine/scriptnodes.h"

namespace scriptengine {

namespace {

using A = const Tvariant*;

[[noreturn]] void invalidfp() { throw Tscripterror(Teclass{"EInvalidOp"}, "Invalid floating point operation"); }

Tvariant number(const Tvariant& v, char sep) {
    if (v.isnumber())
        return v;
    if (v.isarray())
        throw Tscripterror(Teclass{"EVariantError"}, "Array used as a number");
    long long i;
    if (v.isstring() && scriptstrtoint(v.rawstr(), i))
        return Tvariant(i);
    if (v.isempty())
        return Tvariant(0);
    if (v.isboolean())
        return Tvariant(v.rawbool() ? 1 : 0);
    return Tvariant(v.todouble(sep));
}

double dbl(const Tvariant& v, char sep) { return v.isdouble() ? v.rawdouble() : v.todouble(sep); }
long long integer(const Tvariant& v, char sep) { return v.isinteger() ? v.rawint() : v.tointeger(sep); }

// The text of a value: the string itself, or the value converted into tmp.
const std::string& text(const Tvariant& v, std::string& tmp, char sep) {
    return v.isstring() ? v.rawstr() : (tmp = v.tostring(sep));
}

Tvariant fabs_(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    if (x.isinteger())
        return Tvariant(x.rawint() < 0 ? static_cast<long long>(0ULL - static_cast<unsigned long long>(x.rawint()))
                                       : x.rawint());
    return Tvariant(std::fabs(x.rawdouble()));
}
Tvariant fsqr(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    if (x.isinteger())
        return Tvariant(static_cast<long long>(static_cast<unsigned long long>(x.rawint()) *
                                               static_cast<unsigned long long>(x.rawint())));
    return Tvariant(checkedfloat(x.rawdouble() * x.rawdouble(), x.rawdouble()));
}
Tvariant fsqrt(A a, int, Tcontext& c) {
    const double x = dbl(a[0], c.decsep);
    if (x < 0)
        invalidfp();
    return Tvariant(std::sqrt(x));
}
Tvariant fsin(A a, int, Tcontext& c) { return Tvariant(std::sin(dbl(a[0], c.decsep))); }
Tvariant fcos(A a, int, Tcontext& c) { return Tvariant(std::cos(dbl(a[0], c.decsep))); }
Tvariant farctan(A a, int, Tcontext& c) { return Tvariant(std::atan(dbl(a[0], c.decsep))); }
Tvariant fexp(A a, int, Tcontext& c) {
    const double x = dbl(a[0], c.decsep);
    return Tvariant(checkedfloat(std::exp(x), x));
}
Tvariant fln(A a, int, Tcontext& c) {
    const double x = dbl(a[0], c.decsep);
    if (!(x > 0))
        invalidfp();
    return Tvariant(std::log(x));
}
Tvariant ftrunc(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    return x.isinteger() ? x : Tvariant(scripttrunc(x.rawdouble()));
}
Tvariant fround(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    return x.isinteger() ? x : Tvariant(scriptround(x.rawdouble()));
}
Tvariant fint(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    return x.isinteger() ? x : Tvariant(std::trunc(x.rawdouble()));
}
Tvariant ffrac(A a, int, Tcontext& c) {
    const Tvariant x = number(a[0], c.decsep);
    return x.isinteger() ? Tvariant(0.0) : Tvariant(x.rawdouble() - std::trunc(x.rawdouble()));
}
Tvariant frandom(A a, int n, Tcontext& c) {
    TatScripter& s = *c.scripter;
    const double r = s.Services.random ? s.Services.random() : s.ownrandom();
    if (n == 0)
        return Tvariant(r);
    const long long range = integer(a[0], c.decsep);
    if (range <= 0)
        return Tvariant(0LL);
    long long v = static_cast<long long>(std::floor(r * static_cast<double>(range)));
    if (v >= range)
        v = range - 1;
    return Tvariant(v < 0 ? 0 : v);
}
Tvariant finttostr(A a, int, Tcontext& c) { return Tvariant(std::to_string(integer(a[0], c.decsep))); }
Tvariant ffloattostr(A a, int, Tcontext& c) { return Tvariant(scriptfloattostr(dbl(a[0], c.decsep), c.decsep)); }
Tvariant fstrtoint(A a, int, Tcontext& c) {
    const std::string s = a[0].tostring(c.decsep);
    long long v;
    // blanks may lead the digits but not follow them, as in Pascal's StrToInt
    if ((!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') || !scriptstrtoint(s, v))
        throw Tscripterror(Teclass{"EConvertError"}, "'" + s + "' is not a valid integer value");
    return Tvariant(v);
}
Tvariant fstrtofloat(A a, int, Tcontext& c) {
    const std::string s = a[0].tostring(c.decsep);
    double v;
    if (!scriptstrtofloat(s, c.decsep, v))
        throw Tscripterror(Teclass{"EConvertError"}, "'" + s + "' is not a valid floating point value");
    return Tvariant(v);
}
Tvariant flength(A a, int, Tcontext& c) {
    if (a[0].isarray())
        return Tvariant(a[0].rawarray().count(0));
    if (a[0].isstring())
        return Tvariant(static_cast<long long>(a[0].rawstr().size()));
    return Tvariant(static_cast<long long>(a[0].tostring(c.decsep).size()));
}
Tvariant fcopy(A a, int, Tcontext& c) {
    std::string tmp;
    const std::string& s = text(a[0], tmp, c.decsep);
    long long index = integer(a[1], c.decsep), count = integer(a[2], c.decsep);
    const long long len = static_cast<long long>(s.size());
    if (index < 1)
        index = 1;
    if (index > len || count <= 0)
        return Tvariant(std::string());
    if (count > len - index + 1)
        count = len - index + 1;
    c.work(count);
    return Tvariant(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}
Tvariant fpos(A a, int, Tcontext& c) {
    std::string tmp1, tmp2;
    const std::string& sub = text(a[0], tmp1, c.decsep);
    const std::string& s = text(a[1], tmp2, c.decsep);
    if (sub.empty() || sub.size() > s.size())
        return Tvariant(0);
    // Two-way search (linear in the worst case) over windows of a few megabytes, so that a stop
    // request is seen during a long search.
    const size_t m = sub.size();
    const size_t window = std::max<size_t>(4u << 20, m);
    for (size_t from = 0; from + m <= s.size(); from += window) {
        const size_t len = std::min(s.size() - from, window + m - 1);
        const void* hit = memmem(s.data() + from, len, sub.data(), m);
        c.work(static_cast<long long>(len + m));
        if (hit)
            return Tvariant(static_cast<const char*>(hit) - s.data() + 1LL);
    }
    return Tvariant(0);
}
Tvariant fuppercase(A a, int, Tcontext& c) {
    std::string s = a[0].tostring(c.decsep);
    c.work(static_cast<long long>(s.size()));
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<char>(ch - 32);
    return Tvariant(std::move(s));
}
Tvariant flowercase(A a, int, Tcontext& c) {
    std::string s = a[0].tostring(c.decsep);
    c.work(static_cast<long long>(s.size()));
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + 32);
    return Tvariant(std::move(s));
}
Tvariant ftrim(A a, int, Tcontext& c) {
    std::string tmp;
    const std::string& s = text(a[0], tmp, c.decsep);
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    c.work(static_cast<long long>(e - b));
    return Tvariant(s.substr(b, e - b));
}
Tvariant fchr(A a, int, Tcontext& c) {
    const long long code = integer(a[0], c.decsep);
    if (code < 0 || code > 0x10FFFF)
        throw Tscripterror("Invalid character code " + std::to_string(code));
    std::string s;
    if (code < 0x80) {
        s += static_cast<char>(code);
    } else if (code < 0x800) {
        s += static_cast<char>(0xC0 | (code >> 6));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        s += static_cast<char>(0xE0 | (code >> 12));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (code >> 18));
        s += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (code & 0x3F));
    }
    return Tvariant(std::move(s));
}
Tvariant ford(A a, int, Tcontext& c) {
    const Tvariant& v = a[0];
    if (v.isboolean())
        return Tvariant(v.rawbool() ? 1 : 0);
    if (v.isstring()) {
        const std::string& s = v.rawstr();
        if (s.empty())
            throw Tscripterror("Ord of an empty string");
        const auto b0 = static_cast<unsigned char>(s[0]);
        int len = b0 < 0x80 ? 1 : (b0 >> 5) == 6 ? 2 : (b0 >> 4) == 14 ? 3 : (b0 >> 3) == 30 ? 4 : 1;
        if (len > static_cast<int>(s.size()))
            len = 1;
        long long code = len == 1 ? b0 : (b0 & (0x7F >> len));
        for (int i = 1; i < len; ++i)
            code = (code << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
        return Tvariant(code);
    }
    return Tvariant(integer(v, c.decsep));
}
Tvariant fshowmessage(A a, int, Tcontext& c) {
    TatScripter& s = *c.scripter;
    const auto start = std::chrono::steady_clock::now();
    if (s.Services.showmessage)
        s.Services.showmessage(a[0].tostring(c.decsep));
    c.spent(*c.callsite, start); // the dialog may have been open a long time, or answered by a stop
    return Tvariant();
}
unsigned buttonset(const Tvariant& v, char sep) {
    unsigned set = 0;
    auto add = [&](long long b) {
        if (b < 0 || b > 31)
            throw Tscripterror("Invalid dialog button " + std::to_string(b));
        set |= 1u << b;
    };
    if (v.isarray()) {
        for (const Tvariant& e : v.rawarray().data)
            add(integer(e, sep));
    } else {
        add(integer(v, sep));
    }
    return set;
}
Tvariant fmessagedlg(A a, int, Tcontext& c) {
    TatScripter& s = *c.scripter;
    const std::string text = a[0].tostring(c.decsep);
    const long long type = integer(a[1], c.decsep);
    const unsigned buttons = buttonset(a[2], c.decsep);
    if (!s.Services.messagedlg)
        return Tvariant(static_cast<int>(mrNone));
    const auto start = std::chrono::steady_clock::now();
    const int result = s.Services.messagedlg(text, static_cast<int>(type), buttons);
    c.spent(*c.callsite, start);
    return Tvariant(result);
}
Tvariant fvararraycreate(A a, int, Tcontext& c) {
    if (!a[0].isarray() || a[0].rawarray().dims != 1)
        throw Tscripterror("VarArrayCreate needs its bounds as [low, high] or [low1, high1, low2, high2]");
    std::vector<long long> bounds;
    for (const Tvariant& e : a[0].rawarray().data)
        bounds.push_back(integer(e, c.decsep));
    Tvariant v = VarArrayCreate(bounds, static_cast<int>(integer(a[1], c.decsep)));
    c.work(static_cast<long long>(v.rawarray().data.size() * sizeof(Tvariant)));
    return v;
}
int dimension(const Tvariant& v, char sep) {
    const long long d = integer(v, sep);
    return d < 1 || d > 2 ? 0 : static_cast<int>(d);
}
Tvariant fvararraylowbound(A a, int, Tcontext& c) {
    return Tvariant(VarArrayLowBound(a[0], dimension(a[1], c.decsep)));
}
Tvariant fvararrayhighbound(A a, int, Tcontext& c) {
    return Tvariant(VarArrayHighBound(a[0], dimension(a[1], c.decsep)));
}
Tvariant fvararraydimcount(A a, int, Tcontext&) { return Tvariant(VarArrayDimCount(a[0])); }
Tvariant fvarisarray(A a, int, Tcontext&) { return Tvariant(VarIsArray(a[0])); }

const Tbuiltin builtins[] = {
    {"abs", 1, 1, fabs_},
    {"sqr", 1, 1, fsqr},
    {"sqrt", 1, 1, fsqrt},
    {"sin", 1, 1, fsin},
    {"cos", 1, 1, fcos},
    {"arctan", 1, 1, farctan},
    {"exp", 1, 1, fexp},
    {"ln", 1, 1, fln},
    {"trunc", 1, 1, ftrunc},
    {"round", 1, 1, fround},
    {"int", 1, 1, fint},
    {"frac", 1, 1, ffrac},
    {"random", 0, 1, frandom, false},
    {"inttostr", 1, 1, finttostr},
    {"floattostr", 1, 1, ffloattostr},
    {"strtoint", 1, 1, fstrtoint},
    {"strtofloat", 1, 1, fstrtofloat},
    {"length", 1, 1, flength},
    {"copy", 3, 3, fcopy},
    {"pos", 2, 2, fpos},
    {"uppercase", 1, 1, fuppercase},
    {"lowercase", 1, 1, flowercase},
    {"trim", 1, 1, ftrim},
    {"chr", 1, 1, fchr},
    {"ord", 1, 1, ford},
    {"showmessage", 1, 1, fshowmessage, false},
    {"messagedlg", 3, 4, fmessagedlg, false},
    {"vararraycreate", 2, 2, fvararraycreate},
    {"vararraylowbound", 2, 2, fvararraylowbound},
    {"vararrayhighbound", 2, 2, fvararrayhighbound},
    {"vararraydimcount", 1, 1, fvararraydimcount},
    {"varisarray", 1, 1, fvarisarray},
};

Tvariant buttons(std::initializer_list<int> list) {
    const long long lo = 0, hi = static_cast<long long>(list.size()) - 1;
    Tvariant v = makevararray(1, &lo, &hi, varInteger);
    int i = 0;
    for (int b : list)
        v.setelement(i++, Tvariant(b));
    return v;
}

// Exception classes and their parents, as scripts name them.
const std::pair<const char*, const char*> exceptionclasses[] = {
    {"Exception", nullptr},          {"EExternal", "Exception"},
    {"EMathError", "EExternal"},     {"EInvalidOp", "EMathError"},
    {"EZeroDivide", "EMathError"},   {"EOverflow", "EMathError"},
    {"EUnderflow", "EMathError"},    {"EIntError", "EExternal"},
    {"EDivByZero", "EIntError"},     {"ERangeError", "EIntError"},
    {"EIntOverflow", "EIntError"},   {"EStackOverflow", "EExternal"},
    {"EConvertError", "Exception"},  {"EVariantError", "Exception"},
    {"EHeapException", "Exception"}, {"EOutOfMemory", "EHeapException"},
    {"EAbort", "Exception"},
};

} // namespace

const char* findexceptionclass(const std::string& key) {
    for (const auto& [name, parent] : exceptionclasses)
        if (scriptkey(name) == key)
            return name;
    return nullptr;
}

bool exceptionclassis(const char* cls, const char* base) {
    while (cls) {
        if (std::strcmp(cls, base) == 0)
            return true;
        const char* parent = nullptr;
        for (const auto& [name, p] : exceptionclasses)
            if (std::strcmp(name, cls) == 0)
                parent = p;
        cls = parent;
    }
    return false;
}

const Tbuiltin* findbuiltin(const std::string& key) {
    static const std::unordered_map<std::string, const Tbuiltin*> map = [] {
        std::unordered_map<std::string, const Tbuiltin*> m;
        for (const Tbuiltin& b : builtins)
            m[b.name] = &b;
        return m;
    }();
    auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

bool findbuiltinconst(const std::string& key, Tvariant& value) {
    static const std::unordered_map<std::string, int> ints = {
        {"mtwarning", mtWarning},
        {"mterror", mtError},
        {"mtinformation", mtInformation},
        {"mtconfirmation", mtConfirmation},
        {"mtcustom", mtCustom},
        {"mbyes", mbYes},
        {"mbno", mbNo},
        {"mbok", mbOK},
        {"mbcancel", mbCancel},
        {"mbabort", mbAbort},
        {"mbretry", mbRetry},
        {"mbignore", mbIgnore},
        {"mball", mbAll},
        {"mbnotoall", mbNoToAll},
        {"mbyestoall", mbYesToAll},
        {"mbhelp", mbHelp},
        {"mbclose", mbClose},
        {"mrnone", mrNone},
        {"mrok", mrOk},
        {"mrcancel", mrCancel},
        {"mrabort", mrAbort},
        {"mrretry", mrRetry},
        {"mrignore", mrIgnore},
        {"mryes", mrYes},
        {"mrno", mrNo},
        {"mrall", mrAll},
        {"mrnotoall", mrNoToAll},
        {"mryestoall", mrYesToAll},
        {"mrclose", mrClose},
        {"varempty", varEmpty},
        {"varsmallint", varSmallint},
        {"varinteger", varInteger},
        {"varsingle", varSingle},
        {"vardouble", varDouble},
        {"varcurrency", varCurrency},
        {"vardate", varDate},
        {"varolestr", varOleStr},
        {"varboolean", varBoolean},
        {"varvariant", varVariant},
        {"varshortint", varShortInt},
        {"varbyte", varByte},
        {"varword", varWord},
        {"varlongword", varLongWord},
        {"varint64", varInt64},
        {"varstring", varString},
        {"varustring", varUString},
    };
    if (key == "true" || key == "false") {
        value = Tvariant(key == "true");
        return true;
    }
    auto it = ints.find(key);
    if (it != ints.end()) {
        value = Tvariant(it->second);
        return true;
    }
    if (key == "mbokcancel")
        value = buttons({mbOK, mbCancel});
    else if (key == "mbyesno")
        value = buttons({mbYes, mbNo});
    else if (key == "mbyesnocancel")
        value = buttons({mbYes, mbNo, mbCancel});
    else if (key == "mbabortretryignore")
        value = buttons({mbAbort, mbRetry, mbIgnore});
    else
        return false;
    return true;
}

} // namespace scriptengine
