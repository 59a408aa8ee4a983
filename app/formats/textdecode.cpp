#include "app/formats/textdecode.h"

#include <algorithm>
#include <cstring>

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their C1 control codes.
constexpr char16_t cp1252high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The bytes after a file's byte-order mark as text: a second mark is text.
QString decodewith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Calls f(start, length) for every line of n units at p (line ends LF, CR LF, CR).
template <typename C, typename F> void forlinespans(const C* p, qsizetype n, F&& f) {
    if constexpr (sizeof(C) == 1) {
        // Line feeds only, the usual case: found by memchr.
        if (!std::memchr(p, '\r', static_cast<size_t>(n))) {
            const C* s = p;
            const C* e = p + n;
            while (s < e) {
                const auto* q = static_cast<const C*>(std::memchr(s, '\n', static_cast<size_t>(e - s)));
                if (!q)
                    break;
                f(s - p, q - s);
                s = q + 1;
            }
            if (s < e)
                f(s - p, e - s);
            return;
        }
    }
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const C c = p[i];
        if (c != C('\n') && c != C('\r'))
            continue;
        f(start, i - start);
        if (c == C('\r') && i + 1 < n && p[i + 1] == C('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        f(start, n - start);
}

} // namespace

bool isvalidutf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const e = p + bytes.size();
    const auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (p < e) {
        // ASCII, sixteen bytes at a time.
        while (e - p >= 16) {
            uint64_t a, b;
            std::memcpy(&a, p, 8);
            std::memcpy(&b, p + 8, 8);
            if ((a | b) & 0x8080808080808080u)
                break;
            p += 16;
        }
        while (p < e && *p < 0x80)
            ++p;
        if (p == e)
            return true;
        const unsigned char c = *p;
        const ptrdiff_t left = e - p;
        if (c < 0xC2) // a continuation byte, or the lead of an overlong form
            return false;
        if (c < 0xE0) {
            if (left < 2 || !continuation(p[1]))
                return false;
            p += 2;
        } else if (c < 0xF0) {
            if (left < 3 || !continuation(p[1]) || !continuation(p[2]))
                return false;
            if ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] >= 0xA0)) // overlong; surrogate
                return false;
            p += 3;
        } else if (c < 0xF5) {
            if (left < 4 || !continuation(p[1]) || !continuation(p[2]) || !continuation(p[3]))
                return false;
            if ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] >= 0x90)) // overlong; beyond U+10FFFF
                return false;
            p += 4;
        } else {
            return false;
        }
    }
    return true;
}

QByteArray withoututf8mark(const QByteArray& content) {
    if (!content.startsWith("\xEF\xBB\xBF"))
        return content;
    return QByteArray::fromRawData(content.constData() + 3, content.size() - 3);
}

QString utf8text(QByteArrayView bytes) {
    // QString::fromUtf8 passes over a mark at the start of the bytes.
    return bytes.startsWith("\xEF\xBB\xBF") ? decodewith(QStringConverter::Utf8, bytes) : QString::fromUtf8(bytes);
}

QString fromwindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 && b < 0xA0 ? cp1252high[b - 0x80] : char16_t{b};
    }
    return text;
}

QString decodetext(const QByteArray& content) {
    const QByteArrayView bytes(content);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodewith(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodewith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodewith(QStringConverter::Utf16BE, bytes.sliced(2));
    if (isvalidutf8(bytes))
        return QString::fromUtf8(bytes);
    return fromwindows1252(bytes);
}

Ttextlines::Ttextlines(QString text) : form(Tencoding::Utf16), wide(std::move(text)) {
    starts.clear();
    forlinespans(reinterpret_cast<const char16_t*>(wide.constData()), wide.size(),
                 [this](qsizetype s, qsizetype) { starts.push_back(s); });
    starts.push_back(wide.size());
}

Ttextlines::Ttextlines(const QByteArray& content) {
    const QByteArrayView view(content);
    if (view.startsWith("\xFF\xFE") || view.startsWith("\xFE\xFF")) {
        *this = Ttextlines(decodetext(content));
        return;
    }
    // One-byte forms keep the bytes, shared and not copied (a UTF-8 byte-order mark is passed
    // over: the first line starts after it); line ends are the same bytes in both.
    const bool marked = view.startsWith("\xEF\xBB\xBF");
    const qsizetype skip = marked ? 3 : 0;
    bytes = content;
    // One pass over the bytes in blocks of about 256 KB, each ending after a line feed, so that a
    // block is checked and cut into lines while it is in the cache. A line feed is a byte of its
    // own in UTF-8 and ends any line, so no character and no line end spans two blocks.
    const char* p = bytes.constData();
    const qsizetype n = bytes.size();
    constexpr qsizetype blockbytes = qsizetype{256} << 10;
    valid = true;
    starts.clear();
    for (qsizetype a = skip; a < n;) {
        qsizetype b = n;
        if (n - a > blockbytes) {
            const void* lf = std::memchr(p + a + blockbytes, '\n', static_cast<size_t>(n - a - blockbytes));
            if (lf)
                b = static_cast<const char*>(lf) - p + 1;
        }
        if (valid)
            valid = isvalidutf8(QByteArrayView(p + a, b - a));
        forlinespans(p + a, b - a, [this, a](qsizetype s, qsizetype) { starts.push_back(a + s); });
        // Room for all the lines after the first block, as many as it suggests and a tenth more,
        // so that a file of many short lines is seldom held twice over.
        if (a == skip && b < n)
            starts.reserve(static_cast<size_t>(static_cast<double>(starts.size()) * static_cast<double>(n) /
                                               static_cast<double>(b) * 1.1) +
                           16);
        a = b;
    }
    starts.push_back(n);
    // A UTF-8 byte-order mark followed by invalid bytes: those become replacement characters, as
    // the mark says UTF-8.
    form = marked || valid ? Tencoding::Utf8 : Tencoding::Windows1252;
}

Ttextlines::Ttextlines(const Tfilebytes& content) : Ttextlines(content.bytes()) { source = content; }

QString Ttextlines::decode(QByteArrayView piece) const {
    if (form == Tencoding::Windows1252)
        return fromwindows1252(piece);
    // ASCII, the usual case, is widened without the UTF-8 decoder (both loops vectorise).
    const auto* b = reinterpret_cast<const unsigned char*>(piece.data());
    const qsizetype n = piece.size();
    unsigned char high = 0;
    for (qsizetype i = 0; i < n; ++i)
        high |= b[i];
    if (high >= 0x80)
        return utf8text(piece);
    QString text(n, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = b[i];
    return text;
}

QString Ttextlines::operator[](qsizetype k) const {
    return form == Tencoding::Utf16 ? wideline(k).toString() : decode(byteline(k));
}

QStringList Ttextlines::tolist() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        list.append((*this)[k]);
    return list;
}

Ttextlines loadtextlines(const QByteArray& content) { return Ttextlines(content); }

Ttextlines loadtextlines(const Tfilebytes& content) { return Ttextlines(content); }
