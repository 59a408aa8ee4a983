/*
 * Makes child widgets at fixed pixel positions and checks whole-number input. A kind string picks
 * the picture, which is painted on a transparent 20 by 20 pixmap, so the buttons need no image
 * files. Buttons and labels are created with the given parent, which then owns and deletes them
 * under Qt's rules.
 */
#include "analyses/stratigraphy/stratchartwidgets.h"

#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>

namespace {

// The button images, drawn here: a red cross, arrows, two sheets, magnifiers.
QIcon charticon(const QString& kind) {
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(60, 60, 60), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    if (kind == QLatin1String("delete") || kind == QLatin1String("close")) {
        if (kind == QLatin1String("delete"))
            p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(15, 15));
        p.drawLine(QPointF(15, 5), QPointF(5, 15));
    } else if (kind == QLatin1String("left") || kind == QLatin1String("right")) {
        // One outline serves both arrows, mirrored about x = 10: with s = 1 the tip is at x = 4
        // and the shaft ends at 16, with s = -1 the reverse.
        const double s = kind == QLatin1String("left") ? 1 : -1;
        p.setBrush(QColor(40, 90, 170));
        p.setPen(Qt::NoPen);
        QPainterPath path;
        path.moveTo(10 - 6 * s, 10);
        path.lineTo(10, 4);
        path.lineTo(10, 8);
        path.lineTo(10 + 6 * s, 8);
        path.lineTo(10 + 6 * s, 12);
        path.lineTo(10, 12);
        path.lineTo(10, 16);
        path.closeSubpath();
        p.drawPath(path);
    } else if (kind == QLatin1String("copy")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 9, 11));
        p.drawRect(QRectF(8, 7, 9, 11));
    } else {
        // Any other kind ends here as a magnifier with a minus sign; "zoomin" adds the upright
        // stroke that makes it a plus.
        p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
        p.drawLine(QPointF(12.5, 12.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
        if (kind == QLatin1String("zoomin"))
            p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
    }
    return QIcon(pm);
}

} // namespace

QToolButton* charttoolbutton(QWidget* parent, const QString& kind, const QString& tip, int x, int y, int w, int h) {
    auto* b = new QToolButton(parent);
    b->setIcon(charticon(kind));
    b->setToolTip(tip);
    b->setGeometry(x, y, w, h);
    return b;
}

QLabel* chartlabel(QWidget* parent, const QString& text, int x, int y) {
    auto* l = new QLabel(text, parent);
    l->adjustSize();
    l->move(x, y);
    return l;
}

// Both bounds are allowed values. Empty, non-numeric or overflowing text fails in toInt, and on
// failure value keeps what it held.
bool chartinteger(const QString& text, int min, int max, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        return false;
    value = v;
    return true;
}
