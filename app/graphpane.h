// A graph pane of an analysis window: a paint box showing the off-screen bitmap of one graph, and
// that graph (`grc`). A window adds as many as it shows, each where it wants it:
//
//     residuals = addgraphpane(tabs, "Residuals");           // a tab of its own, bitmap 381 x 346
//     scatter = addgraphpane(rightlayout, 300, 300);          // or into a layout
//
// and plots through it (the drawing protocol):
//
//     if (residuals->startplot())      // true when the graph was just created: set its own defaults
//         residuals->grc->axes = true;
//     addline(residuals->grc, ...); adddots(residuals->grc, ...);
//     autoscale(residuals->grc, true, true);   // or set the four scale fields
//     residuals->showplot();            // updatescale, drawgraph, repaint
//
// The pane does the rest: painting copies the bitmap; a resize gives the bitmap the paint box's size
// and redraws (nothing while grc is null); the window's "Graph settings" (added with the first
// pane) opens the preferences of the graph Copy would take — the pane of the visible page, the one
// last clicked when the page holds several; Copy puts that bitmap on the clipboard; and the graph
// is freed (freegraph) when the pane goes, before its bitmap.
#pragma once

#include <functional>

#include "graphics/graphmodel.h"
#include "platform/paintbox.h"

class TanalysisForm;

class TgraphPane : public TpaintBox {
    Q_OBJECT
public:
    // A pane of the window with a bitmap of the given size (the paint box's preferred size too).
    TgraphPane(TanalysisForm* window, QWidget* parent, int width, int height);
    // Frees the graph with its preferences window; the bitmap goes afterwards.
    ~TgraphPane() override;

    // The graph, null until the first plot.
    grcontextP grc;
    // Called by a resize after the bitmap took its new size and before the redraw: a window whose
    // scale range depends on the pane's shape sets the range here.
    std::function<void()> onrescale;

    // Begins a plot: creates the graph on the bitmap with the window as owner when there is none
    // (and then returns true), otherwise empties it (cleargraph) and returns false.
    bool startplot();
    // Ends a plot or any change of settings or range: updatescale, drawgraph and a repaint. Does
    // nothing while there is no graph.
    void showplot();
    // Opens the graph's preferences window (nothing while there is no graph).
    void showprefs();

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The resize step: the bitmap takes the paint box's size, then the graph is redrawn.
    void resizestep();
    TanalysisForm* window;
    QSize initialsize;
};
