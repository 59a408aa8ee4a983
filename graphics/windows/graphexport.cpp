#include "graphics/windows/graphexport.h"

#include "platform/savefile.h"

#include <cmath>
#include <unordered_map>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QDir>
#include <QBuffer>
#include <QImageWriter>

#include <gif_lib.h>

#include "graphics/graphmodel.h"
#include "graphics/graphellipses.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

QString changefileext(const QString& filename, const QString& ext) {
    const qsizetype slash = filename.lastIndexOf(u'/');
    const qsizetype dot = filename.lastIndexOf(u'.');
    // A dot that starts the file name (a hidden file) is part of the name.
    if (dot > slash + 1)
        return filename.left(dot) + ext;
    return filename + ext;
}

QString askexportfile(int format, const QString& formatname, const QString& folder) {
    static const char* const extensions[exportformatcount] = {".svg", ".pdf", ".jpg", ".tif", ".gif", ".png", ".bmp"};
    const QString ext = QString::fromLatin1(extensions[format]);
    const QStringList filters{formatname + QStringLiteral(" files (*") + ext + u')', QStringLiteral("All files (*)")};
    QString filename = getsavefilename(QStringLiteral("Save as"), folder, QString(), filters);
    if (filename.isEmpty())
        return QString();
    filename = changefileext(filename, ext);
    // The question is asked for the name that is written, once the extension is set.
    if (!confirmreplace(filename))
        return QString();
    return filename;
}

namespace {

QString giferror(int code) {
    const char* text = GifErrorString(code);
    return QStringLiteral("GIF error: ") + QString::fromLatin1(text ? text : "unknown");
}

// The picture as 8-bit colour indices and a palette of at most 256 colours.
bool indexgif(const QImage& rgb, std::vector<GifByteType>& indices, std::vector<GifColorType>& palette,
              QString& error) {
    const int W = rgb.width(), H = rgb.height();
    indices.assign(static_cast<size_t>(W) * H, 0);
    std::unordered_map<QRgb, int> exact;
    bool fits = true;
    for (int y = 0; y < H && fits; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const QRgb c = line[x] & 0xFFFFFFu;
            auto it = exact.find(c);
            if (it == exact.end()) {
                if (exact.size() == 256) {
                    fits = false;
                    break;
                }
                it = exact.emplace(c, static_cast<int>(exact.size())).first;
                palette.push_back(GifColorType{static_cast<GifByteType>(qRed(c)), static_cast<GifByteType>(qGreen(c)),
                                               static_cast<GifByteType>(qBlue(c))});
            }
            indices[static_cast<size_t>(y) * W + x] = static_cast<GifByteType>(it->second);
        }
    }
    if (fits)
        return true;
    // More than 256 colours: giflib's median-cut quantizer.
    const size_t n = static_cast<size_t>(W) * H;
    std::vector<GifByteType> r(n), g(n), b(n);
    for (int y = 0; y < H; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            const size_t i = static_cast<size_t>(y) * W + x;
            r[i] = static_cast<GifByteType>(qRed(line[x]));
            g[i] = static_cast<GifByteType>(qGreen(line[x]));
            b[i] = static_cast<GifByteType>(qBlue(line[x]));
        }
    }
    palette.assign(256, GifColorType{0, 0, 0});
    int size = 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(W), static_cast<unsigned>(H), &size, r.data(), g.data(), b.data(),
                          indices.data(), palette.data()) != GIF_OK) {
        error = QStringLiteral("GIF error: the colours could not be reduced");
        return false;
    }
    palette.resize(static_cast<size_t>(std::max(size, 1)));
    // The quantizer works on five bits per channel (white comes out as 248): each entry becomes the
    // mean of the true colours of its pixels.
    std::vector<uint64_t> sums(palette.size() * 4, 0);
    for (size_t i = 0; i < n; ++i) {
        uint64_t* s = &sums[static_cast<size_t>(indices[i]) * 4];
        s[0] += r[i];
        s[1] += g[i];
        s[2] += b[i];
        ++s[3];
    }
    for (size_t k = 0; k < palette.size(); ++k) {
        const uint64_t* s = &sums[k * 4];
        if (s[3] > 0)
            palette[k] = GifColorType{static_cast<GifByteType>((s[0] + s[3] / 2) / s[3]),
                                      static_cast<GifByteType>((s[1] + s[3] / 2) / s[3]),
                                      static_cast<GifByteType>((s[2] + s[3] / 2) / s[3])};
    }
    return true;
}

} // namespace

