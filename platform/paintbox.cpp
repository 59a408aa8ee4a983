/*
 * Draws the bitmap unscaled at the top left corner and calls onresize after a resize, unless the
 * new area is empty.
 */
#include "platform/paintbox.h"

#include <QPainter>
#include <QResizeEvent>

TpaintBox::TpaintBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void TpaintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!bitmap.isNull())
        p.drawImage(QPoint(0, 0), bitmap);
}

void TpaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (onresize && width() > 0 && height() > 0)
        onresize();
}
