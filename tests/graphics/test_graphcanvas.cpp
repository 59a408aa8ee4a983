// The canvas keeps its pen and brush between objects: a long run of objects in changing styles
// must paint exactly the pixels of a painter given a fresh pen and brush for every object.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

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
