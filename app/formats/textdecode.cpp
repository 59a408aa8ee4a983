#include "app/formats/textdecode.h"

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80..0x9F; the five bytes it leaves undefined keep their C1 control codes.
constexpr char16_t cp1252high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromwindows1252(const QByteArray& bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = b >= 0x80 && b < 0xA0 ? cp1252high[b - 0x80] : char16_t{b};
    }
    return text;
}

QString decodewith(QStringConverter::Encoding encoding, QByteArrayView bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

} // namespace

QString decodetext(const QByteArray& content) {
    const QByteArrayView bytes(content);
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodewith(QStringConverter::Utf8, bytes.sliced(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodewith(QStringConverter::Utf16LE, bytes.sliced(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodewith(QStringConverter::Utf16BE, bytes.sliced(2));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    text.clear();
    return fromwindows1252(content);
}

Ttextlines::Ttextlines(QString text) : whole(std::move(text)) {
    const char16_t* b = reinterpret_cast<const char16_t*>(whole.constData());
    const qsizetype n = whole.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = b[i];
        if (c != u'\n' && c != u'\r')
            continue;
        spans.emplace_back(start, i - start);
        if (c == u'\r' && i + 1 < n && b[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        spans.emplace_back(start, n - start);
}

QStringList Ttextlines::tolist() const {
    QStringList list;
    list.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        list.append((*this)[k].toString());
    return list;
}

Ttextlines loadtextlines(const QByteArray& content) { return Ttextlines(decodetext(content)); }
