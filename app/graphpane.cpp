#include "app/graphpane.h"

#include <algorithm>

#include <QResizeEvent>

#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/windows/graphprefUnit.h"
#include "platform/paintbox.h"

TgraphPane::TgraphPane(QWidget* parent, int width, int height) : QScrollArea(parent) {
    paintbox = new TpaintBox;
    paintbox->bitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    paintbox->bitmap.fill(Qt::white);
    paintbox->resize(width, height);
    setWidget(paintbox);
    setWidgetResizable(false);
    setMinimumSize(120, 120);
    resize(width + 2, height + 2);
}

TgraphPane::~TgraphPane() { freegraph(grc); }

QImage& TgraphPane::bitmap() { return paintbox->bitmap; }

grcontext* TgraphPane::graph(QWidget* owner) {
    if (!grc)
        grc = creategraph(&paintbox->bitmap, paintbox, owner);
    return grc;
}

int TgraphPane::boxwidth() const { return viewport()->width(); }
int TgraphPane::boxheight() const { return viewport()->height(); }

void TgraphPane::setpicturesize(double width, double height) {
    const int w = std::max(1, static_cast<int>(width)), h = std::max(1, static_cast<int>(height));
    if (paintbox->bitmap.width() != w || paintbox->bitmap.height() != h) {
        paintbox->bitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
        paintbox->bitmap.fill(Qt::white);
    }
    paintbox->resize(w, h);
    if (grc) {
        grc->bitmap = &paintbox->bitmap;
        updatescale(grc);
    }
    redraw();
}

void TgraphPane::redraw() {
    if (grc)
        drawgraph(grc);
    paintbox->update();
    viewport()->update();
}

void TgraphPane::showprefs() {
    if (grc)
        showgraphprefs(grc);
}

void TgraphPane::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (!grc)
        return; // nothing happens before the first graph
    if (onresize)
        onresize();
    else
        setpicturesize(boxwidth(), boxheight());
}
