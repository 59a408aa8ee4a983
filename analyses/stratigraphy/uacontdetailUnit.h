// The window "Contradiction details": one contradiction between two maximal cliques of the unitary
// associations method, as a graph of its taxon pairs (the taxa of the first clique along the
// bottom, those of the second along the top) and as a table. It keeps its own copy of what it
// shows, so it stays valid when the unitary associations window runs again or closes.
#pragma once

#include <string>
#include <vector>

#include "analyses/stratigraphy/unitary.h"
#include "app/analysisform.h"

class QCheckBox;
class QLabel;
class QTabWidget;
class TgraphPane;
class TresultGrid;

class TuacontdetailForm : public TanalysisForm {
    Q_OBJECT
public:
    explicit TuacontdetailForm(QWidget* owner);

    // The window of the owner's contradiction details: the open one (reused), else a new one; then
    // shows the contradiction (execute). The unitary associations window passes the contradiction
    // of the clicked row, its arcs (Tunitary::contraarcs) and the taxon names of its data.
    static TuacontdetailForm* open(QWidget* owner, const contraT& contradiction, const std::vector<arcT>& arcs,
                                   const std::vector<std::string>& names);

    // Takes copies of the contradiction, its taxon pairs and the names, fills the graph and the
    // table and shows the window.
    void execute(const contraT& contradiction, const std::vector<arcT>& arcs, const std::vector<std::string>& names);
    // The window's class entry (no data): shows the window as it is.
    void execute();

    // Redraws the graph from the copies (the two check boxes call it).
    void graphplot();
    void fillgrid();

    contraT contra;
    std::vector<arcT> arcs;
    std::vector<std::string> colnames;

    QTabWidget* tabs = nullptr;
    TgraphPane* pane = nullptr; // "Graph": PaintBox1 with its bitmap and graph
    TresultGrid* contGrid = nullptr;
    QCheckBox* codeCheck = nullptr;  // "Use taxon labels"
    QCheckBox* reproCheck = nullptr; // "Reproducibilities"
    QLabel* overclique = nullptr;
    QLabel* underclique = nullptr;
};
