// The drawing canvas of a render pass: a QPainter on the graph's bitmap with a stroke brush
// (colour, thickness, dash) and a fill brush (colour) kept apart, as the renderers expect: outline
// operations use the stroke, fill operations the fill, and neither changes the other.
#pragma once

#include <cstdint>
#include <functional>

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

class QImage;
class QPaintDevice;

using TAlphaColor = uint32_t;

// Measures the width and height of a text in a font on a paint device. Replaceable so that tests
// get the same SVG and PDF bytes on every machine.
using Ttextmeasurer = std::function<QSizeF(const QFont& font, const QString& text, const QPaintDevice* device)>;
// Installs a measurer; an empty function restores the default (the font's metrics). Returns the
// previous one.
Ttextmeasurer settextmeasurer(Ttextmeasurer measurer);

// The canvas font of a family and size: the size is in pixels of the bitmap (as in SVG).
QFont makegraphfont(const QString& family, double size);
// Width and height of a text in a font on a paint device, through the installed measurer (as a
// canvas on that device measures it).
QSizeF measuretext(const QFont& font, const QString& text, const QPaintDevice* device);

class Tcanvas {
public:
    // Begins the drawing scene on the image.
    explicit Tcanvas(QImage& image);
    // Ends the scene (also on an exception).
    ~Tcanvas();
    Tcanvas(const Tcanvas&) = delete;
    Tcanvas& operator=(const Tcanvas&) = delete;

    // The painter, with every batched sliver and trace drawn first.
    QPainter& painter() {
        flushbatches();
        return p;
    }
    int width() const { return w; }
    int height() const { return h; }

    // Stroke and fill brushes.
    void setstrokecolor(TAlphaColor c) { strokecolour = c; }
    TAlphaColor strokecolor() const { return strokecolour; }
    void setstrokethickness(double t) { thickness = t; }
    double strokethickness() const { return thickness; }
    void setstrokedash(Qt::PenStyle s) { dash = s; }
    void setstrokedashpattern(const QList<qreal>& pattern);
    Qt::PenStyle strokedash() const { return dash; }
    void setfillcolor(TAlphaColor c) { fillcolour = c; }
    TAlphaColor fillcolor() const { return fillcolour; }
    // One pixel wide and solid, the colour kept: done before every renderer of the pass.
    void resetstroke();

    void setfont(const QString& family, double size);
    const QFont& font() const { return currentfont; }
    // Width and height of the text in the canvas font (through the installed measurer).
    QSizeF textsize(const QString& text) const;
    double textwidth(const QString& text) const { return textsize(text).width(); }
    double textheight(const QString& text) const { return textsize(text).height(); }

    // Outline operations (stroke brush).
    void drawline(QPointF a, QPointF b, double opacity = 1);
    void drawrect(const QRectF& r, double opacity = 1);
    void drawellipse(const QRectF& r, double opacity = 1);
    void drawpolygon(const QPointF* points, int n, double opacity = 1);
    void drawpath(const QPainterPath& path, double opacity = 1);
    // Fill operations (fill brush).
    void fillrect(const QRectF& r, double opacity = 1);
    void fillellipse(const QRectF& r, double opacity = 1);
    void fillpolygon(const QPointF* points, int n, double opacity = 1);
    void fillpath(const QPainterPath& path, double opacity = 1);
    // Text in the fill colour, drawn into the rectangle with the given alignment, no word wrap.
    void filltext(const QRectF& r, const QString& text, Qt::Alignment align, double opacity = 1);

    // Bitmap-only batching of the tiny objects of dense plots (100 000 bars or line segments
    // across a few hundred pixels), which the antialiasing rasteriser would otherwise blend one by
    // one. Anything else drawn on the canvas first draws what is batched, so the order of objects
    // is kept.
    // An opaque rectangle in a colour, narrow in one direction: overlapping ones whose centres lie
    // in one pixel column (tall ones) or row (wide ones) are drawn as their bounding box.
    void fillsliver(const QRectF& r, TAlphaColor colour);
    // A solid, opaque line segment in the current stroke colour and thickness. Segments that
    // continue the previous one form one polyline, reduced within each pixel column to the points
    // where it enters the column, its lowest and highest points and where it leaves.
    void traceline(QPointF a, QPointF b);
    // Draws what is batched.
    void flushbatches() {
        if (sliverpending || !trace.empty())
            drawbatches();
    }

    // Canvas state with a clip rectangle.
    void savestate();
    void restorestate();
    void setcliprect(const QRectF& r);

private:
    void drawbatches();
    void endcolumn();
    // The sliver batch: its bounding box, colour, direction and pixel column or row.
    bool sliverpending = false;
    QRectF sliver;
    TAlphaColor slivercolour = 0;
    bool slivertall = true;
    long long slivercell = 0;
    // The trace batch: points drawn so far, the points of the open pixel column in the order met
    // (entry, lowest, highest, last), and the pen of the trace.
    std::vector<QPointF> trace;
    QPointF colentry, collow, colhigh, collast;
    int lowfirst = 0; // 1 when the lowest point came before the highest
    long long column = 0;
    bool columnopen = false;
    TAlphaColor tracecolour = 0;
    double tracethickness = 0;
    // The pen and fill brush of the current stroke and fill settings, rebuilt only when a setting
    // changed: QPainter skips a pen or brush it already holds, so runs of objects in one style
    // change no painter state.
    const QPen& strokepen();
    const QBrush& fillbrush();
    QPen pen;
    QBrush brush;
    bool penvalid = false;
    bool brushvalid = false;
    TAlphaColor pencolour = 0;
    double penthickness = 0;
    Qt::PenStyle pendash = Qt::SolidLine;
    QList<qreal> penpattern;
    TAlphaColor brushcolour = 0;
    QPainter p;
    int w = 0;
    int h = 0;
    TAlphaColor strokecolour = 0xFF000000;
    TAlphaColor fillcolour = 0xFF000000;
    double thickness = 1;
    Qt::PenStyle dash = Qt::SolidLine;
    QList<qreal> dashpattern;
    QFont currentfont;
};
