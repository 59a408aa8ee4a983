/*
 * Connects a graph to the bitmap it is drawn on and to the window that owns it. startplot creates
 * or empties the graph, the caller adds its content, and showplot scales, draws and repaints. A
 * resize replaces the bitmap and goes through showplot again, while a mouse press records the pane
 * as the window's last used graph.
 */
#include "app/graphpane.h"

#include <QMouseEvent>

#include "app/analysisform.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/windows/graphprefUnit.h"

TgraphPane::TgraphPane(TanalysisForm* ownerwindow, QWidget* parent, int width, int height)
    : TpaintBox(parent), window(ownerwindow), initialsize(width, height) {
    bitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    onresize = [this] { resizestep(); };
    // The button belongs to the window, so later panes find it present and add no second one.
    if (!window->graphsetButton)
        window->addgraphsetbutton([w = window] { w->graphsetButtonClick(); });
}

TgraphPane::~TgraphPane() {
    if (grc)
        freegraph(grc);
}

QSize TgraphPane::sizeHint() const { return initialsize; }

bool TgraphPane::startplot() {
    if (grc) {
        cleargraph(grc);
        return false;
    }
    grc = creategraph(&bitmap, this, window);
    return true;
}

void TgraphPane::showplot() {
    if (!grc)
        return;
    updatescale(grc);
    drawgraph(grc);
    update();
}

void TgraphPane::showprefs() {
    if (grc)
        showgraphprefs(grc);
}

void TgraphPane::resizestep() {
    if (!grc || width() <= 0 || height() <= 0)
        return;
    // Assigns to the same QImage object, so the pointer given to creategraph stays valid. The new
    // pixels are uninitialised until showplot draws.
    bitmap = QImage(width(), height(), QImage::Format_ARGB32_Premultiplied);
    if (onrescale)
        onrescale();
    showplot();
}

void TgraphPane::mousePressEvent(QMouseEvent* event) {
    window->lastgraph = this;
    TpaintBox::mousePressEvent(event);
}
