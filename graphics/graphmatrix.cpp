#include "graphics/graphmatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/pdfellipse.h"

namespace {

constexpr int maximagesize = 8192;

// The image of an m x n matrix as w x h pixels and where the scale range cuts it.
struct Tmatrixplace {
    int m = 0, n = 0; // rows and columns of the matrix
    int w = 0, h = 0; // image size
    double sL = 0, sT = 0, sR = 0, sB = 0;
    int K = 0, T = 0, R = 0, B = 0; // margins in pixels
    long long cw = 0, ch = 0;       // crop size
    bool valid = false;             // the rectangle has extent and the matrix elements
    bool trimmed = false;           // the crop ends at the image (see placematrix)
};

int matrixrows(const grobject& o) { return o.matrix.empty() ? 0 : static_cast<int>(o.matrix.size()) - 1; }
int matrixcols(const grobject& o) { return o.matrix.empty() ? 0 : static_cast<int>(o.matrix[0].size()) - 1; }

// The whole part, held within +-1e9 (a margin beyond any bitmap).
int wholepart(double x) { return static_cast<int>(std::trunc(std::clamp(x, -1e9, 1e9))); }

// full: the image at the matrix's size (PDF); otherwise halved while above 8192 pixels.
Tmatrixplace placematrix(const grcontext* grc, const grobject& o, bool full) {
    Tmatrixplace p;
    p.m = matrixrows(o);
    p.n = matrixcols(o);
    if (p.m < 1 || p.n < 1 || !allfinite({o.x1, o.x2, o.y1, o.y2}) || !(o.x2 > o.x1) || !(o.y2 > o.y1))
        return p;
    p.h = p.m;
    p.w = p.n;
    if (!full) {
        while (p.h > maximagesize)
            p.h /= 2;
        while (p.w > maximagesize)
            p.w /= 2;
    }
    const double bw = p.w, bh = p.h;
    const double dx = o.x2 - o.x1, dy = o.y2 - o.y1;
    p.sL = (grc->xscalestart - o.x1) * bw / dx;
    if (p.sL < 0) {
        p.sL = 0;
        p.K = wholepart((o.x1 - grc->xscalestart) * grc->scalex);
    }
    p.sT = (1 - (grc->yscaleend - o.y1) / dy) * bh;
    if (p.sT < 0) {
        p.sT = 0;
        p.T = wholepart((grc->yscaleend - o.y2) * grc->scaley);
    }
    p.sR = (grc->xscaleend - o.x1) * bw / dx;
    if (p.sR > bw)
        p.R = wholepart((grc->xscaleend - o.x2) * grc->scalex);
    p.sB = (1 - (grc->yscalestart - o.y1) / dy) * bh;
    if (p.sB > bh)
        p.B = wholepart((o.y1 - grc->yscalestart) * grc->scaley);
    if (!allfinite({p.sL, p.sT, p.sR, p.sB}))
        return p;
    double cw = std::trunc(p.sR - p.sL), ch = std::trunc(p.sB - p.sT);
    // A rectangle that misses the range leaves nothing of the image to show.
    p.valid = cw >= 1 && ch >= 1 && p.sL < bw && p.sT < bh && p.sR > 0 && p.sB > 0;
    if (!p.valid)
        return p;
    // The crop reaches beyond the image by the range's margins at the image's resolution. Where a
    // range far wider than the matrix would make that crop larger than the image and 2^24 pixels,
    // it ends at the image instead and is placed without the right and bottom margins.
    const double inw = bw - std::trunc(p.sL), inh = bh - std::trunc(p.sT);
    if ((cw > inw || ch > inh) && cw * ch > std::max(bw * bh, 16777216.0)) {
        p.trimmed = true;
        cw = std::min(cw, inw);
        ch = std::min(ch, inh);
    }
    p.cw = static_cast<long long>(cw);
    p.ch = static_cast<long long>(ch);
    return p;
}

// The matrix row (column) shown in image row i (column j), from 1.
int samplerow(int i, int m, int h) {
    if (m <= maximagesize || h == m)
        return i;
    return std::max(1, static_cast<int>(static_cast<long long>(i) * m / h));
}

QImage matriximage(const grcontext* grc, const grobject& o, const Tmatrixplace& p) {
    QImage image(p.w, p.h, QImage::Format_ARGB32);
    for (int i = 1; i <= p.h; ++i) {
        const TarrayD& row = o.matrix[static_cast<size_t>(samplerow(i, p.m, p.h))];
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(i - 1));
        for (int j = 1; j <= p.w; ++j) {
            const size_t c = static_cast<size_t>(samplerow(j, p.n, p.w));
            line[j - 1] = colormap(grc, c < row.size() ? row[c] : 0);
        }
    }
    return image;
}