namespace {
// The encoder's output: the bytes go to the device it was opened with; fewer than asked is a failure.
int gifoutput(GifFileType* gif, const GifByteType* bytes, int length) {
    auto* device = static_cast<QIODevice*>(gif->UserData);
    const qint64 n = device->write(reinterpret_cast<const char*>(bytes), length);
    return n < 0 ? 0 : static_cast<int>(n);
}
} // namespace

bool savegif(const QImage& image, const QString& filename, QString& error) {
    if (image.isNull() || image.width() > 65535 || image.height() > 65535) {
        error = QStringLiteral("GIF error: the picture cannot be written as GIF");
        return false;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<GifByteType> indices;
    std::vector<GifColorType> palette;
    if (!indexgif(rgb, indices, palette, error))
        return false;
    // The palette's size must be a power of two (2 to 256); unused entries stay black.
    int mapsize = 2;
    while (mapsize < static_cast<int>(palette.size()))
        mapsize *= 2;
    palette.resize(static_cast<size_t>(mapsize), GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(mapsize, palette.data());
    if (!map) {
        error = giferror(E_GIF_ERR_NOT_ENOUGH_MEM);
        return false;
    }
    // The encoder writes through the safe save path into the temporary file: a failed write keeps
    // an earlier file of that name, and the file gets the usual permissions.
    int code = 0;
    const bool written = savefile(
        filename,
        [&](QIODevice& device) {
            GifFileType* gif = EGifOpen(&device, gifoutput, &code);
            if (!gif)
                return false;
            const int W = rgb.width(), H = rgb.height();
            bool ok = EGifPutScreenDesc(gif, W, H, 8, 0, map) == GIF_OK &&
                      EGifPutImageDesc(gif, 0, 0, W, H, false, nullptr) == GIF_OK;
            for (int y = 0; ok && y < H; ++y)
                ok = EGifPutLine(gif, indices.data() + static_cast<size_t>(y) * W, W) == GIF_OK;
            if (!ok)
                code = gif->Error;
            int closecode = 0;
            if (EGifCloseFile(gif, &closecode) != GIF_OK && ok) {
                ok = false;
                code = closecode;
            }
            return ok;
        },
        error);
    GifFreeMapObject(map);
    // An encoder failure that is not the file's says what the encoder found; when the file took
    // fewer bytes than given, the file's message says why.
    if (!written && code != 0 && code != E_GIF_ERR_WRITE_FAILED && code != E_GIF_ERR_DISK_IS_FULL)
        error = giferror(code);
    return written;
}

bool savebitmapfile(const QImage& image, const QString& filename, QString& error) {
    const QString ext = QFileInfo(filename).suffix().toLower();
    if (ext == QLatin1String("gif"))
        return savegif(image, filename, error);
    // JPG and BMP carry no alpha; the graph's bitmap is opaque anyway.
    const bool opaque = ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("bmp");
    const QImage picture = opaque ? image.convertToFormat(QImage::Format_RGB32) : image;
    // Through the safe save path: a failed write keeps an earlier file of that name.
    QString encodeerror;
    const bool ok = savefile(
        filename,
        [&](QIODevice& device) {
            // Encoded in memory first, then written: an encoder that meets a refusing file gives up
            // without the reason (and libpng's jump out of its writer leaks its copy of the
            // picture); the file's own write tells why.
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, ext.toLatin1());
            if (!writer.write(picture)) {
                encodeerror = writer.errorString();
                return false;
            }
            return device.write(bytes) == bytes.size();
        },
        error);
    if (!ok && !encodeerror.isEmpty())
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(filename), encodeerror);
    return ok;
}

QString ellipselines(const grcontext* grc) {
    QString out;
    for (const auto& o : grc->grobjects) {
        if (o->otyp != otype::Ellipse || !(o->a1 > 0))
            continue;
        // Scaled as drawn; a confidence ellipse of two points has no size and is left out.
        double a, b;
        if (!ellipseaxes(grc, *o, a, b))
            continue;
        out += formatg(o->x1, 15) + u' ' + formatg(o->y1, 15) + u' ' + formatg(a, 6) + u' ' + formatg(b, 6) + u' ' +
               formatg(o->r, 15) + u'\n';
    }
    return out;
}
