// The graphics basket file: tagged little-endian values with no header. Integers take the smallest
// of three tags (2: one byte, 3: two bytes, 4: four bytes), Doubles tag 21, Singles tag 15,
// Booleans the byte 9 or 8, Strings one of four tags (6, 12, 18 UTF-16, 20 UTF-8), Pictures an
// Integer byte count and that many bytes of PNG.
#pragma once

#include <functional>
#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>

#include "graphics/graphmodel.h"

class QImage;

// The error that stops reading a basket file.
class EBasketReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TbasketWriter {
public:
    explicit TbasketWriter(QByteArray& out) : bytes(out) {}
    void writeinteger(int v);
    void writedouble(double v);
    void writesingle(float v);
    void writeboolean(bool v);
    void writestring(const QString& s);
    // A Picture: the byte count as an Integer, then the bytes.
    void WriteStreamToWriter(const QByteArray& stream);
    // A Picture holding the PNG form of the bitmap (an empty 80 x 80 one when the bitmap is null).
    void WriteBitmapToWriter(const QImage& bitmap);

private:
    void raw(const void* p, int n) { bytes.append(static_cast<const char*>(p), n); }
    void le32(uint32_t v);
    QByteArray& bytes;
};

class TbasketReader {
public:
    explicit TbasketReader(const QByteArray& in) : bytes(in) {}
    int readinteger();
    double readdouble();
    float readsingle();
    bool readboolean();
    QString readstring();
    QByteArray ReadStreamFromReader();
    // Reads a Picture into the bitmap: a count of 0 leaves it null; data that are no PNG picture, or a
    // picture larger than maxthumbnailside in either direction, stop the reading.
    void ReadBitmapFromReader(QImage& bitmap);
    qsizetype left() const { return bytes.size() - pos; }
    qsizetype position() const { return pos; }

private:
    uint8_t tag();
    const char* take(qsizetype n);
    uint32_t le32();
    const QByteArray& bytes;
    qsizetype pos = 0;
};

// The largest width and height of a thumbnail read from a file.
inline constexpr int maxthumbnailside = 1024;

// The messages of the errors that stop reading.
inline constexpr const char* streamreaderror = "Stream read error";
inline constexpr const char* invalidvalueerror = "Invalid property value";

// The bytes of a basket file holding the graphs in their order.
QByteArray writebasket(const std::vector<grcontextP>& graphs);
// Reads a basket file: each graph read completely is passed to add (which copies it) and released.
// At the first error, reading stops: false with the message in error; the graphs passed so far
// stay with the caller.
bool readbasket(const QByteArray& bytes, const std::function<void(grcontext*)>& add, QString& error);
