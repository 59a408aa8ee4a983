#include "platform/printing.h"

#include <functional>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include "platform/dialogs.h"
#include "platform/savefile.h"

namespace {

// The picture at 60% of the page's width, from 0.2 of its width and height, in its proportions.
void drawpage(QPainter& painter, const QPixmap& picture) {
    const QRect page = painter.viewport();
    const double left = 0.2 * page.width(), top = 0.2 * page.height();
    const double width = 0.6 * page.width();
    const double height = picture.width() > 0 ? width * picture.height() / picture.width() : 0;
    painter.drawPixmap(QRectF(left, top, width, height), picture, QRectF(picture.rect()));
}

// Printing to a PDF file: the toolkit's PDF engine reports no write error of its own file, so the
// document is made in memory with the printer's page and resolution and then saved as every file
// is (a temporary file beside the target, checked and renamed): a failure names the file and the
// reason, and an older file stays as it was.
void printtofile(const QPrinter& printer, const QPixmap& picture) {
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setResolution(printer.resolution());
        writer.setPageLayout(printer.pageLayout());
        writer.setTitle(printer.docName());
        writer.setCreator(printer.creator());
        QPainter painter;
        if (!painter.begin(&writer)) {
            showerror(QStringLiteral("Printing failed: the PDF document could not be started"));
            return;
        }
        drawpage(painter, picture);
        painter.end();
    }
    const QByteArray& bytes = pdf.data();
    QString error;
    if (!savefile(
            printer.outputFileName(), [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); }, error))
        showerror(QStringLiteral("Printing failed. ") + error);
}

} // namespace

void printwidget(QWidget* layout) {
    if (!layout)
        return;
    const QPixmap picture = layout->grab();
    QPrinter printer(QPrinter::HighResolution);
    if (!printdialog(printer))
        return;
    printer.setResolution(1200);
    printer.setFullPage(true); // positions are fractions of the whole page
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        printtofile(printer, picture);
        return;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        const QString name = printer.printerName();
        showerror(name.isEmpty()
                      ? QStringLiteral("Printing failed: no printer could be started")
                      : QStringLiteral("Printing failed: the printer \"%1\" could not be started").arg(name));
        return;
    }
    drawpage(painter, picture);
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        showerror(QStringLiteral("Printing failed: the printer did not take the page"));
}
