/*
 * Turns a list of graphs into the bytes of a basket file and back. writebasket puts down the
 * number of graphs and passes each through writegraph and writeobject; readbasket mirrors this
 * with readgraph and readobject. Nothing in the bytes names a field, so the order of the writing
 * calls is the format, and the reading side must make matching calls in the same order. The reader
 * moves one position forward through its bytes; a short read or an unacceptable value throws
 * EBasketReadError, which readbasket turns into false and a message.
 */
#include "graphics/windows/basketfile.h"

#include <cstring>

#include <QBuffer>
#include <QImage>
#include <QImageReader>

namespace {

// The byte in front of each value, by which the reader picks its branch. These numbers are stored
// in files, so changing one makes existing baskets unreadable.
enum : uint8_t {
    vaFalse = 8,
    vaTrue = 9,
    vaInt8 = 2,
    vaInt16 = 3,
    vaInt32 = 4,
    vaString = 6,
    vaLString = 12,
    vaSingle = 15,
    vaWString = 18,
    vaUTF8String = 20,
    vaDouble = 21
};

// readerror is for bytes that run out, valueerror for a tag or value that is not accepted. Being
// noreturn, they may end a branch of a function that has to return a value.
[[noreturn]] void readerror() { throw EBasketReadError(streamreaderror); }
[[noreturn]] void valueerror() { throw EBasketReadError(invalidvalueerror); }

} // namespace

// ---- writing ----

void TbasketWriter::le32(uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    raw(b, 4);
}

// The smallest form that holds the value is chosen: -1 becomes the bytes 2, 255; 200 no longer
// fits a signed byte and becomes 3, 200, 0; 40000 takes the four-byte form.
void TbasketWriter::writeinteger(int v) {
    if (v >= -128 && v <= 127) {
        const uint8_t b[2] = {vaInt8, static_cast<uint8_t>(static_cast<int8_t>(v))};
        raw(b, 2);
    } else if (v >= -32768 && v <= 32767) {
        const uint16_t u = static_cast<uint16_t>(static_cast<int16_t>(v));
        const uint8_t b[3] = {vaInt16, static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8)};
        raw(b, 3);
    } else {
        const uint8_t t = vaInt32;
        raw(&t, 1);
        le32(static_cast<uint32_t>(v));
    }
}

void TbasketWriter::writedouble(double v) {
    const uint8_t t = vaDouble;
    raw(&t, 1);
    // The bit pattern is copied, not converted, so the value comes back exactly; the low half goes
    // first, as readdouble expects.
    uint64_t u;
    std::memcpy(&u, &v, 8);
    le32(static_cast<uint32_t>(u));
    le32(static_cast<uint32_t>(u >> 32));
}

void TbasketWriter::writesingle(float v) {
    const uint8_t t = vaSingle;
    raw(&t, 1);
    uint32_t u;
    std::memcpy(&u, &v, 4);
    le32(u);
}

void TbasketWriter::writeboolean(bool v) {
    const uint8_t t = v ? vaTrue : vaFalse;
    raw(&t, 1);
}

