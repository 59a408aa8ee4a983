/*
 * Turns numbers and colours into the texts that SVG and PDF lines are built from. Both the general
 * and the PDF form let splitdigits round the value once into digits and an exponent, and lay these
 * out with appendfixed. They part where the exponent is out of range: one writes an exponent, the
 * other leading zeros or a limit value. NaN, infinity and zero are handled before splitdigits,
 * which expects a finite value.
 */
#include "graphics/graphformat.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

// The significant digits (trailing zeros removed) and decimal exponent of x rounded to `digits`
// significant digits: x = 0.d1d2d3... * 10^(exp + 1), i.e. d1 stands at 10^exp.
struct Tdigits {
    // Not terminated: only the first n digits count, so at most 32 digits can be asked for.
    char d[32];
    int n = 0;
    int exp = 0;
    bool negative = false;
};

void splitdigits(double x, int digits, Tdigits& out) {
    char buf[64];
    // to_chars does the rounding: 1500 with 4 digits gives 1.500e+03, stored after the trailing
    // zeros are dropped as digits 15 with exp 3.
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    char* p = buf;
    out.negative = false;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    out.n = 0;
    for (; p < res.ptr && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            out.d[out.n++] = *p;
    // The exponent after 'e': a sign, then digits (the buffer is not terminated).
    int e = 0;
    bool negexp = false;
    for (++p; p < res.ptr; ++p) {
        if (*p == '-')
            negexp = true;
        else if (*p >= '0' && *p <= '9')
            e = e * 10 + (*p - '0');
    }
    out.exp = negexp ? -e : e;
    while (out.n > 1 && out.d[out.n - 1] == '0')
        --out.n;
}

// Plain decimal notation of the digits.
void appendfixed(std::string& out, const Tdigits& t) {
    if (t.negative)
        out += '-';
    // 0.0025 has digits 25 and exp -3: two zeros follow the point.
    if (t.exp < 0) {
        out += "0.";
        out.append(static_cast<size_t>(-t.exp - 1), '0');
        out.append(t.d, static_cast<size_t>(t.n));
        return;
    }
    const int intdigits = t.exp + 1;
    // Digits 15 with exp 3 fill four places and give 1500; digits 125 with exp 1 are split after
    // two and give 12.5.
    if (t.n <= intdigits) {
        out.append(t.d, static_cast<size_t>(t.n));
        out.append(static_cast<size_t>(intdigits - t.n), '0');
    } else {
        out.append(t.d, static_cast<size_t>(intdigits));
        out += '.';
        out.append(t.d + intdigits, static_cast<size_t>(t.n - intdigits));
    }
}

} // namespace

namespace {

void appendgeneral(std::string& out, double x, int digits, int expdigits) {
    if (std::isnan(x)) {
        out += "NAN";
        return;
    }
    if (std::isinf(x)) {
        out += x < 0 ? "-INF" : "INF";
        return;
    }
    if (x == 0) {
        out += '0';
        return;
    }
    Tdigits t;
    splitdigits(x, digits, t);
    // The exponent is the one after rounding: 999999.7 with 6 digits becomes 1E6, as the carry
    // pushes it past the limit.
    if (t.exp >= -5 && t.exp < digits) {
        appendfixed(out, t);
        return;
    }
    if (t.negative)
        out += '-';
    out += t.d[0];
    if (t.n > 1) {
        out += '.';
        out.append(t.d + 1, static_cast<size_t>(t.n - 1));
    }
    out += 'E';
    if (t.exp < 0)
        out += '-';
    const std::string e = std::to_string(t.exp < 0 ? -t.exp : t.exp);
    if (static_cast<int>(e.size()) < expdigits)
        out.append(static_cast<size_t>(expdigits) - e.size(), '0');
    out += e;
}

} // namespace

void appendfmtg(std::string& out, double x, int digits) { appendgeneral(out, x, digits, 1); }

std::string fmtg(double x, int digits, int expdigits) {
    std::string s;
    appendgeneral(s, x, digits, expdigits);
    return s;
}

std::string fmtexp(double x, int digits, int expdigits) {
    if (!std::isfinite(x))
        return fmtg(x);
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, digits - 1);
    std::string s(buf, res.ptr);
    const size_t epos = s.find('e');
    std::string mant = s.substr(0, epos);
    // stoi reads the sign too. The exponent is written anew because to_chars gives it at least two
    // digits: 1500 with 2 digits and expdigits 1 is 1.5E+3.
    int e = std::stoi(s.substr(epos + 1));
    std::string out = mant + "E" + (e < 0 ? "-" : "+");
    const std::string ed = std::to_string(e < 0 ? -e : e);
    if (static_cast<int>(ed.size()) < expdigits)
        out.append(static_cast<size_t>(expdigits) - ed.size(), '0');
    return out + ed;
}

std::string fmtfixed(double x, int decimals, int precision) {
    if (!std::isfinite(x))
        return fmtg(x);
    // 12345678 has floor(7.09) + 1 = 8 integer digits, more than a precision of 7, and is written
    // as 1.234568E+07.
    if (x != 0 && std::floor(std::log10(std::fabs(x))) + 1 > precision)
        return fmtexp(x, precision, 2);
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    std::string s(buf, res.ptr);
    // -0.004 with two decimals comes out as -0.00; nothing but signs, zeros and the point is in
    // it, so the minus goes.
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string fmtg(double x, int digits) {
    std::string s;
    appendfmtg(s, x, digits);
    return s;
}

void appendpdfnum(std::string& out, double x, int digits) {
    if (std::isnan(x)) {
        out += '0';
        return;
    }
    if (std::isinf(x)) {
        out += x < 0 ? "-2147483647" : "2147483647";
        return;
    }
    if (x == 0) {
        out += '0';
        return;
    }
    Tdigits t;
    splitdigits(x, digits, t);
    // A value too large for the general format without an exponent (1e15 and up at 15 digits)
    // would be an integer beyond what readers take (qpdf and poppler stop at 64 bits): it is
    // written at the same limit as an infinite value.
    if (t.exp >= digits) {
        out += x < 0 ? "-2147483647" : "2147483647";
        return;
    }
    // Small values keep their leading zeros: 1.5e-7 is written as 0.00000015.
    appendfixed(out, t);
}

std::string pdfnum(double x, int digits) {
    std::string s;
    appendpdfnum(s, x, digits);
    return s;
}

std::string svgcolor(TAlphaColor colour) {
    std::string s = "rgb(";
    s += std::to_string((colour >> 16) & 0xFF);
    s += ',';
    s += std::to_string((colour >> 8) & 0xFF);
    s += ',';
    s += std::to_string(colour & 0xFF);
    s += ')';
    return s;
}

std::string pdfcolor(TAlphaColor colour) {
    std::string s;
    // 0xFF336699 gives 0.2 0.4 0.6.
    appendpdfnum(s, ((colour >> 16) & 0xFF) / 255.0, 3);
    s += ' ';
    appendpdfnum(s, ((colour >> 8) & 0xFF) / 255.0, 3);
    s += ' ';
    appendpdfnum(s, (colour & 0xFF) / 255.0, 3);
    return s;
}

TAlphaColor graycolor(TAlphaColor colour) {
    const uint32_t g = (((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3;
    // g is at most 255, so the product puts it into the three channels without reaching alpha:
    // pure red gives 85 and 0xFF555555.
    return 0xFF000000u + g * 0x010101u;
}