// The clip box of the ellipse (a circle of 90 data units about the origin) in pixels.
void ellipsebox(const grcontext* grc, double& EL, double& ER, double& ET, double& EB) {
    EL = plotleft(grc) + (-90 - grc->xscalestart) * grc->scalex;
    ER = plotleft(grc) + (90 - grc->xscalestart) * grc->scalex;
    ET = plottop(grc) + (-90 - grc->yscalestart) * grc->scaley;
    EB = plottop(grc) + (90 - grc->yscalestart) * grc->scaley;
}

// The corners of the ternary triangle of side 1 in pixels.
void trianglecorners(const grcontext* grc, QPointF (&v)[3]) {
    const double hp = grc->height + plottop(grc);
    const double L = plotleft(grc);
    v[0] = QPointF(L, hp);
    v[1] = QPointF(L + grc->scalex, hp);
    v[2] = QPointF(L + 0.5 * grc->scalex, hp - std::sqrt(3.0) / 2 * grc->scaley);
}

// The image number (1, 2, ...) of the Matrix object at index among those with an image.
int imagenumber(const grcontext* grc, int index) {
    int k = 0;
    for (int i = 0; i <= index; ++i) {
        const grobject& o = *grc->grobjects[static_cast<size_t>(i)];
        if (o.otyp == otype::Matrix && pdfhasimage(grc, o))
            ++k;
    }
    return k;
}

void drawmatrixcanvas(grcontext* grc, const grobject& o, const Tmatrixplace& p, const QImage& image, Tcanvas& canvas) {
    const int Wb = grc->bitmap->width(), Hb = grc->bitmap->height();
    QImage Q(Wb, Hb, QImage::Format_ARGB32_Premultiplied);
    Q.fill(0xFFFFFFFF);
    {
        QPainter qp(&Q);
        qp.setRenderHint(QPainter::SmoothPixmapTransform, o.colormapped);
        const QRectF source(p.sL, p.sT, std::min(p.sR, double(p.w)) - p.sL, std::min(p.sB, double(p.h)) - p.sT);
        const QRectF dest(QPointF(plotleft(grc) + p.K, plottop(grc) + p.T),
                          QPointF(plotright(grc, Wb) - p.R, plotbottom(grc, Hb) - p.B));
        qp.drawImage(dest, image, source);
    }
    if (o.symbol == 1 || o.symbol == 2) {
        QImage mask(Wb, Hb, QImage::Format_ARGB32);
        mask.fill(0xFF000000);
        {
            QPainter mp(&mask);
            mp.setRenderHint(QPainter::Antialiasing, true);
            mp.setPen(Qt::NoPen);
            mp.setBrush(Qt::white);
            if (o.symbol == 1) {
                double EL, ER, ET, EB;
                ellipsebox(grc, EL, ER, ET, EB);
                mp.drawEllipse(QRectF(QPointF(EL, ET), QPointF(ER, EB)));
            } else {
                QPointF v[3];
                trianglecorners(grc, v);
                mp.drawPolygon(v, 3);
            }
        }
        for (int y = 0; y < Hb; ++y) {
            const auto* ml = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            auto* ql = reinterpret_cast<QRgb*>(Q.scanLine(y));
            for (int x = 0; x < Wb; ++x)
                if (ml[x] == 0xFF000000u)
                    ql[x] = 0xFFFFFFFFu;
        }
    }
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setOpacity(1);
    painter.drawImage(0, 0, Q);
    painter.restore();
}

