#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/mainUnit.h"
#include "tests/support/dialogrecorder.h"

namespace {

// The bounding box of the clearly red pixels of an image.
QRect redbox(const QImage& img) {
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
    for (const QSize size : {QSize(400, 100), QSize(100, 150)}) {
        const QString pdf = dir.filePath(QString("page%1.pdf").arg(size.width()));
        DialogRecorder dialogs;
        dialogs.answervalue(pdf);
        std::unique_ptr<QWidget> w(redwidget(size.width(), size.height()));
        form.printform(w.get());

        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(30000));
        EXPECT_TRUE(QString::fromLatin1(info.readAllStandardOutput()).contains(QRegularExpression("Pages:\\s+1\\n")));

        QProcess render;
        render.start("pdftoppm", {"-r", "30", "-png", "-singlefile", pdf, dir.filePath("page")});
        ASSERT_TRUE(render.waitForFinished(30000));
        const QImage page(dir.filePath("page.png"));
        ASSERT_FALSE(page.isNull());
        const QRect box = redbox(page);
        const double W = page.width(), H = page.height();
        EXPECT_NEAR(box.left() / W, 0.2, 0.01);
        EXPECT_NEAR(box.top() / H, 0.2, 0.01);
        EXPECT_NEAR(box.width() / W, 0.6, 0.01);
        EXPECT_NEAR(double(box.height()) / box.width(), double(size.height()) / size.width(), 0.03);
    }
}

} // namespace