void TbasketWriter::writestring(const QString& s) {
    const QByteArray u = s.toUtf8();
    const qsizetype n = s.size();
    uint8_t t;
    // UTF-16 is taken when UTF-8 would be no shorter. "é" has 2 UTF-8 bytes for 1 unit and goes
    // here, "aé" has 3 for 2 units and does not. An empty string also lands here (0 >= 0) and is
    // written as the tag and a count of 0.
    if (u.size() >= 2 * n) {
        t = vaWString;
        raw(&t, 1);
        // This count is in UTF-16 units, half the number of bytes that follow; the other string
        // forms count bytes.
        le32(static_cast<uint32_t>(n));
        for (const QChar c : s) {
            const uint16_t unit = c.unicode();
            const uint8_t b[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
            raw(b, 2);
        }
        return;
    }
    bool high = false;
    for (const char c : u)
        high = high || static_cast<uint8_t>(c) >= 128;
    // The short form has a single length byte, so it ends at 255 bytes; from 256 on, or with any
    // non-ASCII byte, a four-byte count is written.
    if (high || u.size() >= 256) {
        t = high ? vaUTF8String : vaLString;
        raw(&t, 1);
        le32(static_cast<uint32_t>(u.size()));
    } else {
        const uint8_t b[2] = {vaString, static_cast<uint8_t>(u.size())};
        raw(b, 2);
    }
    bytes.append(u);
}

void TbasketWriter::WriteStreamToWriter(const QByteArray& stream) {
    writeinteger(static_cast<int>(stream.size()));
    for (qsizetype at = 0; at < stream.size(); at += 16384)
        bytes.append(stream.constData() + at, std::min<qsizetype>(16384, stream.size() - at));
}

void TbasketWriter::WriteBitmapToWriter(const QImage& bitmap) {
    QImage picture = bitmap;
    // A null bitmap has no PNG form. The blank picture written for it reads back as a real 80 x 80
    // picture, not as a null one.
    if (picture.isNull()) {
        picture = QImage(80, 80, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    WriteStreamToWriter(png);
}

// ---- reading ----

const char* TbasketReader::take(qsizetype n) {
    // Every read passes through here, so this one check keeps the position within the bytes; on
    // failure it has not moved. The pointer returned looks into the array itself, without a copy,
    // and has no terminating zero to rely on.
    if (n < 0 || n > left())
        readerror();
    const char* p = bytes.constData() + pos;
    pos += n;
    return p;
}

uint8_t TbasketReader::tag() { return static_cast<uint8_t>(*take(1)); }

uint32_t TbasketReader::le32() {
    const auto* p = reinterpret_cast<const uint8_t*>(take(4));
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

int TbasketReader::readinteger() {
    switch (tag()) {
    case vaInt8:
        // Through the signed type the byte 255 becomes -1 again; read as unsigned it would be 255.
        return static_cast<int8_t>(*take(1));
    case vaInt16: {
        const auto* p = reinterpret_cast<const uint8_t*>(take(2));
        return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    }
    case vaInt32:
        return static_cast<int32_t>(le32());
    default:
        valueerror();
    }
}

double TbasketReader::readdouble() {
    // The tag must match exactly: a number stored as an Integer is not converted to a Double.
    if (tag() != vaDouble)
        valueerror();
    const uint64_t lo = le32();
    const uint64_t hi = le32();
    const uint64_t u = lo | (hi << 32);
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

float TbasketReader::readsingle() {
    if (tag() != vaSingle)
        valueerror();
    const uint32_t u = le32();
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

bool TbasketReader::readboolean() {
    switch (tag()) {
    case vaTrue:
        return true;
    case vaFalse:
        return false;
    default:
        valueerror();
    }
}

QString TbasketReader::readstring() {
    switch (tag()) {
    case vaString: {
        const int n = static_cast<uint8_t>(*take(1));
        return QString::fromUtf8(take(n), n);
    }
    case vaLString:
    case vaUTF8String: {
        const uint32_t n = le32();
        if (n > static_cast<uint64_t>(left()))
            readerror();
        return QString::fromUtf8(take(n), static_cast<qsizetype>(n));
    }
    case vaWString: {
        const uint32_t n = le32();
        // The doubling is done in 64 bits. In 32 bits a count of 0x80000000 would double to 0 and
        // pass the test.
        if (2 * static_cast<uint64_t>(n) > static_cast<uint64_t>(left()))
            readerror();
        const auto* p = reinterpret_cast<const uint8_t*>(take(2 * static_cast<qsizetype>(n)));
        QString s(static_cast<qsizetype>(n), Qt::Uninitialized);
        for (uint32_t i = 0; i < n; ++i)
            s[i] = QChar(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
        return s;
    }
    default:
        valueerror();
    }
}

QByteArray TbasketReader::ReadStreamFromReader() {
    const int count = readinteger();
    if (count < 0)
        valueerror();
    // Tested before the reserve below, so a damaged count cannot ask for more memory than the file
    // has bytes.
    if (count > left())
        readerror();
    QByteArray stream;
    stream.reserve(count);
    for (int at = 0; at < count; at += 16384) {
        const int piece = std::min(16384, count - at);
        stream.append(take(piece), piece);
    }
    return stream;
}

void TbasketReader::ReadBitmapFromReader(QImage& bitmap) {
    QByteArray stream = ReadStreamFromReader();
    if (stream.isEmpty()) {
        bitmap = QImage();
        return;
    }
    // The buffer reads from stream in place, so stream must live as long as the reader does.
    QBuffer buffer(&stream);
    buffer.open(QIODevice::ReadOnly);
    // Only PNG: other decoders (SVG among them) would follow references to local files.
    QImageReader reader(&buffer, "png");
    // With detection left on, the format name would be no more than a hint and other decoders
    // could still be tried.
    reader.setAutoDetectImageFormat(false);
    // The size comes from the picture's header, so a picture of 1025 pixels in width is refused
    // before its pixels are decoded. The bitmap is assigned at the very end and keeps its old
    // content when reading stops.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxthumbnailside || size.height() > maxthumbnailside)
        valueerror();
    QImage picture;
    if (!reader.read(&picture) || picture.size() != size)
        valueerror();
    bitmap = picture;
}

// ---- the file ----

namespace {

void writeobject(TbasketWriter& w, const grobject& o) {
    for (const double v :
         {o.x1, o.y1, o.z1, o.x2, o.y2, o.z2, o.x1r, o.x2r, o.y1r, o.y2r, o.z1r, o.z2r, o.r, o.a1, o.a2, o.fillValue})
        w.writedouble(v);
    // A colour is stored as two Integers, the low 24 bits and then the top byte: 0x80FF0000 gives
    // 16711680 and 128, which readobject joins again with a shift by 24.
    w.writeinteger(static_cast<int>(o.Color & 0xFFFFFFu));
    w.writeinteger(static_cast<int>(o.Color >> 24));
    w.writeinteger(static_cast<int>(o.fillColor & 0xFFFFFFu));
    w.writeinteger(static_cast<int>(o.fillColor >> 24));
    w.writeinteger(static_cast<int>(o.style));
    w.writestring(o.text);
    w.writeinteger(o.tag);
    w.writeinteger(static_cast<int>(o.otyp));
    w.writeinteger(0);
    // False says that no stream follows; readobject skips over one when it finds true here.
    w.writeboolean(false);
    w.writeinteger(o.symbol);
    w.writeboolean(o.visible);
    w.writeboolean(o.colormapped);
    w.writedouble(o.width);
    for (const std::vector<double>* list : {&o.pointlistx, &o.pointlisty}) {
        // The highest index is stored instead of the length: three points give 2, an empty list
        // gives -1.
        w.writeinteger(static_cast<int>(list->size()) - 1);
        for (const double v : *list)
            w.writedouble(v);
    }
    const bool matrix = o.otyp == otype::Matrix;
    w.writeboolean(matrix);
    if (matrix) {
        const int R = static_cast<int>(o.matrix.size()) - 1;
        // A matrix without rows has no row 0 to take the length from.
        const int C = R >= 0 ? static_cast<int>(o.matrix[0].size()) - 1 : -1;
        // Highest indices again, followed by the values row by row: a matrix of 2 rows and 3
        // columns gives 1, 2 and six Doubles.
        w.writeinteger(R);
        w.writeinteger(C);
        for (int i = 0; i <= R; ++i)
            for (int j = 0; j <= C; ++j) {
                // Rows shorter than row 0 are written with zeros where they end.
                const TarrayD& row = o.matrix[static_cast<size_t>(i)];
                w.writedouble(static_cast<size_t>(j) < row.size() ? row[static_cast<size_t>(j)] : 0.0);
            }
    }
}

// Adding, removing or moving an entry in one of these lists needs the same change in readgraph.
// Two swapped entries of the same type would still load, but into each other's fields.
void writegraph(TbasketWriter& w, const grcontext& g) {
    w.writestring(g.name);
    w.WriteBitmapToWriter(g.thumbnail);
    w.writeinteger(static_cast<int>(g.grobjects.size()));
    for (const auto& o : g.grobjects)
        writeobject(w, *o);
    for (const double v :
         {g.height, g.width, g.xscalestart, g.yscalestart, g.ellipselevel, g.symbolsize, g.xscaleend, g.yscaleend,
          g.doublescalefact, g.colorscalemin, g.colorscalemax, g.scalex, g.scaley, g.xlabeloffset})
        w.writedouble(v);
    for (const int v : {g.M, g.vertfontrotation, g.mintick, g.mintick2, g.penwidth, g.colorscheme})
        w.writeinteger(v);
    w.writesingle(g.fontsize);
    for (const bool v :
         {g.xlabels, g.grid, g.axes, g.centerAx, g.colors, g.polargrid, g.colorscale, g.ternary, g.legend, g.absolutey,
          g.negativey, g.pointsymbols, g.filledpoly, g.frame, g.blue, g.nohorizaxis, g.doublescale, g.flipaxes, g.svg})
        w.writeboolean(v);
    for (const QString* s :
         {&g.xlabeltext, &g.ylabeltext, &g.title, &g.ternarylabel1, &g.ternarylabel2, &g.ternarylabel3, &g.font})
        w.writestring(*s);
}

// Every Double is a tag and 8 bytes.
constexpr int doublebytes = 9;

void readpointlist(TbasketReader& r, std::vector<double>& list) {
    const int high = r.readinteger();
    if (high < -1)
        valueerror();
    // Widened first, since the largest int plus 1 would overflow. For 3 values at least 27 bytes
    // must be left, or the list is not even resized.
    const int64_t n = static_cast<int64_t>(high) + 1;
    if (n * doublebytes > r.left())
        readerror();
    list.resize(static_cast<size_t>(n));
    for (double& v : list)
        v = r.readdouble();
}

grobjectP readobject(TbasketReader& r) {
    auto o = std::make_unique<grobject>();
    for (double* v : {&o->x1, &o->y1, &o->z1, &o->x2, &o->y2, &o->z2, &o->x1r, &o->x2r, &o->y1r, &o->y2r, &o->z1r,
                      &o->z2r, &o->r, &o->a1, &o->a2, &o->fillValue})
        *v = r.readdouble();
    const uint32_t colour = static_cast<uint32_t>(r.readinteger());
    const uint32_t alpha = static_cast<uint32_t>(r.readinteger());
    // The two parts are added without masking, so the first must lie within 24 bits for the top
    // byte to come out as stored.
    o->Color = (alpha << 24) + colour;
    const uint32_t fill = static_cast<uint32_t>(r.readinteger());
    const uint32_t fillalpha = static_cast<uint32_t>(r.readinteger());
    o->fillColor = (fillalpha << 24) + fill;
    o->style = static_cast<TStrokeDash>(r.readinteger());
    o->text = r.readstring();
    o->tag = r.readinteger();
    const int kind = r.readinteger();
    // Only the known ordinals; the reserved ones load and are never drawn.
    if (kind < 0 || kind >= otypecount)
        valueerror();
    o->otyp = static_cast<otype>(kind);
    r.readinteger(); // reserved
    if (r.readboolean()) {
        QByteArray discarded = r.ReadStreamFromReader();
        Q_UNUSED(discarded);
    }
    o->symbol = r.readinteger();
    o->visible = r.readboolean();
    o->colormapped = r.readboolean();
    o->width = r.readdouble();
    readpointlist(r, o->pointlistx);
    readpointlist(r, o->pointlisty);
    // Lists of different length stop the reading, so a loaded object can be walked with one index
    // for both.
    if (o->pointlistx.size() != o->pointlisty.size())
        valueerror();
    if (r.readboolean()) {
        const int R = r.readinteger();
        const int C = r.readinteger();
        // -1 stands for no rows or no columns; anything lower would give a negative size.
        if (R < -1 || C < -1)
            valueerror();
        const int64_t rows = static_cast<int64_t>(R) + 1, cols = static_cast<int64_t>(C) + 1;
        // rows * cols fits (both are at most 2^31); the bytes are checked without multiplying by 9.
        if (rows * cols > r.left() / doublebytes)
            readerror();
        // Rows without columns still need no bytes: keep their number bounded too.
        if (cols == 0 && rows > r.left())
            readerror();
        o->matrix.resize(static_cast<size_t>(rows));
        for (TarrayD& row : o->matrix)
            row.resize(static_cast<size_t>(cols));
        for (TarrayD& row : o->matrix)
            for (double& v : row)
                v = r.readdouble();
    }
    return o;
}

std::unique_ptr<grcontext> readgraph(TbasketReader& r) {
    auto g = std::make_unique<grcontext>();
    g->name = r.readstring();
    r.ReadBitmapFromReader(g->thumbnail);
    const int K = r.readinteger();
    // K needs no upper limit of its own: each object uses up bytes, so a count that is too high
    // ends in a read error. A negative one reads no objects.
    for (int k = 0; k < K; ++k)
        g->grobjects.push_back(readobject(r));
    for (double* v : {&g->height, &g->width, &g->xscalestart, &g->yscalestart, &g->ellipselevel, &g->symbolsize,
                      &g->xscaleend, &g->yscaleend, &g->doublescalefact, &g->colorscalemin, &g->colorscalemax,
                      &g->scalex, &g->scaley, &g->xlabeloffset})
        *v = r.readdouble();
    for (int* v : {&g->M, &g->vertfontrotation, &g->mintick, &g->mintick2, &g->penwidth, &g->colorscheme})
        *v = r.readinteger();
    g->fontsize = r.readsingle();
    for (bool* v : {&g->xlabels, &g->grid, &g->axes, &g->centerAx, &g->colors, &g->polargrid, &g->colorscale,
                    &g->ternary, &g->legend, &g->absolutey, &g->negativey, &g->pointsymbols, &g->filledpoly, &g->frame,
                    &g->blue, &g->nohorizaxis, &g->doublescale, &g->flipaxes, &g->svg})
        *v = r.readboolean();
    for (QString* s :
         {&g->xlabeltext, &g->ylabeltext, &g->title, &g->ternarylabel1, &g->ternarylabel2, &g->ternarylabel3, &g->font})
        *s = r.readstring();
    return g;
}

} // namespace

QByteArray writebasket(const std::vector<grcontextP>& graphs) {
    QByteArray out;
    TbasketWriter w(out);
    w.writeinteger(static_cast<int>(graphs.size()));
    for (const auto& g : graphs)
        writegraph(w, *g);
    return out;
}

// Graphs are handed over one at a time, so an error in the third leaves the first two already
// added. A count of 0 or less succeeds without calling add, and error is left untouched on
// success.
bool readbasket(const QByteArray& bytes, const std::function<void(grcontext*)>& add, QString& error) {
    TbasketReader r(bytes);
    try {
        const int G = r.readinteger();
        for (int i = 0; i < G; ++i) {
            std::unique_ptr<grcontext> g = readgraph(r);
            // The graph is only lent: it is destroyed at the end of this pass, so add must not
            // keep the pointer.
            add(g.get());
        }
    } catch (const EBasketReadError& e) {
        error = QString::fromLatin1(e.what());
        return false;
    }
    return true;
}
