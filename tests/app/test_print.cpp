/*
 * Prints widgets of known content through printform and measures the result from outside. In each
 * test a DialogRecorder stands in for the user: it gets its answer before printform is called, and
 * its requests and texts are read afterwards. The resulting PDF is judged by the command line
 * tools pdfinfo, pdftoppm and qpdf, which must be installed for the tests to pass. Red widgets
 * serve to find the picture on the page, noise to make a file large enough to fill a small disk.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "tests/support/dialogrecorder.h"
#include "tests/support/writefailures.h"

namespace {

// The bounding box of the clearly red pixels of an image.
QRect redbox(const QImage& img) {
    // A default QRect is null, and united() with a null rectangle gives the other one, so the
    // first red pixel starts the box. Without red pixels the null box is returned, with width 0.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                box = box.united(QRect(x, y, 1, 1));
        }
    return box;
}

QWidget* redwidget(int w, int h) {
    // The widget has no parent and is never shown, so the caller must delete it; the tests hold it
    // in a unique_ptr.
    auto* widget = new QWidget;
    widget->resize(w, h);
    widget->setAutoFillBackground(true);
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::red);
    widget->setPalette(p);
    return widget;
}

TEST(PrintForm, CancelPrintsNothing) {
    DialogRecorder dialogs;
    dialogs.answerno();
    TmainForm form;
    std::unique_ptr<QWidget> w(redwidget(100, 50));
    form.printform(w.get());
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::Print);
}

TEST(PrintForm, WideAndTallPicturesAreSixtyPercentOfThePageWide) {
    QTemporaryDir dir;
    TmainForm form;
    // The widths differ as well as the shapes, because the width names the PDF: page400.pdf and
    // page100.pdf.
    for (const QSize size : {QSize(400, 100), QSize(100, 150)}) {
        const QString pdf = dir.filePath(QString("page%1.pdf").arg(size.width()));
        DialogRecorder dialogs;
        dialogs.answervalue(pdf);
        std::unique_ptr<QWidget> w(redwidget(size.width(), size.height()));
        form.printform(w.get());

        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        // The newline in the pattern keeps a count such as 10 from passing as 1.
        EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

        QProcess render;
        // With -singlefile the output is page.png with no page number added, so the second size
        // overwrites the first one's image.
        render.start("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.filePath("page")});
        ASSERT_TRUE(render.waitForFinished(30000));
        const QImage page(dir.filePath("page.png"));
        ASSERT_FALSE(page.isNull());
        const QRect box = redbox(page);
        const double W = page.width(), H = page.height();
        EXPECT_NEAR(box.left() / W, 0.2, 0.01);
        EXPECT_NEAR(box.top() / H, 0.2, 0.01);
        EXPECT_NEAR(box.width() / W, 0.6, 0.01);
        // The shape must survive the scaling: 100 / 400 = 0.25 for the wide picture, 150 / 100 =
        // 1.5 for the tall one.
        EXPECT_NEAR(double(box.height()) / box.width(), double(size.height()) / size.width(), 0.03);
    }
}

// A picture of noise, whose PDF cannot be compressed much below its pixels' bytes.
QWidget* noisewidget(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    uint32_t x = 12345;
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < w; ++i) {
            // A linear congruential step that relies on unsigned wraparound. The fixed start value
            // gives the same picture in each run, and the shift drops the low bits, which are the
            // least random.
            x = x * 1664525u + 1013904223u;
            image.setPixel(i, y, 0xFF000000u | (x >> 8));
        }
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(image));
    label->resize(w, h);
    return label;
}

// Printing to a PDF file where the disk fills up, or where no file can be made: the message names
// the file and the reason, and the older file keeps its bytes. A print that works replaces it.
TEST(PrintForm, APrintToFileThatFailsSaysSoAndKeepsTheOlderFile) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("print.pdf");
    const QByteArray old = "%PDF-1.4 an older print\n";
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    TmainForm form;
    // 200 x 200 pixels of three colour bytes are 120000 bytes, far more than the 16384 given to
    // Tfullplace below.
    std::unique_ptr<QWidget> w(noisewidget(200, 200));
    {
        DialogRecorder dialogs;
        dialogs.answervalue(pdf);
        Tfullplace full(16384);
        ASSERT_TRUE(full.active);
        form.printform(w.get());
        // The print dialog accounts for the first text, as the successful print at the end shows
        // with its single one; the failure message is the second.
        ASSERT_EQ(dialogs.texts.size(), 2u);
        EXPECT_EQ(dialogs.texts[1],
                  QString("Printing failed. Cannot write file \"%1\". %2").arg(pdf, Tfullplace::reason()));
    }
    QFile kept(pdf);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), old);
    kept.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"print.pdf"}); // no temporary file left

    const QString nowhere = dir.filePath("missing/print.pdf");
    {
        DialogRecorder dialogs;
        dialogs.answervalue(nowhere);
        form.printform(w.get());
        ASSERT_EQ(dialogs.texts.size(), 2u);
        EXPECT_TRUE(dialogs.texts[1].startsWith(QString("Printing failed. Cannot create file \"%1\". ").arg(nowhere)))
            << dialogs.texts[1].toStdString();
    }

    // The same form and widget print again, so the two failures must not have spoilt either.
    DialogRecorder dialogs;
    dialogs.answervalue(pdf);
    form.printform(w.get());
    EXPECT_EQ(dialogs.texts.size(), 1u);
    QProcess check;
    // The old bytes are no complete PDF and would not pass this check, so exit code 0 also shows
    // that they were replaced.
    check.start("qpdf", {"--check", pdf});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
}

} // namespace