// The size of the image box in SVG and PDF: the plot area less the left and top margins (and the
// right and bottom ones for a crop that ends at the image).
double boxwidth(const grcontext* grc, const Tmatrixplace& p) {
    return plotwidth(grc, grc->bitmap->width()) - p.K - (p.trimmed ? p.R : 0);
}
double boxheight(const grcontext* grc, const Tmatrixplace& p) {
    return plotheight(grc, grc->bitmap->height()) - p.T - (p.trimmed ? p.B : 0);
}

void writematrixsvg(grcontext* grc, const grobject& o, const Tmatrixplace& p, const QImage& image) {
    const int cw = static_cast<int>(p.cw), ch = static_cast<int>(p.ch);
    const int L = wholepart(p.sL), T = wholepart(p.sT);
    const int cols = std::min(cw, p.w - L), rows = std::min(ch, p.h - T);
    // Without an empty part the PNG needs no alpha channel (smaller and faster to write).
    QImage crop(cw, ch, cols == cw && rows == ch ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    crop.fill(0x00000000);
    for (int y = 0; y < rows; ++y)
        std::memcpy(crop.scanLine(y), image.constScanLine(T + y) + 4 * L, 4 * static_cast<size_t>(std::max(cols, 0)));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        crop.save(&buffer, "PNG", 50); // a moderate compression level
    }
    const QByteArray base64 = png.toBase64();
    Tgraphfile& f = grc->svgfile;
    if (o.symbol == 1) {
        double EL, ER, ET, EB;
        ellipsebox(grc, EL, ER, ET, EB);
        f.writeln(docline<false>("<clipPath id=\"MYCLIP\"> <ellipse cx=\"", (EL + ER) / 2, "\" cy=\"", (ET + EB) / 2,
                                 "\" rx=\"", (ER - EL) / 2, "\" ry=\"", (EB - ET) / 2, "\"/></clipPath>"));
    } else if (o.symbol == 2) {
        QPointF v[3];
        trianglecorners(grc, v);
        f.writeln(docline<false>("<clipPath id=\"MYCLIP\"> <path d=\"M ", v[0].x(), " ", v[0].y(), " L ", v[1].x(), " ",
                                 v[1].y(), " ", v[2].x(), " ", v[2].y(), "\"/></clipPath>"));
    }
    std::string head =
        docline<false>("<image preserveAspectRatio=\"none\" width=\"", boxwidth(grc, p), "\" height=\"",
                       boxheight(grc, p), "\" x=\"", p.K + plotleft(grc), "\" y=\"", double(p.T + plottop(grc)));
    if (!o.colormapped)
        head += "\" image-rendering=\"pixelated";
    if (o.symbol != 0)
        head += "\" clip-path=\"url(#MYCLIP)";
    head += "\" xlink:href=\"data:image/png;base64,";
    f.write(head);
    // Base64 in lines of 76 characters, written in one piece.
    std::string text;
    const qsizetype n = base64.size();
    text.reserve(static_cast<size_t>(n + n / 76 + 1));
    for (qsizetype at = 0; at < n; at += 76) {
        if (at > 0)
            text += '\n';
        text.append(base64.constData() + at, static_cast<size_t>(std::min<qsizetype>(76, n - at)));
    }
    f.write(text);
    f.writeln("\"/>");
}

void writematrixpdf(grcontext* grc, const grobject& o, const Tmatrixplace& p, int number) {
    const int Hb = grc->bitmap->height();
    pdfappend(grc, "q ");
    if (o.symbol == 1) {
        double EL, ER, ET, EB;
        ellipsebox(grc, EL, ER, ET, EB);
        pdfappend(grc, pdfellipse(false, false, true, "", "", (EL + ER) / 2, Hb - (ET + EB) / 2, (ER - EL) / 2,
                                  (EB - ET) / 2, 1, "", ""));
    } else if (o.symbol == 2) {
        QPointF v[3];
        trianglecorners(grc, v);
        pdfappend(grc, docline<true>(v[0].x(), " ", Hb - v[0].y(), " m ", v[1].x(), " ", Hb - v[1].y(), " l ", v[2].x(),
                                     " ", Hb - v[2].y(), " l W n "));
    }
    pdfappend(grc, docline<true>(boxwidth(grc, p), " 0 0 ", boxheight(grc, p), " ", p.K + plotleft(grc), " ",
                                 double(70 + grc->extrabottom + (p.trimmed ? p.B : 0)), " cm /Im",
                                 std::to_string(number), " Do Q "));
}

} // namespace

