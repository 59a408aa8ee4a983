// A paint box that shows a window's off-screen picture: painting only copies the bitmap; a resize
// tells the window, which resizes the bitmap and redraws into it.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

class TpaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TpaintBox(QWidget* parent = nullptr);
    QImage bitmap;
    // Called after the paint box changed size (with a positive width and height).
    std::function<void()> onresize;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
