/*
 * Puts user pictures into graphs: a symbol object holds just a picture number and its data
 * position, and the picture itself comes from one process-wide provider when the object is drawn,
 * scaled and centred through the canvas's painter.
 */
#include "graphics/graphimages.h"

#include <QPainter>

#include "graphics/graphcanvas.h"
#include "graphics/graphmodel.h"
#include "graphics/graphscale.h"

namespace {

Tsymbolimageprovider& providerslot() {
    static Tsymbolimageprovider p;
    return p;
}

} // namespace

Tsymbolimageprovider setsymbolimageprovider(Tsymbolimageprovider provider) {
    // A moved-from std::function has no defined content, so the slot is assigned again at once.
    Tsymbolimageprovider previous = std::move(providerslot());
    providerslot() = std::move(provider);
    return previous;
}

void addimagesymbol(grcontext* grc, int layer, int image, TAlphaColor colour, double x, double y) {
    grobject& o = newgrobject(grc, otype::Image, layer, colour);
    o.x1 = o.x2 = x;
    o.y1 = o.y2 = y;
    o.symbol = image;
}

void drawimagesymbol(grcontext* grc, int index, Tcanvas& canvas) {
    const grobject& o = *grc->grobjects[static_cast<size_t>(index)];
    double x = o.x1, y = o.y1;
    if (o.symbol < 1 || o.symbol > 8 || !providerslot() || !pointpixel(grc, x, y))
        return;
    const QImage picture = providerslot()(o.symbol);
    if (picture.isNull())
        return;
    // A symbolsize of 3 gives natural size; at 6, a 20 x 10 picture covers 40 x 20 pixels.
    const double k = grc->symbolsize / 3;
    const double w = picture.width(), h = picture.height();
    QPainter& p = canvas.painter();
    p.save();
    p.setOpacity(1);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(x - k * w / 2, y - k * h / 2, k * w, k * h), picture, QRectF(0, 0, w, h));
    p.restore();
}
