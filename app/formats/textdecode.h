// Text files of other programs: one decoding routine for every reader. A byte-order mark (UTF-8,
// UTF-16 little or big endian) is followed; without one the bytes are read as UTF-8, and a file
// that is not valid UTF-8 as Windows-1252, so that old exports keep their accents and any file,
// even a binary one, gives some text. Lines end at LF, CR LF or CR.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/filebytes.h"

// The text of a file's bytes.
QString decodetext(const QByteArray& content);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing beyond
// U+10FFFF); runs of ASCII are passed over many bytes at a time.
bool isvalidutf8(QByteArrayView bytes);

// The bytes after a UTF-8 byte-order mark, not copied (valid while content lives), or content
// itself when it has no mark.
QByteArray withoututf8mark(const QByteArray& content);

// UTF-8 bytes as text, a byte-order mark at their start kept as the character U+FEFF (only the
// mark at the very start of a file is no text, and the readers pass over it themselves).
QString utf8text(QByteArrayView bytes);

// Texts in Windows-1252 (bytes 0x80..0x9F as that code page has them, others as Latin-1).
QString fromwindows1252(QByteArrayView bytes);

// A file's lines. Files in a one-byte form (UTF-8 or Windows-1252) keep their bytes and are decoded
// line by line or field by field, so a large file is never held twice; UTF-16 files are decoded
// once. Text after the last line end is a line when it is not empty, so "a\nb" and "a\nb\n" both
// hold two lines and "" none.
class Ttextlines {
public:
    enum class Tencoding { Utf16, Utf8, Windows1252 };

    Ttextlines() = default;
    // Lines of a text already decoded.
    explicit Ttextlines(QString text);
    // Lines of a file's bytes, decoded as decodetext does.
    explicit Ttextlines(const QByteArray& content);
    // Lines of a file's bytes as read or mapped; a mapped file stays mapped while the lines live.
    explicit Ttextlines(const Tfilebytes& content);

    qsizetype size() const { return static_cast<qsizetype>(starts.size()) - 1; }
    // The length of the whole text, in bytes or (UTF-16) in units; a byte-order mark before the
    // first line is not text.
    qsizetype textsize() const { return form == Tencoding::Utf16 ? wide.size() : bytes.size() - starts.front(); }
    bool empty() const { return size() == 0; }
    // Line k (from 0) as text.
    QString operator[](qsizetype k) const;
    QStringList tolist() const;

    // For readers that cut lines themselves: the encoding, line k as UTF-16 text (Utf16 only) or
    // as bytes (Utf8 and Windows1252), and the text of a piece of such bytes.
    Tencoding encoding() const { return form; }
    QStringView wideline(qsizetype k) const {
        const qsizetype s = start(k);
        return QStringView(wide).mid(s, end(reinterpret_cast<const char16_t*>(wide.constData()), k) - s);
    }
    QByteArrayView byteline(qsizetype k) const {
        const qsizetype s = start(k);
        return QByteArrayView(bytes).sliced(s, end(bytes.constData(), k) - s);
    }
    QString decode(QByteArrayView piece) const;
    // The end of the bytes (Utf8 and Windows1252): the bytes of a line may be read up to here.
    const char* bytesend() const { return bytes.constData() + bytes.size(); }
    // Whether the bytes (Utf8 and Windows1252) are valid UTF-8.
    bool validutf8() const { return valid; }
    // Whether the file the lines were read from is as it was (see Tfilebytes::intact).
    bool intact() const { return source.intact(); }
    // Notes the file's content (see Tfilebytes::notecontent).
    void notecontent() const { source.notecontent(); }

private:
    qsizetype start(qsizetype k) const { return starts[static_cast<size_t>(k)]; }
    // The end of line k in text: where the next line starts, less the line end before it (a line
    // holds no CR or LF, so any at its end belong to its line end).
    template <typename C> qsizetype end(const C* text, qsizetype k) const {
        const qsizetype s = start(k);
        qsizetype e = start(k + 1);
        if (e > s && (text[e - 1] == C('\n') || text[e - 1] == C('\r'))) {
            --e;
            if (text[e] == C('\n') && e > s && text[e - 1] == C('\r'))
                --e;
        }
        return e;
    }
    Tfilebytes source;
    Tencoding form = Tencoding::Utf16;
    QString wide;
    // The file's bytes, a UTF-8 byte-order mark included.
    QByteArray bytes;
    bool valid = false;
    // Where each line starts, and after them where the text after the last line end starts.
    std::vector<qsizetype> starts{0};
};

// Ttextlines(content).
Ttextlines loadtextlines(const QByteArray& content);
Ttextlines loadtextlines(const Tfilebytes& content);
