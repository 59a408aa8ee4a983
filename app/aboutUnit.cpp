/*
 * Shows the program's name, version and citation beside an icon that fades in. The icon is painted
 * in code at whatever size is asked for, and the version is taken from the application object when
 * the text is built. The constructor lays out the widgets at fixed positions; execute then fills
 * the text and starts the animation.
 */
#include "app/aboutUnit.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QPushButton>

#include "platform/resulttext.h"

QString abouttext() {
    return QStringLiteral("<b><font size=\"18\">Tavo %1</font></b><br><br>"
                          "<a href=\"https://tavo.example/\">https://tavo.example/</a><br><br>"
                          "The Tavo developers, December 2026<br><br>"
                          "Copyright 2026 the Tavo developers<br><br>"
                          "<i>Please reference as follows:</i><br>"
                          "The Tavo developers (2026).<br>"
                          "Tavo: a workbench for scientific data analysis.<br>"
                          "Reference paper to be announced.<br>")
        .arg(QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0.1")
                                                              : QCoreApplication::applicationVersion());
}

QPixmap tavoicon(int size) {
    QPixmap pix(size, size);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2f, 0x6f, 0xa8));
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
    // A scatter of points along a rising line: the program in one picture.
    p.setBrush(QColor(0xff, 0xef, 0xd5));
    // Positions are fractions of the size, so the picture scales. At size 64 the first point lies
    // at about (14.1, 47.4); y grows downwards, so falling y values draw a rising line.
    const double pts[][2] = {{0.22, 0.74}, {0.36, 0.62}, {0.48, 0.58}, {0.60, 0.42}, {0.74, 0.30}};
    for (const auto& q : pts)
        p.drawEllipse(QPointF(q[0] * size, q[1] * size), size * 0.06, size * 0.06);
    p.setPen(QPen(QColor(0xff, 0xef, 0xd5), size * 0.03));
    p.drawLine(QPointF(0.16 * size, 0.80 * size), QPointF(0.84 * size, 0.24 * size));
    return pix;
}

TaboutForm::TaboutForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    setObjectName(QStringLiteral("aboutForm"));
    // Closing frees the window, so it must be created with new and a plain pointer to it is
    // invalid afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(399, 265);
    HTMLText = new TresultText(this);
    HTMLText->setGeometry(16, 8, 369, 217);
    Rectangle1 = new QFrame(this);
    // Lies over the right part of the text, and is drawn on top because it is created after it.
    Rectangle1->setGeometry(297, 20, 76, 76);
    Rectangle1->setStyleSheet(QStringLiteral("background-color: #FFEFD5; border-radius: 20px;"));
    Image1 = new QLabel(Rectangle1);
    Image1->setGeometry(6, 6, 64, 64);
    Image1->setPixmap(tavoicon(64));
    // The effect covers the frame with its child label, so one opacity value fades both. It begins
    // at 0, which keeps the icon hidden until the animation runs.
    auto* fade = new QGraphicsOpacityEffect(Rectangle1);
    fade->setOpacity(0.0);
    Rectangle1->setGraphicsEffect(fade);
    FloatAnimation1 = new QPropertyAnimation(fade, "opacity", this);
    FloatAnimation1->setStartValue(0.0);
    FloatAnimation1->setEndValue(1.0);
    FloatAnimation1->setDuration(10000);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setGeometry(309, 231, 76, 26);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void TaboutForm::execute() {
    HTMLText->setmarkup(abouttext());
    // Stopping first makes a repeated call start the fade again from 0.
    FloatAnimation1->stop();
    FloatAnimation1->start();
    show();
    raise();
}
