#include "platform/numberformat.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <string>

#include <QLocale>

namespace {
std::atomic<char16_t> overridden{0};
}

QChar decimalseparator() {
    const char16_t c = overridden.load();
    if (c != 0)
        return QChar(c);
    static const QChar systemseparator = [] {
        const QString p = QLocale::system().decimalPoint();
        return p == QLatin1String(",") ? QChar(u',') : QChar(u'.');
    }();
    return systemseparator;
}

void setdecimalseparator(QChar separator) { overridden.store(separator.unicode()); }

bool parsedecimalascii(const char* text, size_t n, double& value) {
    size_t i = 0;
    if (n == 0)
        return false;
    if (text[i] == '+' || text[i] == '-')
        ++i;
    size_t mantissadigits = 0;
    bool seenseparator = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++mantissadigits;
        else if (c == '.' && !seenseparator)
            seenseparator = true;
        else
            break;
    }
    if (mantissadigits == 0)
        return false;
    if (i < n && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        size_t exponentdigits = 0;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i)
            ++exponentdigits;
        if (exponentdigits == 0)
            return false;
    }
    if (i != n)
        return false;
    // from_chars takes no leading "+".
    const char* first = text[0] == '+' ? text + 1 : text;
    double v = 0;
    const auto [end, ec] = std::from_chars(first, text + n, v);
    if (ec != std::errc() || end != text + n || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool parsedecimal(const QString& text, double& value) {
    const qsizetype n = text.size();
    if (n == 0 || n > 400)
        return false;
    const char16_t sep = decimalseparator().unicode();
    char small[96];
    std::string large;
    char* buf = small;
    if (n > static_cast<qsizetype>(sizeof small)) {
        large.resize(static_cast<size_t>(n));
        buf = large.data();
    }
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c == sep)
            buf[i] = '.';
        else if (c == u'.' || c > 127)
            return false; // a point that is not the separator, or a character outside ASCII
        else
            buf[i] = static_cast<char>(c);
    }
    return parsedecimalascii(buf, static_cast<size_t>(n), value);
}

namespace {

// Splits the output of to_chars in scientific form ("d.ddde+XX") into its digits and exponent.
void splitscientific(const char* first, const char* last, std::string& digits, int& exponent) {
    digits.clear();
    const char* p = first;
    for (; p < last && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.push_back(*p);
    exponent = 0;
    if (p < last) {
        ++p;
        const bool negative = p < last && *p == '-';
        if (p < last && (*p == '-' || *p == '+'))
            ++p;
        for (; p < last; ++p)
            exponent = exponent * 10 + (*p - '0');
        if (negative)
            exponent = -exponent;
    }
}

// The decimal digits of a (finite, positive) rounded half away from zero to n significant digits;
// returns the exponent e with a = d.ddd x 10^e after rounding.
int roundeddigits(double a, int n, std::string& out) {
    // n + 3 correctly rounded digits decide the rounding unless the two digits after position n
    // look like an exact half (50… or 49…9, which rounding the last digit could have produced);
    // then the exact expansion (at most 767 significant digits for a double) decides. A carry of
    // that last rounding into the first n digits only happens when the exact value rounds up too.
    char buf[1100];
    std::string d;
    int e = 0;
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n + 2);
    splitscientific(buf, r.ptr, d, e);
    const size_t un = static_cast<size_t>(n);
    const char next = d[un];
    const bool rest0 = d.find_first_not_of('0', un + 1) == std::string::npos;
    const bool rest9 = d.find_first_not_of('9', un + 1) == std::string::npos;
    if ((next == '5' && rest0) || (next == '4' && rest9)) {
        r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 800);
        splitscientific(buf, r.ptr, d, e);
    }
    const bool up = d[un] >= '5';
    d.resize(un);
    if (up) {
        size_t i = un;
        while (i > 0 && d[i - 1] == '9') {
            d[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            d.insert(d.begin(), '1');
            d.pop_back();
            ++e;
        } else {
            ++d[i - 1];
        }
    }
    out = std::move(d);
    return e;
}

} // namespace

QString formatg(double v, int digits, int expdigits, QChar sep) {
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (v == 0)
        return QStringLiteral("0");
    digits = std::clamp(digits, 1, 17);
    expdigits = std::clamp(expdigits, 0, 4);
    std::string d;
    const int e = roundeddigits(std::fabs(v), digits, d);
    const size_t last = d.find_last_not_of('0');
    d.resize(last + 1); // the leading digit is never 0
    const int nd = static_cast<int>(d.size());

    QString s;
    s.reserve(nd + 8);
    if (v < 0)
        s += u'-';
    if (e >= -5 && e < digits) {
        if (e < 0) {
            s += u'0';
            s += sep;
            for (int i = 0; i < -e - 1; ++i)
                s += u'0';
            s += QLatin1String(d.data(), nd);
        } else {
            for (int i = 0; i <= e; ++i)
                s += i < nd ? QChar(d[static_cast<size_t>(i)]) : QChar(u'0');
            if (nd > e + 1) {
                s += sep;
                s += QLatin1String(d.data() + e + 1, nd - e - 1);
            }
        }
    } else {
        s += QChar(d[0]);
        if (nd > 1) {
            s += sep;
            s += QLatin1String(d.data() + 1, nd - 1);
        }
        s += u'E';
        if (e < 0)
            s += u'-';
        const QString ex = QString::number(std::abs(e));
        for (qsizetype i = ex.size(); i < expdigits; ++i)
            s += u'0';
        s += ex;
    }
    return s;
}
