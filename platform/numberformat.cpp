/*
 * Turns decimal text into a double in two steps: parsedecimal copies the text with the current
 * separator mapped to a point, then parsedecimalascii checks the grammar and lets std::from_chars
 * convert. The separator is the atomic override when one is set, otherwise the system's. Both
 * parsers write value only on success.
 */
#include "platform/numberformat.h"

#include <atomic>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <string>

#include <QLocale>

namespace {
// A UTF-16 code unit; 0 means no override, which is why storing a null QChar brings back the
// system's separator.
std::atomic<char16_t> overridden{0};
}

QChar decimalseparator() {
    const char16_t c = overridden.load();
    if (c != 0)
        return QChar(c);
    // Read once, at the first call without an override; any system separator but a comma counts as
    // a point.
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
    // A second point ends the mantissa: "1.2.3" stops at index 3 and then fails the i != n check.
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            ++mantissadigits;
        else if (c == '.' && !seenseparator)
            seenseparator = true;
        else
            break;
    }
    // Refuses "-" and "." alone, while "5." and ".5" pass.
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
        // Tested before the point check: under a comma, "1,5" becomes "1.5" but "1.5" is refused.
        if (c == sep)
            buf[i] = '.';
        else if (c == u'.' || c > 127)
            return false; // a point that is not the separator, or a character outside ASCII
        else
            buf[i] = static_cast<char>(c);
    }
    return parsedecimalascii(buf, static_cast<size_t>(n), value);
}
