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

class Tcanvas {
public:
    // Begins the drawing scene on the image.
    explicit Tcanvas(QImage& image);
    // Ends the scene (also on an exception).
    ~Tcanvas();
    Tcanvas(const Tcanvas&) = delete;
    Tcanvas& operator=(const Tcanvas&) = delete;

    QPainter& painter() { return p; }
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

    // Canvas state with a clip rectangle.
    void savestate();
    void restorestate();
    void setcliprect(const QRectF& r);

private:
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
