// A graph pane of an analysis window: a scroll box with a paint box showing the window's off-screen
// bitmap, and the graph drawn into it (null until the first plot). A window may hold several.
// When the scroll box changes size the window's resize step runs (by default the picture follows
// the scroll box and the graph is redrawn); a picture larger than the box scrolls. The graph is
// freed before the bitmap goes.
#pragma once

#include <functional>

#include <QScrollArea>

#include "graphics/graphmodel.h"

class TpaintBox;

class TgraphPane : public QScrollArea {
    Q_OBJECT
public:
    // A pane whose picture starts at width x height pixels.
    TgraphPane(QWidget* parent, int width, int height);
    ~TgraphPane() override;

    TpaintBox* paintbox = nullptr;
    grcontextP grc;
    QImage& bitmap();

    // The graph, created on the first call with the window as owner of its preferences window.
    grcontext* graph(QWidget* owner);
    // The window's resize step; empty: the picture takes the scroll box's size.
    std::function<void()> onresize;
    // The size of the visible part of the scroll box.
    int boxwidth() const;
    int boxheight() const;
    // Sizes the paint box and bitmap to the integer parts of width and height, rescales the plot
    // area, draws the graph and repaints.
    void setpicturesize(double width, double height);
    // Draws the graph into the bitmap and repaints.
    void redraw();
    // "Graph settings": the graph's preferences window, initialised and shown.
    void showprefs();

protected:
    void resizeEvent(QResizeEvent* event) override;
};
