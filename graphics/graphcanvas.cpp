/*
 * Draws lines, shapes and text on a QImage through one QPainter, and measures text with a
 * replaceable measurer. Stroke and fill settings live in members and are turned into a pen or
 * brush only when a shape needs them. Thin rectangles and connected line segments are not painted
 * at once but gathered into a sliver or a trace, which drawbatches paints later. The other drawing
 * calls, and changes of clip or painter state, flush these batches first, so the painting order
 * stays the order of the calls.
 */
#include "graphics/graphcanvas.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFontMetricsF>
#include <QImage>
#include <QPainterPath>

namespace {

// The height is that of the font and so the same for every text, even an empty one; the device
// supplies the resolution that turns point sizes into pixels.
QSizeF defaultmeasure(const QFont& font, const QString& text, const QPaintDevice* device) {
    QFontMetricsF fm(font, device);
    return QSizeF(fm.horizontalAdvance(text), fm.height());
}

// The one measurer shared by measuretext and all canvases, set to the default on first use.
Ttextmeasurer& measurerslot() {
    static Ttextmeasurer m = defaultmeasure;
    return m;
}

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would drop.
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

// Returns the previous measurer so that a caller can put it back; an empty one selects the
// default, so the slot can always be called.
Ttextmeasurer settextmeasurer(Ttextmeasurer measurer) {
    Ttextmeasurer old = measurerslot();
    measurerslot() = measurer ? std::move(measurer) : Ttextmeasurer(defaultmeasure);
    return old;
}

QSizeF measuretext(const QFont& font, const QString& text, const QPaintDevice* device) {
    return measurerslot()(font, text, device);
}

// A size of zero or less leaves the default size of the font; 16 pixels become 12 points.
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

// Pending batches must be painted while the painter is still active, or the last slivers and line
// segments would be lost.
Tcanvas::~Tcanvas() {
    if (p.isActive()) {
        flushbatches();
        p.end();
    }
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

// Rebuilds the pen only when a stroke setting differs from those it was built with. The pattern is
// compared only for a custom dash, as it has no effect otherwise. Qt counts dash lengths in pen
// widths: a pattern of 4, 2 at thickness 2 gives dashes of 8 pixels and gaps of 4.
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

// The font is kept here as well as in the painter, so that textsize measures with the font
// filltext draws in.
void Tcanvas::setfont(const QString& family, double size) {
    currentfont = makegraphfont(family, size);
    p.setFont(currentfont);
}

QSizeF Tcanvas::textsize(const QString& text) const { return measurerslot()(currentfont, text, p.device()); }

void Tcanvas::drawline(QPointF a, QPointF b, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.drawLine(a, b);
}

void Tcanvas::drawrect(const QRectF& r, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawRect(r);
}

void Tcanvas::drawellipse(const QRectF& r, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawEllipse(r);
}

void Tcanvas::drawpolygon(const QPointF* points, int n, double opacity) {
    flushbatches();
    if (!definedpolygon(points, n))
        return;
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawPolygon(points, n);
}

void Tcanvas::drawpath(const QPainterPath& path, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(strokepen());
    p.setBrush(nobrush());
    p.drawPath(path);
}

void Tcanvas::fillrect(const QRectF& r, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawRect(r);
}

void Tcanvas::fillellipse(const QRectF& r, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawEllipse(r);
}

void Tcanvas::fillpolygon(const QPointF* points, int n, double opacity) {
    flushbatches();
    if (!definedpolygon(points, n))
        return;
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawPolygon(points, n);
}

void Tcanvas::fillpath(const QPainterPath& path, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(nopen());
    p.setBrush(fillbrush());
    p.drawPath(path);
}

// QPainter draws text with its pen, so the fill colour goes there. The rectangle only aligns the
// text, which may run past it.
void Tcanvas::filltext(const QRectF& r, const QString& text, Qt::Alignment align, double opacity) {
    flushbatches();
    p.setOpacity(opacity);
    p.setPen(qcolor(fillcolour));
    p.setBrush(nobrush());
    p.drawText(r, static_cast<int>(align | Qt::TextDontClip | Qt::TextSingleLine), text);
}

void Tcanvas::savestate() {
    flushbatches();
    p.save();
}

// Brings back the painter's own state only; the colour, thickness, dash and font members keep
// their present values.
void Tcanvas::restorestate() {
    flushbatches();
    p.restore();
}

// Batches gathered so far belong to the old clip, so they are painted before it changes.
void Tcanvas::setcliprect(const QRectF& r) {
    flushbatches();
    p.setClipRect(r);
}

void Tcanvas::fillsliver(const QRectF& r, TAlphaColor colour) {
    if (!trace.empty())
        drawbatches();
    // A tall sliver joins the batch of its pixel column, a wide one that of its pixel row, when
    // the two overlap along their length.
    const bool tall = r.width() <= r.height();
    const double centre = tall ? r.center().x() : r.center().y();
    const long long cell = static_cast<long long>(std::floor(centre));
    if (sliverpending && colour == slivercolour && tall == slivertall && cell == slivercell &&
        (tall ? r.top() <= sliver.bottom() && r.bottom() >= sliver.top()
              : r.left() <= sliver.right() && r.right() >= sliver.left())) {
        sliver = sliver.united(r);
        return;
    }
    if (sliverpending)
        drawbatches();
    sliverpending = true;
    sliver = r;
    slivercolour = colour;
    slivertall = tall;
    slivercell = cell;
}

// Reduces a pixel column to at most four points: entry, both extremes and exit. For y values 5, 9,
// 2, 4 these are all kept; for 5, 6, 9, 7, 2, 4 the 6 and 7 go, yet the line covers the same
// height.
void Tcanvas::endcolumn() {
    if (!columnopen)
        return;
    // The column's points in the order the line met them, each once.
    const QPointF mid1 = lowfirst ? collow : colhigh, mid2 = lowfirst ? colhigh : collow;
    for (const QPointF& q : {colentry, mid1, mid2, collast})
        if (trace.empty() || trace.back() != q)
            trace.push_back(q);
    columnopen = false;
}

// Adds a segment to the pending trace, where a long line with many points per pixel column shrinks
// to a few. A sliver and a trace are never pending together, as each paints the other before it
// starts.
void Tcanvas::traceline(QPointF a, QPointF b) {
    if (sliverpending)
        drawbatches();
    // A segment continues the trace only if it starts where the last one ended, in the same colour
    // and thickness; otherwise a new trace begins.
    const bool continues = !trace.empty() && tracecolour == strokecolour && tracethickness == thickness && collast == a;
    if (!continues) {
        if (!trace.empty())
            drawbatches();
        tracecolour = strokecolour;
        tracethickness = thickness;
        // The start point goes straight into the trace, outside the column's extremes, so it is
        // kept whatever follows.
        trace.push_back(a);
        column = static_cast<long long>(std::floor(a.x()));
    }
    const long long c = static_cast<long long>(std::floor(b.x()));
    if (c != column) {
        endcolumn();
        column = c;
    }
    // The first point in a column is its entry, both extremes and its exit at once; later points
    // only widen the extremes and move the exit.
    if (!columnopen) {
        columnopen = true;
        colentry = collow = colhigh = collast = b;
        lowfirst = 0;
    } else {
        if (b.y() < collow.y()) {
            collow = b;
            lowfirst = 0; // the newest extreme comes last
        }
        if (b.y() > colhigh.y()) {
            colhigh = b;
            lowfirst = 1;
        }
    }
    collast = b;
}

// Paints with the colours and thickness stored when the batch began, since the current settings
// may have changed since. Traces are drawn solid and opaque, whatever dash is set.
void Tcanvas::drawbatches() {
    if (sliverpending) {
        sliverpending = false;
        p.setOpacity(1);
        p.setPen(nopen());
        p.setBrush(QBrush(qcolor(slivercolour)));
        p.drawRect(sliver);
    }
    // The open column still holds the latest points, so it must be closed before the trace is
    // drawn.
    endcolumn();
    if (!trace.empty()) {
        // A trace whose points all coincide has shrunk to one point and leaves no line to draw.
        if (trace.size() > 1) {
            QPen pen(qcolor(tracecolour));
            pen.setWidthF(tracethickness);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            p.setOpacity(1);
            p.setPen(pen);
            p.setBrush(nobrush());
            p.drawPolyline(trace.data(), static_cast<int>(trace.size()));
        }
        trace.clear();
    }
}