void addmatrix(grcontext* grc, const TarrayDD& matrix, int layer, int clip, bool interpolate, double x1, double y1,
               double x2, double y2) {
    const size_t m = matrix.empty() ? 0 : matrix.size() - 1;
    const size_t n = matrix.empty() || matrix[0].empty() ? 0 : matrix[0].size() - 1;
    auto o = std::make_unique<grobject>();
    o->matrix.assign(m + 1, TarrayD(n + 1, 0.0));
    for (size_t i = 1; i <= m; ++i) {
        const size_t k = std::min(n, matrix[i].empty() ? 0 : matrix[i].size() - 1);
        std::copy(matrix[i].begin() + 1, matrix[i].begin() + 1 + static_cast<std::ptrdiff_t>(k),
                  o->matrix[i].begin() + 1);
    }
    o->tag = layer;
    o->symbol = clip;
    o->colormapped = interpolate;
    o->x1 = x1;
    o->y1 = y1;
    o->x2 = x2;
    o->y2 = y2;
    o->otyp = otype::Matrix;
    grc->grobjects.push_back(std::move(o));
}

void drawmatrix(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    const Tmatrixplace p = placematrix(grc, o, false);
    if (p.valid) {
        const QImage image = matriximage(grc, o, p);
        drawmatrixcanvas(grc, o, p, image, canvas);
        if (grc->svg)
            writematrixsvg(grc, o, p, image);
    }
    if (grc->pdf && pdfhasimage(grc, o))
        writematrixpdf(grc, o, placematrix(grc, o, true), imagenumber(grc, index));
}

bool pdfhasimage(const grcontext* grc, const grobject& matrix) { return placematrix(grc, matrix, true).valid; }

void pdfimageobject(grcontext* grc, const grobject& o, int number, long long& offset) {
    const Tmatrixplace p = placematrix(grc, o, true);
    if (!p.valid)
        return;
    Tgraphfile& f = grc->pdffile;
    pdfwriteln(f, std::to_string(number) + " 0 obj << /Type /XObject /Subtype /Image", offset);
    pdfwriteln(f, "/Width " + std::to_string(p.cw), offset);
    pdfwriteln(f, "/Height " + std::to_string(p.ch), offset);
    pdfwriteln(f, "/ColorSpace /DeviceRGB /BitsPerComponent 8", offset);
    if (o.colormapped)
        pdfwriteln(f, "/Interpolate true", offset);
    pdfwriteln(f, "/Length " + std::to_string(6 * p.cw * p.ch + 2) + " /Filter /ASCIIHexDecode >>", offset);
    pdfwriteln(f, "stream", offset);
    // The pixels row by row from the top as RRGGBB, written one image row at a time.
    static const char hexdigits[] = "0123456789ABCDEF";
    const long long L = wholepart(p.sL), T = wholepart(p.sT);
    std::string row;
    row.resize(static_cast<size_t>(6 * p.cw));
    for (long long r = 0; r < p.ch; ++r) {
        const long long i = T + r + 1; // matrix row
        char* out = row.data();
        for (long long c = 0; c < p.cw; ++c) {
            const long long j = L + c + 1;
            TAlphaColor colour = 0xFFFFFFFF; // beyond the matrix
            if (i <= p.m && j <= p.n) {
                const TarrayD& mr = o.matrix[static_cast<size_t>(i)];
                colour = colormap(grc, static_cast<size_t>(j) < mr.size() ? mr[static_cast<size_t>(j)] : 0);
            }
            for (int s = 20; s >= 0; s -= 4)
                *out++ = hexdigits[(colour >> s) & 0xF];
        }
        f.write(row);
    }
    pdfwriteln(f, "> endstream endobj", offset);
    offset += 6 * p.cw * p.ch;
}
