// The canvas keeps its pen and brush between objects: a long run of objects in changing styles
// must paint exactly the pixels of a painter given a fresh pen and brush for every object.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

#include "graphics/graphcanvas.h"

namespace {

struct Tstyle {
    TAlphaColor stroke;
    TAlphaColor fill;
    double thickness;
    Qt::PenStyle dash;
    double opacity;
};

// Neighbours differ in one setting each (stroke colour, fill colour, thickness, dash, opacity).
const Tstyle styles[] = {
    {0xFF000000, 0xFF3366CC, 1, Qt::SolidLine, 1},     {0xFF000000, 0xFF3366CC, 1, Qt::SolidLine, 1},
    {0xFFCC0000, 0xFF3366CC, 1, Qt::SolidLine, 1},     {0xFFCC0000, 0x803366CC, 1, Qt::SolidLine, 1},
    {0xFFCC0000, 0x803366CC, 2.5, Qt::SolidLine, 1},   {0xFFCC0000, 0x803366CC, 2.5, Qt::DashLine, 1},
    {0xFFCC0000, 0x803366CC, 2.5, Qt::DashLine, 0.25}, {0xFFCC0000, 0x803366CC, 2.5, Qt::DotLine, 0.25},
    {0xFFCC0000, 0x803366CC, 0.5, Qt::DotLine, 0.25},  {0xFF0000FF, 0xFFFFAA00, 0.5, Qt::DashDotLine, 1},
};

QPen freshpen(const Tstyle& s) {
    QPen pen(QColor::fromRgba(s.stroke));
    pen.setWidthF(s.thickness);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setStyle(s.dash);
    return pen;
}

// Many thin bars (outline and fill) and lines, several objects to a pixel column, in the styles
// above in turn; every 97th object a text drawn straight on the painter changes its pen.
void drawscene(QImage& image, bool throughcanvas) {
    image.fill(Qt::white);
    Tcanvas canvas(image);
    QPainter& p = canvas.painter();
    p.setClipRect(QRectF(10, 10, 180, 130));
    for (int i = 0; i < 3000; ++i) {
        const Tstyle& s = styles[static_cast<size_t>(i / 5) % std::size(styles)];
        const double x = 5 + i * 0.063;
        const QRectF bar(QPointF(x, 140 - (i * 37 % 120)), QPointF(x + 0.063, 140));
        const QPointF a(x, 20 + i % 50), b(x + 3, 90 - i % 70);
        if (throughcanvas) {
            canvas.setstrokecolor(s.stroke);
            canvas.setfillcolor(s.fill);
            canvas.setstrokethickness(s.thickness);
            canvas.setstrokedash(s.dash);
            canvas.fillrect(bar, s.opacity);
            canvas.drawrect(bar, s.opacity);
            canvas.drawline(a, b, s.opacity);
        } else {
            p.setOpacity(s.opacity);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(s.fill));
            p.drawRect(bar);
            p.setPen(freshpen(s));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bar);
            p.drawLine(a, b);
        }
        if (i % 97 == 0) {
            p.setPen(QColor(Qt::magenta));
            p.setBrush(QColor(Qt::cyan));
            p.drawLine(QPointF(x, 10), QPointF(x + 20, 60));
        }
    }
}

TEST(Graphcanvas, KeptPenAndBrushPaintTheSamePixelsAsFreshOnes) {
    QImage kept(200, 150, QImage::Format_ARGB32_Premultiplied);
    QImage fresh(200, 150, QImage::Format_ARGB32_Premultiplied);
    drawscene(kept, true);
    drawscene(fresh, false);
    EXPECT_EQ(kept, fresh);
    EXPECT_NE(kept.pixel(100, 139), QColor(Qt::white).rgba()); // something was drawn
}

} // namespace

