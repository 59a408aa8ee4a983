#include "graphics/graphcanvas.h"

#include <cmath>

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

namespace {

QSizeF defaultmeasure(const QFont& font, const QString& text, const QPaintDevice* device) {
    QFontMetricsF fm(font, device);
    return QSizeF(fm.horizontalAdvance(text), fm.height());
}

Ttextmeasurer& measurerslot() {
    static Ttextmeasurer m = defaultmeasure;
    return m;
}

QColor qcolor(TAlphaColor c) { return QColor::fromRgba(c); }

// Shared empty pen and brush: QPainter recognises them as the ones it already holds.
const QPen& nopen() {
    static const QPen pen(Qt::NoPen);
    return pen;
}

const QBrush& nobrush() {
    static const QBrush brush(Qt::NoBrush);
    return brush;
}

// A polygon with an undefined or infinite corner has no shape (the rasteriser would spend seconds
// on it).
bool definedpolygon(const QPointF* points, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(points[i].x()) || !std::isfinite(points[i].y()))
            return false;
    return true;
}

} // namespace

Ttextmeasurer settextmeasurer(Ttextmeasurer measurer) {
    Ttextmeasurer old = measurerslot();
    measurerslot() = measurer ? std::move(measurer) : Ttextmeasurer(defaultmeasure);
    return old;
}

QFont makegraphfont(const QString& family, double size) {
    QFont f(family);
    // Bitmaps are 96 dots per inch: a size of s pixels is 0.75 s points.
    if (size > 0)
        f.setPointSizeF(size * 0.75);
    return f;
}

Tcanvas::Tcanvas(QImage& image) : p(&image), w(image.width()), h(image.height()) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

Tcanvas::~Tcanvas() {
    if (p.isActive())
        p.end();
}

void Tcanvas::setstrokedashpattern(const QList<qreal>& pattern) {
    dash = Qt::CustomDashLine;
    dashpattern = pattern;
}

void Tcanvas::resetstroke() {
    thickness = 1;
    dash = Qt::SolidLine;
    dashpattern.clear();
}

const QPen& Tcanvas::strokepen() {
    const bool custom = dash == Qt::CustomDashLine && !dashpattern.isEmpty();
    if (penvalid && pencolour == strokecolour && penthickness == thickness && pendash == dash &&
        (!custom || penpattern == dashpattern))
        return pen;
    pen = QPen(qcolor(strokecolour));
    pen.setWidthF(thickness);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    if (custom)
        pen.setDashPattern(dashpattern);
    else
        pen.setStyle(dash);
    penvalid = true;
    pencolour = strokecolour;
    penthickness = thickness;
    pendash = dash;
    penpattern = custom ? dashpattern : QList<qreal>();
    return pen;
}

const QBrush& Tcanvas::fillbrush() {
    if (!brushvalid || brushcolour != fillcolour) {
        brush = QBrush(qcolor(fillcolour));
        brushvalid = true;
        brushcolour = fillcolour;
    }
    return brush;
}

void Tcanvas::setfont(const QString& family, double size) {
    currentfont = makegraphfont(family, size);
    p.setFont(currentfont);
}

QSizeF Tcanvas::textsize(const QString& text) const { return measurerslot()(currentfont, text, p.device()); }

void Tcanvas::drawline(QPointF a, QPointF b, double opacity) {
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.drawLine(a, b);
}

void Tcanvas::drawrect(const QRectF& r, double opacity) {
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawRect(r);
}

void Tcanvas::drawellipse(const QRectF& r, double opacity) {
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawEllipse(r);
}

void Tcanvas::drawpolygon(const QPointF* points, int n, double opacity) {
    if (!definedpolygon(points, n))
        return;
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawPolygon(points, n);
}

void Tcanvas::drawpath(const QPainterPath& path, double opacity) {
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawPath(path);
}

void Tcanvas::fillrect(const QRectF& r, double opacity) {
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawRect(r);
}

void Tcanvas::fillellipse(const QRectF& r, double opacity) {
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawEllipse(r);
}

void Tcanvas::fillpolygon(const QPointF* points, int n, double opacity) {
    if (!definedpolygon(points, n))
        return;
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawPolygon(points, n);
}

void Tcanvas::fillpath(const QPainterPath& path, double opacity) {
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawPath(path);
}

void Tcanvas::filltext(const QRectF& r, const QString& text, Qt::Alignment align, double opacity) {
    p.setOpacity(opacity);
    p.setPen(qcolor(fillcolour));
    p.setBrush(nobrush());
    p.drawText(r, static_cast<int>(align | Qt::TextDontClip | Qt::TextSingleLine), text);
}

void Tcanvas::savestate() { p.save(); }

void Tcanvas::restorestate() { p.restore(); }

void Tcanvas::setcliprect(const QRectF& r) { p.setClipRect(r); }
