// What the two tree windows share: the scroll box holding their graph pane, the branch-length
// format of their Nexus files and the saving of the file.
#pragma once

#include <functional>
#include <string>

#include <QScrollArea>

#include "numlib/records.h"

class QComboBox;
class QLineEdit;
class QVBoxLayout;
class QWidget;
class TanalysisForm;
class TgraphPane;

// Reads the selection for a tree window: false (after the reader's message, or "At least 2 rows
// required" with the selection released) when it cannot be clustered.
bool readtreeselection(TmyarrayP& data, int& M, int& N);
// The option panel's "Similarity index" combo with the 25 indices, and the "Boot N:" edit ("0").
QComboBox* addindexcombo(QWidget* parent, QVBoxLayout* panel);
QLineEdit* addbootedit(QWidget* parent, QVBoxLayout* panel);

// A scroll box holding a graph pane that may be larger than the box. When the box changes size
// the window's resize step runs (nothing before the first graph).
class TgraphScrollBox : public QScrollArea {
    Q_OBJECT
public:
    TgraphScrollBox(TanalysisForm* window, QWidget* parent, int width, int height);
    TgraphPane* pane = nullptr;
    std::function<void()> onresize;
    // The size of the visible part of the box.
    int boxwidth() const;
    int boxheight() const;
    // The paint box and bitmap take the integer parts of width and height; the plot area is
    // rescaled, the graph drawn and the paint box repainted.
    void setpicturesize(double width, double height);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// 4 significant digits with a decimal point in every locale.
std::string nexuslength(double v);
// Asks for a file name (no filter, no default extension) and writes the Nexus file of the Newick
// text; a file that cannot be created or written shows the reason. Cancel writes nothing.
void savenexus(const std::string& newick);

// The layout of a tree window: the scroll box with the graph (a 391 x 380 picture) on the left and
// the option panel on the right, in body (which the window sets as its pane).
struct Ttreelayout {
    QWidget* body;
    TgraphScrollBox* graphbox;
    QVBoxLayout* panel;
};
Ttreelayout treelayout(TanalysisForm* window);