namespace {

QImage blank() {
    QImage image(120, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// Draws through a plain antialiased painter.
template <class F> QImage painted(F draw) {
    QImage image = blank();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    draw(p);
    return image;
}

template <class F> QImage oncanvas(F draw) {
    QImage image = blank();
    {
        Tcanvas canvas(image);
        draw(canvas);
    }
    return image;
}

} // namespace

TEST(Graphcanvas, SliversOfOnePixelColumnBecomeTheirBoundingBoxAndOthersStayApart) {
    // Tall slivers whose centres share the pixel column 20 (and overlap) merge; the next
    // column's start a new box; a wide sliver of row 70 merges with its row neighbour only.
    const QRectF a(20.1, 30, 0.3, 40), b(20.5, 10, 0.3, 50), c(21.2, 50, 0.3, 20);
    const QRectF d(40, 70.2, 30, 0.4), e(60, 70.4, 30, 0.4);
    const QImage batched = oncanvas([&](Tcanvas& k) {
        for (const QRectF& r : {a, b, c, d, e})
            k.fillsliver(r, 0xFF000000);
    });
    const QImage expected = painted([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        for (const QRectF& r : {a.united(b), c, d.united(e)})
            p.drawRect(r);
    });
    EXPECT_EQ(batched, expected);
}

TEST(Graphcanvas, BatchesAreDrawnBeforeAnythingElseSoTheOrderOfObjectsStays) {
    // A sliver and a trace, then a white box drawn over both (through the canvas and straight on
    // the painter): nothing of them may show through.
    for (const bool straight : {false, true}) {
        const QImage image = oncanvas([&](Tcanvas& k) {
            k.fillsliver(QRectF(30.2, 20, 0.5, 60), 0xFF000000);
            k.setstrokecolor(0xFFCC0000);
            k.traceline({10, 50}, {90, 52});
            if (straight) {
                k.painter().fillRect(QRectF(0, 0, 120, 100), Qt::white);
            } else {
                k.setfillcolor(0xFFFFFFFF);
                k.fillrect(QRectF(0, 0, 120, 100));
            }
        });
        EXPECT_EQ(image, blank()) << (straight ? "painter" : "canvas");
    }
}

TEST(Graphcanvas, TraceKeepsEveryPointOfASparseLineAndTheExtremesOfADenseOne) {
    // A line with one point to a pixel column is drawn as the polyline through all its points.
    std::vector<QPointF> sparse;
    for (int i = 0; i < 40; ++i)
        sparse.emplace_back(10.5 + 2.3 * i, 50 + 30 * std::sin(i * 0.7));
    const auto polyline = [](const std::vector<QPointF>& pts, TAlphaColor colour, double width) {
        return [=](QPainter& p) {
            QPen pen(QColor::fromRgba(colour));
            pen.setWidthF(width);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawPolyline(pts.data(), static_cast<int>(pts.size()));
        };
    };
    const QImage traced = oncanvas([&](Tcanvas& k) {
        k.setstrokecolor(0xFF0000CC);
        k.setstrokethickness(2);
        for (size_t i = 1; i < sparse.size(); ++i)
            k.traceline(sparse[i - 1], sparse[i]);
    });
    EXPECT_EQ(traced, painted(polyline(sparse, 0xFF0000CC, 2)));

    // 400 points zigzagging inside the pixel column 50 between y = 20 and 80, then on to (90, 50):
    // the column keeps where the line entered, its top and bottom in order and where it left.
    std::vector<QPointF> dense{{10, 50}};
    for (int i = 0; i < 400; ++i)
        dense.emplace_back(50 + i / 400.0, i == 150 ? 20 : i == 300 ? 80 : 40 + i % 7);
    dense.emplace_back(90, 50);
    const QImage reduced = oncanvas([&](Tcanvas& k) {
        for (size_t i = 1; i < dense.size(); ++i)
            k.traceline(dense[i - 1], dense[i]);
    });
    const std::vector<QPointF> kept{dense[0], dense[1], dense[151], dense[301], dense[400], dense[401]};
    EXPECT_EQ(reduced, painted(polyline(kept, 0xFF000000, 1)));

    // A change of colour, or a segment that does not start where the last ended, starts anew.
    const QImage two = oncanvas([&](Tcanvas& k) {
        k.traceline({10, 10}, {60, 10});
        k.traceline({60, 30}, {100, 30});
        k.setstrokecolor(0xFFCC0000);
        k.traceline({100, 30}, {100, 90});
    });
    const QImage expectedtwo = painted([&](QPainter& p) {
        polyline({{10, 10}, {60, 10}}, 0xFF000000, 1)(p);
        polyline({{60, 30}, {100, 30}}, 0xFF000000, 1)(p);
        polyline({{100, 30}, {100, 90}}, 0xFFCC0000, 1)(p);
    });
    EXPECT_EQ(two, expectedtwo);
}
