// A tab "Plot" of an analysis window: a place for the graph pane (the window adds it with
// addgraphpane(graph, …)) and an option panel at its right, filled top to bottom by the window.
#pragma once

class QTabWidget;
class QVBoxLayout;

struct Tplotpage {
    QVBoxLayout* graph;
    QVBoxLayout* panel;
};
Tplotpage addplotpage(QTabWidget* tabs);
