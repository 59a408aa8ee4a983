#include "platform/printing.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include "platform/dialogs.h"

void printwidget(QWidget* layout) {
    if (!layout)
        return;
    const QPixmap picture = layout->grab();
    QPrinter printer(QPrinter::HighResolution);
    if (!printdialog(printer))
        return;
    printer.setResolution(1200);
    printer.setFullPage(true); // positions are fractions of the whole page
    QPainter painter;
    if (!painter.begin(&printer)) {
        showerror(QStringLiteral("Printing failed: the printer could not be started"));
        return;
    }
    const QRect page = painter.viewport();
    const double left = 0.2 * page.width(), top = 0.2 * page.height();
    const double width = 0.6 * page.width();
    const double height = picture.width() > 0 ? width * picture.height() / picture.width() : 0;
    painter.drawPixmap(QRectF(left, top, width, height), picture, QRectF(picture.rect()));
    painter.end();
}
