// Small helpers that build the controls of the stratigraphic chart window and of its column
// panels: tool buttons with drawn images, placed controls and captions, and whole-number fields.
#pragma once

class QLabel;
class QString;
class QToolButton;
class QWidget;

// A tool button at x, y of size w × h with the image of kind ("delete", "close", "left", "right",
// "copy", "zoomin", "zoomout") and its tool tip.
QToolButton* charttoolbutton(QWidget* parent, const QString& kind, const QString& tip, int x, int y, int w, int h);

template <typename T> T* chartplace(T* w, int x, int y, int width = -1, int height = -1) {
    w->move(x, y);
    if (width > 0)
        w->resize(width, height > 0 ? height : w->sizeHint().height());
    return w;
}

QLabel* chartlabel(QWidget* parent, const QString& text, int x, int y);

// An integer from min to max, or false.
bool chartinteger(const QString& text, int min, int max, int& value);
